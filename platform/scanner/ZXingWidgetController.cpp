/*
 * Puts up a full-screen picture with a message and an optional cancel button, then looks for a
 * code from main loop callbacks. Appearing starts a chain in which each fruitless look queues the
 * next, kScanInterval later, while the scanner is visible; disappearing or destruction withdraws
 * what is queued. Scanning and cancelling share one flag, so a controller gives its delegate at
 * most one answer.
 */
#include "platform/scanner/ZXingWidgetController.h"

#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"

using orvella::Color;
using orvella::Rect;

namespace {
std::string& frameSourcePath() {
  static std::string path;
  return path;
}
}  // namespace

ZXingWidgetController::ZXingWidgetController(ZXingDelegate* delegate, bool showCancel,
                                             bool /*oneDMode: QR codes are two-dimensional*/)
    : m_delegate(delegate), m_showCancel(showCancel) {}

// Queued callbacks hold a bare this, so they must be gone before the object is.
ZXingWidgetController::~ZXingWidgetController() { orvella::MainLoop::main().cancelAfter(this); }

void ZXingWidgetController::setFrameSource(const std::string& path) { frameSourcePath() = path; }

// A path that was set wins over the environment; an empty result makes scanOnce() look at nothing
// and report false.
std::string ZXingWidgetController::frameSource() {
  if (!frameSourcePath().empty()) return frameSourcePath();
  const char* fromEnvironment = std::getenv("ORVELLA_SCAN_IMAGE");
  return fromEnvironment ? fromEnvironment : "";
}

void ZXingWidgetController::loadView() {
  const Rect screen = orvella::Application::shared().screenBounds();
  auto root = std::make_shared<orvella::View>(screen);
  root->setBackgroundColor(Color::black());
  m_preview = std::make_shared<orvella::ImageView>(screen);
  root->addSubview(m_preview);
  m_overlay = std::make_shared<orvella::Label>(Rect(10, 40, screen.width() - 20, 44));
  m_overlay->setText(orvella::localized("ScanDisplayMessage"));
  m_overlay->setTextColor(Color::white());
  m_overlay->setAlignment(orvella::TextAlignment::Center);
  m_overlay->setNumberOfLines(0);
  root->addSubview(m_overlay);
  if (m_showCancel) {
    // On a screen 480 high the button runs from 426 to 470, 10 points clear of the bottom.
    m_cancel = std::make_shared<orvella::Button>(orvella::ButtonType::Custom,
                                                 Rect(10, screen.height() - 54, 100, 44));
    m_cancel->setTitle(orvella::localized("Cancel"));
    m_cancel->setBackgroundColor(Color::fromRGB255(40, 40, 40, 0.8));
    m_cancel->addAction(orvella::ControlEvent::TouchUpInside,
                        [this](orvella::Control&) { cancel(); });
    root->addSubview(m_cancel);
  }
  setView(root);
}

void ZXingWidgetController::viewDidAppear(bool /*animated*/) { scheduleScan(); }

void ZXingWidgetController::viewWillDisappear(bool /*animated*/) {
  orvella::MainLoop::main().cancelAfter(this);
}

void ZXingWidgetController::scheduleScan() {
  // The first look waits for the loop, so the delegate isn't called from inside viewDidAppear().
  orvella::MainLoop::main().after(0, this, [this] {
    if (!scanOnce() && isVisible())
      orvella::MainLoop::main().after(kScanInterval, this, [this] { scheduleScan(); });
  });
}

bool ZXingWidgetController::scanOnce() {
  if (m_answered) return true;
  const std::string source = frameSource();
  if (source.empty()) return false;
  orvella::ImagePtr picture = orvella::Image::fromFile(source);
  if (!picture) return false;
  // Shown before decoding, so the user sees the picture even when no reader finds a code in it.
  m_preview->setImage(picture);
  for (const auto& reader : m_readers) {
    if (std::optional<std::string> text = reader->decode(*picture)) {
      // Set before the call, so a delegate that calls back into cancel() or scanOnce() gets no
      // second answer.
      m_answered = true;
      if (m_delegate) m_delegate->zxingController(*this, *text);
      return true;
    }
  }
  return false;
}

void ZXingWidgetController::cancel() {
  if (m_answered) return;
  m_answered = true;
  if (m_delegate) m_delegate->zxingControllerDidCancel(*this);
}

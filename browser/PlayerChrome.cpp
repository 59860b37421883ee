/*
 * Lays the bars, the clock label and the picture surface over a player's own views and carries
 * frames to them. build has to run first, because toggling, the clock and the drawing all use the
 * views it stores. Frames enter through showYUV or showImage, pass the hand-over and come back to
 * show, which fills the picture view or writes into a GL view made on demand. One flag holds the
 * hidden state of both bars, whoever asks for the change.
 */
#include "browser/PlayerChrome.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/Dates.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

using orvella::Color;
using orvella::Rect;

namespace {
// At 0.6 the bars' white texts faded into bright video; 0.8 keeps the picture seen through them.
constexpr double kBarAlpha = 0.8;
}  // namespace

PlayerChrome::~PlayerChrome() {
  // The weak reference tells whether the bar still lives, which the raw m_bar cannot. Comparing
  // delegates leaves a later screen's delegate in place.
  if (auto bar = m_barKept.lock(); bar && m_barDelegate && bar->delegate() == m_barDelegate)
    bar->setDelegate(nullptr);
}

void PlayerChrome::build(orvella::ViewController& screen, orvella::NavigationBar& bar,
                         orvella::ImageView& picture, const std::string& title, double bottomHeight,
                         orvella::NavigationBarDelegate* barDelegate,
                         std::function<void(bool hidden)> barsToggled,
                         std::function<void(const FramePicture&)> shown) {
  m_root = screen.view();
  m_bar = &bar;
  m_picture = &picture;
  m_pictures = ScreenChrome::is43Version();
  m_shown = std::move(shown);
  // The callback captures this. m_handOver is the last member declared, so it is destroyed first,
  // before the m_gl and m_shown that show uses.
  m_handOver.attach(screen, m_pictures ? FrameHandOver::Form::Image : FrameHandOver::Form::YUV,
                    [this](const FramePicture& picture) { return show(picture); });
  const Rect app = orvella::Application::shared().applicationFrame();
  // The sides are swapped because the screen is shown turned a quarter: an application frame of
  // 320 by 460 gives a width of 460 and a height of 320.
  m_nScreenHeight = app.width();
  m_nScreenWidth = app.height();

  bar.setBarStyle(orvella::BarStyle::BlackTranslucent);
  m_barKept = Hop::keep(bar);
  m_barDelegate = barDelegate;
  bar.setDelegate(barDelegate);
  if (!m_pictures) bar.setBackgroundImage("navbk.png");
  bar.setAlpha(kBarAlpha);
  bar.setItems({std::make_shared<orvella::NavigationItem>(orvella::localized("Back")),
                std::make_shared<orvella::NavigationItem>(title)});

  picture.setUserInteractionEnabled(true);
  picture.addGestureRecognizer(std::make_shared<orvella::TapGestureRecognizer>(
      [this, barsToggled = std::move(barsToggled)](orvella::GestureRecognizer&) {
        // The bars have already changed when barsToggled runs, and an empty barsToggled is
        // allowed.
        const bool hidden = toggleBars();
        if (barsToggled) barsToggled(hidden);
      }));

  // Placed in turned coordinates, flush with the lower edge: for a 320 by 460 frame and a
  // bottomHeight of 40 it starts at y 280 and is 460 wide.
  m_bottomView = std::make_shared<orvella::View>(
      Rect(0, app.width() - bottomHeight, app.height(), bottomHeight));
  m_bottomView->setBackgroundColor(Color::fromRGB255(80, 80, 80));
  m_bottomView->setAlpha(kBarAlpha);
  m_root->addSubview(m_bottomView);

  m_TimeStampLabel = std::make_shared<orvella::Label>();
  m_TimeStampLabel->setFont(orvella::Font{"Arial", 18, false});
  m_TimeStampLabel->setNumberOfLines(0);
  m_TimeStampLabel->setLineBreak(orvella::LineBreak::WordWrap);
  // The label is sized once, from a sample as long as the 19 characters OSDText gives, so new
  // times need no new layout. It ends 10 points from the right edge: a text 160 wide on a 460
  // screen starts at x 290.
  const orvella::Size size =
      orvella::measureText("2012-07-04 08:05:30", m_TimeStampLabel->font(), 170);
  m_TimeStampLabel->setFrame(
      Rect(m_nScreenWidth - 10 - size.width, 10, size.width, std::min(size.height, 100.0)));
  m_TimeStampLabel->setCornerRadius(2);
  m_TimeStampLabel->setClipsToBounds(true);
  m_TimeStampLabel->setBackgroundColor(Color::white(0.3));
  // Stays hidden until refreshOSDTime brings the first time, so no empty box is seen.
  m_TimeStampLabel->setHidden(true);
  m_root->addSubview(m_TimeStampLabel);
}

void PlayerChrome::turnLandscape(orvella::ViewController& screen) {
  // The window frames its content after the will-appear call: the turn is set once on screen.
  const Rect app = orvella::Application::shared().applicationFrame();
  // Swaps the sides but keeps the centre, so that a quarter turn about it covers the application
  // frame. A frame at (0, 20) of 320 by 460 gives (-70, 90) and 460 by 320, and both have their
  // centre at (160, 250).
  screen.view()->setFrame(Rect(app.x() + (app.width() - app.height()) / 2,
                               app.y() + (app.height() - app.width()) / 2, app.height(),
                               app.width()));
  screen.view()->setTransform({90, 1});
}

std::string PlayerChrome::OSDText(unsigned timestamp, int timeZone) {
  // timeZone is in seconds and is subtracted, so zones ahead of UTC are negative: -3600 shows one
  // hour later than UTC. The cast comes first to keep the subtraction out of unsigned arithmetic.
  return orvella::utcDescription19(static_cast<time_t>(timestamp) - timeZone);
}

std::string PlayerChrome::secTimeToString(int seconds) {
  char text[32];
  // Hours do not wrap at 24: 3725 gives 01:02:05 and 90000 gives 25:00:00.
  snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

bool PlayerChrome::toggleBars() {
  m_bHideToolBar = !m_bHideToolBar;
  m_bar->setHidden(m_bHideToolBar);
  m_bottomView->setHidden(m_bHideToolBar);
  return m_bHideToolBar;
}

void PlayerChrome::refreshOSDTime(const std::string& text) {
  m_TimeStampLabel->setText(text);
  m_TimeStampLabel->setHidden(false);
}

void PlayerChrome::showYUV(const unsigned char* yuv, int length, int width, int height,
                           unsigned timestamp, int timeZone) {
  m_handOver.takeYUV(yuv, length, width, height, timestamp, timeZone);
}

void PlayerChrome::showImage(orvella::ImagePtr image, unsigned timestamp, int timeZone) {
  m_handOver.takeImage(std::move(image), timestamp, timeZone);
}

// The image decides the path: with one the GL view is not touched, without one the YUV bytes are
// drawn. m_shown is called last, so its receiver hears of a picture already handed to its view.
bool PlayerChrome::show(const FramePicture& picture) {
  if (picture.image) {
    m_picture->setImage(picture.image);
  } else {
    if (!m_gl) CreateGLView();
    m_gl->WriteYUVFrame(picture.yuv.data(), static_cast<int>(picture.yuv.size()), picture.width,
                        picture.height);
  }
  if (m_shown) m_shown(picture);
  return true;
}

void PlayerChrome::CreateGLView() {
  auto gl = std::make_shared<MyGLViewController>();
  gl->view()->setFrame(Rect(0, 0, m_nScreenWidth, m_nScreenHeight));
  // Taps go through to the picture view below, which hides and shows the bars.
  gl->view()->setUserInteractionEnabled(false);
  m_root->addSubview(gl->viewPtr());
  // The GL view was just added above everything else in the root and would cover the bars and the
  // clock, so these are raised over it again.
  for (orvella::View* v : {static_cast<orvella::View*>(m_bar), m_bottomView.get(),
                           static_cast<orvella::View*>(m_TimeStampLabel.get())})
    m_root->bringSubviewToFront(v);
  m_gl = std::move(gl);
}

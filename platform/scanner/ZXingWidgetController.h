#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/scanner/QRCodeReader.h"
#include "platform/scanner/ZXingDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The modal QR scanner. This machine has no phone camera: the picture it looks at is an image file
// (setFrameSource, else the file named by ORVELLA_SCAN_IMAGE), read again twice a second while the
// scanner is shown, until one of its readers finds a code or the user cancels.
class ZXingWidgetController : public orvella::ViewController {
 public:
  static constexpr double kScanInterval = 0.5;

  ZXingWidgetController(ZXingDelegate* delegate, bool showCancel, bool oneDMode);
  ~ZXingWidgetController() override;

  void setReaders(std::set<std::shared_ptr<QRCodeReader>> readers) {
    m_readers = std::move(readers);
  }
  // The file that stands in for the camera's picture; empty: ORVELLA_SCAN_IMAGE.
  static void setFrameSource(const std::string& path);
  static std::string frameSource();

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Looks at the current picture once; true when a code was read (and the delegate told).
  bool scanOnce();
  void cancel();

  orvella::ImageView* preview() const { return m_preview.get(); }
  orvella::Label* overlayLabel() const { return m_overlay.get(); }
  orvella::Button* cancelButton() const { return m_cancel.get(); }

 private:
  void scheduleScan();

  ZXingDelegate* m_delegate;
  bool m_showCancel;
  std::set<std::shared_ptr<QRCodeReader>> m_readers;
  std::shared_ptr<orvella::ImageView> m_preview;
  std::shared_ptr<orvella::Label> m_overlay;
  std::shared_ptr<orvella::Button> m_cancel;
  bool m_answered = false;
};

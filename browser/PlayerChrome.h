#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "core/MyGLViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"
#include "ui-common/FrameHandOver.h"

// What the local and the SD-card player share: a landscape screen over the whole window with a
// translucent bar (Back and a title), a grey bottom bar, the on-screen clock with the camera's
// local time, a tap on the picture that hides and shows both bars, and the GL view made on the
// main thread with the first picture. Pictures come on player threads and reach the screen
// through the chrome's frame hand-over.
class PlayerChrome {
 public:
  PlayerChrome() = default;
  // Lets go of the bar it answered for, unless another took it since.
  ~PlayerChrome();
  PlayerChrome(const PlayerChrome&) = delete;
  PlayerChrome& operator=(const PlayerChrome&) = delete;

  // Builds the chrome over screen's layout views; barDelegate answers the bar's Back, and
  // barsToggled hears each tap on the picture with the bars' new hidden state, and shown each
  // picture shown, on the main thread.
  void build(orvella::ViewController& screen, orvella::NavigationBar& bar,
             orvella::ImageView& picture, const std::string& title, double bottomHeight,
             orvella::NavigationBarDelegate* barDelegate,
             std::function<void(bool hidden)> barsToggled,
             std::function<void(const FramePicture&)> shown);
  // Turns the screen a quarter to landscape over the application frame.
  static void turnLandscape(orvella::ViewController& screen);

  // The camera's local time "yyyy-MM-dd HH:mm:ss" of a picture stamped in UTC seconds.
  static std::string OSDText(unsigned timestamp, int timeZone);
  static std::string secTimeToString(int seconds);

  // From a player thread: the frame for the GL view, made with the first one; before system 4.5
  // as a picture in the picture view instead.
  void showYUV(const unsigned char* yuv, int length, int width, int height, unsigned timestamp,
               int timeZone);
  // From a player thread: a JPEG picture for the picture view.
  void showImage(orvella::ImagePtr image, unsigned timestamp, int timeZone);
  // The counts of the stream played, named in the log line by name.
  void countInto(std::shared_ptr<FrameCounts> counts, const std::string& name) {
    m_handOver.countInto(std::move(counts), name);
  }
  FrameCounts::Figures frameCounts() const { return m_handOver.figures(); }

  bool barsHidden() const { return m_bHideToolBar; }
  // Hides or shows both bars; the new hidden state.
  bool toggleBars();
  void refreshOSDTime(const std::string& text);

  double screenWidth() const { return m_nScreenWidth; }
  double screenHeight() const { return m_nScreenHeight; }
  orvella::View* bottomView() const { return m_bottomView.get(); }
  orvella::Label* TimeStampLabel() const { return m_TimeStampLabel.get(); }
  MyGLViewController* glView() const { return m_gl.get(); }

 private:
  bool show(const FramePicture& picture);
  void CreateGLView();

  orvella::View* m_root = nullptr;
  orvella::NavigationBar* m_bar = nullptr;
  std::weak_ptr<orvella::NavigationBar> m_barKept;
  orvella::NavigationBarDelegate* m_barDelegate = nullptr;
  orvella::ImageView* m_picture = nullptr;
  std::shared_ptr<orvella::View> m_bottomView;
  std::shared_ptr<orvella::Label> m_TimeStampLabel;
  bool m_bHideToolBar = false;
  double m_nScreenWidth = 480;
  double m_nScreenHeight = 320;
  bool m_pictures = false;  // before system 4.5: pictures instead of the GL view
  std::shared_ptr<MyGLViewController> m_gl;
  std::function<void(const FramePicture&)> m_shown;
  FrameHandOver m_handOver;
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/FrameCounts.h"
#include "platform/foundation/Image.h"
#include "platform/foundation/Timer.h"
#include "ui-common/Hop.h"

// One decoded picture on its way to a screen: a YUV 4:2:0 frame, or an image, with its times.
struct FramePicture {
  std::vector<uint8_t> yuv;  // width x height x 3 / 2 bytes; empty for an image
  int width = 0;
  int height = 0;
  orvella::ImagePtr image;
  unsigned timestamp = 0;  // the camera's seconds since 1970, 0 when not known
  int timeZone = 0;        // seconds west of Greenwich, where the stream tells it

  orvella::ImagePtr toImage() const;
};

// Where decoded pictures cross from the decoding thread to the main thread. The worker hands in
// each picture; the screen gets the newest one on the main thread, one hop at a time: while a
// hand-over waits, a newer picture takes the waiting one's place, and that one counts as
// replaced. It keeps the newest picture for snapshots, counts what the screen was shown into the
// stream's FrameCounts, and logs the counts once a minute. A member of its screen: its hops run
// only while the screen lives.
class FrameHandOver {
 public:
  // What the screen draws: YUV frames (a GL view), or images, made on the worker thread.
  enum class Form { YUV, Image };
  // Main thread; false when the screen cannot show a picture now: it then waits for the next.
  using Show = std::function<bool(const FramePicture&)>;

  static constexpr double kLogSeconds = 60;

  FrameHandOver() = default;
  ~FrameHandOver();
  FrameHandOver(const FrameHandOver&) = delete;
  FrameHandOver& operator=(const FrameHandOver&) = delete;

  // Main thread, before the first picture, with owner already shared (its hops hold it weakly):
  // how pictures reach owner.
  template <class Owner>
  void attach(Owner& owner, Form form, Show show) {
    m_form = form;
    m_show = std::move(show);
    m_post = [this, &owner] { Hop::post(owner, [this](Owner&) { deliver(); }); };
    m_logTimer = Hop::timer(kLogSeconds, true, owner, [this](Owner&) { logCounts(); });
  }
  // Main thread: the counts of the stream now shown, named in the log line by name (its device
  // ID or address); null counts nothing.
  void countInto(std::shared_ptr<FrameCounts> counts, const std::string& name);

  // Worker thread: the producer keeps its buffer; the frame is copied (or made an image) here.
  void takeYUV(const uint8_t* yuv, int length, int width, int height, unsigned timestamp,
               int timeZone = 0);
  void takeImage(orvella::ImagePtr image, unsigned timestamp, int timeZone = 0);

  // The newest picture as an image, null before the first.
  orvella::ImagePtr snapshot() const;
  // Forgets the newest and the waiting picture (the stream shown is gone).
  void clear();
  // The counts of the stream shown; zero without one.
  FrameCounts::Figures figures() const;
  // "frames <name>: received N gated N ..."
  void logCounts() const;

 private:
  void take(std::shared_ptr<FramePicture> picture);
  void deliver();
  void count(FrameCounts::Stage stage);  // caller holds m_lock

  Form m_form = Form::YUV;
  Show m_show;
  std::function<void()> m_post;
  orvella::TimerPtr m_logTimer;
  mutable std::mutex m_lock;  // the fields below
  std::shared_ptr<const FramePicture> m_waiting;
  std::shared_ptr<const FramePicture> m_newest;
  bool m_posted = false;
  std::shared_ptr<FrameCounts> m_counts;
  std::string m_name;
};

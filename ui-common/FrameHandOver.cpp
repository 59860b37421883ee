/*
 * Passes the newest decoded picture from a worker thread to the main thread through a single
 * waiting slot. takeYUV and takeImage build a picture; take puts it in the slot and posts a hop
 * unless one is already under way. deliver empties the slot on the main thread and shows the
 * picture, or puts it back when the screen refuses it. m_lock guards the slot, the newest picture
 * and the counts, while conversion and drawing run outside it.
 */
#include "ui-common/FrameHandOver.h"

#include "core/APICommon.h"
#include "platform/foundation/Log.h"

orvella::ImagePtr FramePicture::toImage() const {
  if (image || yuv.empty()) return image;
  return APICommon::YUV420ToImage(yuv.data(), width, height);
}

FrameHandOver::~FrameHandOver() {
  if (m_logTimer) m_logTimer->invalidate();
}

void FrameHandOver::countInto(std::shared_ptr<FrameCounts> counts, const std::string& name) {
  std::lock_guard<std::mutex> g(m_lock);
  m_counts = std::move(counts);
  m_name = name;
}

void FrameHandOver::takeYUV(const uint8_t* yuv, int length, int width, int height,
                            unsigned timestamp, int timeZone) {
  if (!yuv || width <= 0 || height <= 0) return;
  auto picture = std::make_shared<FramePicture>();
  picture->timestamp = timestamp;
  picture->timeZone = timeZone;
  if (m_form == Form::Image) {
    picture->image = APICommon::YUV420ToImage(yuv, width, height);
    if (!picture->image) return;
  } else {
    // Widening before multiplying keeps the product out of int. A 640 x 480 frame needs 460800
    // bytes, and bytes past that are not copied.
    const size_t size = static_cast<size_t>(width) * height * 3 / 2;
    // A short frame would have the drawing read past its end.
    if (length < 0 || static_cast<size_t>(length) < size) return;
    picture->yuv.assign(yuv, yuv + size);
    picture->width = width;
    picture->height = height;
  }
  take(std::move(picture));
}

void FrameHandOver::takeImage(orvella::ImagePtr image, unsigned timestamp, int timeZone) {
  if (!image) return;
  auto picture = std::make_shared<FramePicture>();
  picture->image = std::move(image);
  picture->timestamp = timestamp;
  picture->timeZone = timeZone;
  take(std::move(picture));
}

void FrameHandOver::take(std::shared_ptr<FramePicture> picture) {
  bool post = false;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_waiting) count(FrameCounts::kReplaced);
    m_waiting = picture;
    m_newest = std::move(picture);
    // m_posted stays true until deliver runs, so ten pictures arriving before it cost one hop,
    // with nine counted as replaced.
    post = !m_posted;
    m_posted = true;
  }
  if (post) m_post();
}

void FrameHandOver::deliver() {
  std::shared_ptr<const FramePicture> picture;
  {
    std::lock_guard<std::mutex> g(m_lock);
    picture = std::move(m_waiting);
    m_posted = false;
  }
  if (!picture) return;
  // Drawing runs unlocked, so a newer picture may arrive meanwhile. It posts its own hop, as
  // m_posted is already false, and a refused older picture is then dropped.
  const bool shown = m_show(*picture);
  std::lock_guard<std::mutex> g(m_lock);
  if (shown) {
    count(FrameCounts::kShown);
  } else if (m_waiting) {
    count(FrameCounts::kReplaced);
  } else {
    m_waiting = std::move(picture);  // the next picture's hand-over takes its place
  }
}

void FrameHandOver::count(FrameCounts::Stage stage) {
  if (m_counts) m_counts->add(stage);
}

orvella::ImagePtr FrameHandOver::snapshot() const {
  std::shared_ptr<const FramePicture> newest;
  {
    std::lock_guard<std::mutex> g(m_lock);
    newest = m_newest;
  }
  return newest ? newest->toImage() : nullptr;
}

// Leaves m_posted alone, as a hop may still be under way: deliver then finds the slot empty,
// resets the flag and returns.
void FrameHandOver::clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_waiting.reset();
  m_newest.reset();
}

FrameCounts::Figures FrameHandOver::figures() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_counts ? m_counts->figures() : FrameCounts::Figures{};
}

void FrameHandOver::logCounts() const {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_counts) orvella::log("frames %s: %s", m_name.c_str(), m_counts->figures().text().c_str());
}

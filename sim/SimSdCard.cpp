/*
 * Makes a card of recordings in memory: it splits the stream once and gives every entry a shared
 * pointer to the same frames, so only the names differ.
 */
#include "sim/SimSdCard.h"

#include <cstdio>
#include <memory>

#include "sim/AnnexB.h"

namespace orvella {

namespace {

constexpr int kDaySeconds = 24 * 3600;
constexpr int kFirstRecording = 8 * 3600;
constexpr int kRecordingGap = 5 * 60;
constexpr int kFrameMs = 40;

}  // namespace

std::vector<SdCardFile> makeSdCard(const std::string& h264, int count, int perDay,
                                   time_t firstDay) {
  auto frames = std::make_shared<const std::vector<std::string>>(splitAccessUnits(h264));
  // At 40 ms a frame, 250 frames make 10 seconds; a part second is dropped.
  const int seconds = static_cast<int>(frames->size()) * kFrameMs / 1000;
  const time_t midnight = firstDay - firstDay % kDaySeconds;
  std::vector<SdCardFile> card;
  // perDay is checked before the body divides by it; 0 gives an empty card.
  for (int i = 0; i < count && perDay > 0; ++i) {
    const time_t start =
        midnight + (i / perDay) * kDaySeconds + kFirstRecording + (i % perDay) * kRecordingGap;
    std::tm tm{};
    gmtime_r(&start, &tm);
    char name[64];
    snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d_%03d.h264", tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, seconds % 1000);
    card.push_back({name, frames, {}});
  }
  return card;
}

}  // namespace orvella

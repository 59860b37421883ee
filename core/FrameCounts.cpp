#include "core/FrameCounts.h"

#include <iterator>

namespace {

constexpr const char* kStageNames[] = {"received",    "gated", "backlog", "decoded",
                                       "undecodable", "shown", "replaced"};
static_assert(std::size(kStageNames) == FrameCounts::kStages, "a name for every stage");

}  // namespace

std::string FrameCounts::Figures::text() const {
  std::string text;
  for (int stage = 0; stage < kStages; ++stage) {
    if (stage > 0) text += ' ';
    text += kStageNames[stage];
    text += ' ';
    text += std::to_string(count[stage]);
  }
  return text;
}

// Read from the last stage back to the first: a frame is counted at a later stage only after an
// earlier one, so no later stage of the copy counts more frames than the stages before it saw.
FrameCounts::Figures FrameCounts::figures() const {
  Figures figures;
  for (int stage = kStages - 1; stage >= 0; --stage)
    figures.count[stage] = m_count[stage].load(std::memory_order_acquire);
  return figures;
}

#include "core/FrameCounts.h"

namespace {

constexpr const char* kStageNames[FrameCounts::kStages] = {
    "received", "gated", "backlog", "decoded", "undecodable", "shown", "replaced"};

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

FrameCounts::Figures FrameCounts::figures() const {
  Figures figures;
  for (int stage = 0; stage < kStages; ++stage)
    figures.count[stage] = m_count[stage].load(std::memory_order_relaxed);
  return figures;
}

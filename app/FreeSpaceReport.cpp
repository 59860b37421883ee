/*
 * Turns byte counts into the label's text and the too-short flag, which only the megabyte branch
 * can set.
 */
#include "app/FreeSpaceReport.h"

#include <cstdio>

namespace {

constexpr double kGB = 1024.0 * 1024.0 * 1024.0;
constexpr double kMB = 1024.0 * 1024.0;
constexpr double kShortBelowMB = 100;

std::string format(const char* pattern, double a, double b) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

}  // namespace

FreeSpaceReport freeSpaceReport(const orvella::FileSystemSpace& space) {
  const double totalGB = static_cast<double>(space.totalBytes) / kGB;
  const double freeGB = static_cast<double>(space.freeBytes) / kGB;
  // Exactly 1 GB falls through and reads 1024.0M; 50 MB free of 58 GB gives 50.0M/58.0G and short,
  // while exactly 100 MB is not short.
  if (freeGB > 1.0) return {format("%0.1fG/%0.1fG", freeGB, totalGB), false};
  const double freeMB = static_cast<double>(space.freeBytes) / kMB;
  return {format("%0.1fM/%0.1fG", freeMB, totalGB), freeMB < kShortBelowMB};
}

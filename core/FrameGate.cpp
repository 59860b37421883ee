/*
 * Decides by a single flag, which Admits reads and Written updates after each attempted write.
 */
#include "core/FrameGate.h"

#include "core/MediaTypes.h"

bool FrameGate::Admits(int frameType) const {
  return frameType == AV_FRAME_TYPE_I || (frameType == AV_FRAME_TYPE_P && m_bOpen);
}

void FrameGate::Written(int frameType, bool stored) {
  // A lost I-frame leaves the gate as it was.
  if (frameType == AV_FRAME_TYPE_I && stored) m_bOpen = true;
  if (frameType == AV_FRAME_TYPE_P && !stored) m_bOpen = false;
}

#pragma once

// Which H.264 frames of one stream go to its ring. A P-frame cannot be decoded without the frames
// before it, so after one is lost the P-frames wait for the next stored I-frame. Knows nothing of
// rings or threads: its owner writes what it admits and tells it how that went.
class FrameGate {
 public:
  explicit FrameGate(bool open = false) : m_bOpen(open) {}

  // True for an I-frame, and for a P-frame while the gate is open; other frames are not its
  // concern.
  bool Admits(int frameType) const;
  // Records how the write of an admitted frame went: a stored I-frame opens the gate, a lost
  // P-frame closes it.
  void Written(int frameType, bool stored);
  // A new stream: P-frames wait for its first stored I-frame.
  void Close() { m_bOpen = false; }
  bool IsOpen() const { return m_bOpen; }

 private:
  bool m_bOpen;
};

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

// How the frames of one stream fared, stage by stage: the threads that handle a frame count it
// where it leaves the road or moves on, and anyone reads the figures. Shared by the producer
// (a camera session, a live-stream source, the local player) and the screen that shows the
// stream, so that a closing producer leaves nothing dangling.
class FrameCounts {
 public:
  enum Stage {
    kReceived,        // whole video frames read off the wire or the file
    kGated,           // kept out of the ring: held back by the key-frame gate, too long, no room
    kBacklogDropped,  // stored, then dropped from the ring unshown at a key frame
    kDecoded,         // gave a picture
    kUndecodable,     // gave none
    kShown,           // reached the screen
    kReplaced,        // a newer picture took its place before the screen had it
    kStages
  };

  // A plain copy of the counts at one moment.
  struct Figures {
    std::array<uint64_t, kStages> count{};
    uint64_t operator[](Stage stage) const { return count[stage]; }
    // "received N gated N backlog N decoded N undecodable N shown N replaced N"
    std::string text() const;
  };

  void add(Stage stage, uint64_t n = 1) { m_count[stage].fetch_add(n, std::memory_order_release); }
  Figures figures() const;

 private:
  std::array<std::atomic<uint64_t>, kStages> m_count{};
};

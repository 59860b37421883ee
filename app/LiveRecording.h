#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CCustomAVRecorder;

// The live view's recorder and the rules by which the session's frames feed it: a key frame and
// the five frames after it of each H.264 group, one JPEG picture in four of a P2P camera, every
// picture of a camera reached by address, and camera sound once a key frame or picture has been
// passed on. The recorder is made and destroyed on the main thread and fed from frame threads,
// all under one lock.
class LiveRecording {
 public:
  LiveRecording();
  ~LiveRecording();
  LiveRecording(const LiveRecording&) = delete;
  LiveRecording& operator=(const LiveRecording&) = delete;

  // Makes the recorder and starts its file; false, with no recorder left, when the file could
  // not be made.
  bool start(const std::string& path, int videoFormat, const std::string& did);
  // Destroys the recorder, which completes the file; false when there was none.
  bool stop();
  bool exists();

  // Frame threads. Each returns true at every 100th video frame or picture that arrives while
  // recording, written or not: the moment to look at the free space.
  bool h264Frame(const uint8_t* frame, int length, int type, int timezone, unsigned timestamp);
  bool p2pPicture(const uint8_t* jpeg, int length, int timezone, unsigned timestamp);
  bool addressPicture(const std::string& jpeg, int timezone, unsigned timestamp);
  void audio(const uint8_t* pcm, int length);

 private:
  bool countFrame();
  void send(const uint8_t* data, int length, int type, int timezone, unsigned timestamp);

  std::mutex m_RecordLock;  // everything below
  std::unique_ptr<CCustomAVRecorder> m_pCustomRecorder;
  int recordNum = 0;             // frames since the last free-space check
  int writeH264Number = 0;       // frames since the key frame; the JPEG one-in-four counter
  int writeAudioDataNumber = 0;  // 1 once a key frame or picture went to a recorder
};

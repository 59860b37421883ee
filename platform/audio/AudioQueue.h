#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvella {

// Linear PCM, signed 16-bit, packed, host order. Only rate and channel count vary.
struct AudioStreamDescription {
  double sampleRate = 8000.0;
  uint32_t bytesPerPacket = 2;
  uint32_t framesPerPacket = 1;
  uint32_t bytesPerFrame = 2;
  uint32_t channelsPerFrame = 1;
  uint32_t bitsPerChannel = 16;
};

// A buffer belongs to the queue that allocated it; owners fill or read data[0, byteSize).
struct AudioQueueBuffer {
  std::vector<uint8_t> data;  // capacity is data.size()
  uint32_t byteSize = 0;      // bytes in use
};

class AudioDevice;

// Whether the last output (or capture) queue asked for found no sound device, so that a screen can
// tell the person why nothing is heard.
bool audioDeviceMissing(bool capture);

// Pull-style output: enqueued buffers play in order; each played buffer is handed back to the
// callback on the queue's own thread, which refills and enqueues it again. While nothing is
// queued the device plays silence.
class AudioOutputQueue {
 public:
  using Callback = std::function<void(AudioOutputQueue& queue, AudioQueueBuffer& buffer)>;

  // Null when no audio device can be opened (logged).
  static std::unique_ptr<AudioOutputQueue> create(const AudioStreamDescription& format,
                                                  Callback callback);
  ~AudioOutputQueue();  // stops, then frees the buffers

  AudioQueueBuffer* allocateBuffer(uint32_t capacity);
  bool enqueueBuffer(AudioQueueBuffer* buffer);
  // 0.0 to 1.0, applied to what plays.
  void setVolume(float volume);
  bool start();
  // At once: queued buffers are dropped and no callback runs after it returns. Final.
  void stop();

  // Made by create(); AudioDevice is the platform's own.
  explicit AudioOutputQueue(std::unique_ptr<AudioDevice> device);

 private:
  std::unique_ptr<AudioDevice> m_device;
};

// Capture: enqueued buffers are filled in order from the microphone; each full buffer is handed
// to the callback on the queue's own thread, which reads it and enqueues it again. Captured bytes
// find no buffer while none is enqueued and are dropped.
class AudioInputQueue {
 public:
  using Callback = std::function<void(AudioInputQueue& queue, AudioQueueBuffer& buffer)>;

  // Null when no capture device can be opened (logged).
  static std::unique_ptr<AudioInputQueue> create(const AudioStreamDescription& format,
                                                 Callback callback);
  ~AudioInputQueue();

  AudioQueueBuffer* allocateBuffer(uint32_t capacity);
  bool enqueueBuffer(AudioQueueBuffer* buffer);
  bool start();
  // Drops partly filled buffers and stops at once; no callback runs after it returns. Final.
  void stop();

  // Made by create(); AudioDevice is the platform's own.
  explicit AudioInputQueue(std::unique_ptr<AudioDevice> device);

 private:
  std::unique_ptr<AudioDevice> m_device;
};

}  // namespace orvella

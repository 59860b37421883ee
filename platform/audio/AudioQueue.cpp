#include "platform/audio/AudioQueue.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/Log.h"

namespace orvella {

namespace {

// SDL's audio subsystem is process-wide; queues open and close it by count.
std::mutex g_sdlLock;
int g_sdlUsers = 0;

// Without a device the queues fail to open each time they are asked for; the log says so once
// per direction.
std::atomic<bool> g_reportedMissing[2];
// Whether the last open of each direction found no device.
std::atomic<bool> g_missing[2];

void reportMissingDevice(bool capture, const char* error) {
  g_missing[capture ? 1 : 0] = true;
  if (!g_reportedMissing[capture ? 1 : 0].exchange(true))
    log("audio: can't open %s device: %s", capture ? "capture" : "output", error);
}

bool acquireSdlAudio(bool capture) {
  std::lock_guard<std::mutex> lock(g_sdlLock);
  if (g_sdlUsers == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reportMissingDevice(capture, SDL_GetError());
    return false;
  }
  ++g_sdlUsers;
  return true;
}

void releaseSdlAudio() {
  std::lock_guard<std::mutex> lock(g_sdlLock);
  if (--g_sdlUsers == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// Samples per device period: 32 ms for playback; one 2048-byte buffer's worth for capture.
constexpr Uint16 kPlaybackChunk = 256;
constexpr Uint16 kCaptureChunk = 1024;
// How long the device waits for a handed-back buffer to come back before playing silence, so a
// single refilled buffer plays without a gap.
constexpr auto kRefillWait = std::chrono::milliseconds(20);

}  // namespace

bool audioDeviceMissing(bool capture) { return g_missing[capture ? 1 : 0]; }

// One SDL device with its buffer queue and the thread that hands buffers to the owner.
class AudioDevice {
 public:
  using Handler = std::function<void(AudioQueueBuffer&)>;

  static std::unique_ptr<AudioDevice> open(const AudioStreamDescription& format, bool capture) {
    if (format.bitsPerChannel != 16 || format.channelsPerFrame < 1 || !acquireSdlAudio(capture)) {
      return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice(capture));
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channelsPerFrame);
    want.samples = capture ? kCaptureChunk : kPlaybackChunk;
    want.callback = &AudioDevice::sdlCallback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes.
    device->m_id = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
    if (device->m_id == 0) {
      reportMissingDevice(capture, SDL_GetError());
      return nullptr;  // the destructor gives the subsystem back
    }
    g_missing[capture ? 1 : 0] = false;
    return device;
  }

  ~AudioDevice() {
    stop();
    releaseSdlAudio();
  }

  void setHandler(Handler handler) { m_handler = std::move(handler); }

  AudioQueueBuffer* allocate(uint32_t capacity) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(std::make_unique<AudioQueueBuffer>());
    m_buffers.back()->data.resize(capacity);
    return m_buffers.back().get();
  }

  bool enqueue(AudioQueueBuffer* buffer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool ours = std::any_of(m_buffers.begin(), m_buffers.end(),
                                  [buffer](const auto& b) { return b.get() == buffer; });
    if (!ours || m_stopped || buffer->byteSize > buffer->data.size()) {
      return false;
    }
    if (m_capture) {
      buffer->byteSize = 0;
    }
    m_queued.push_back(buffer);
    m_withOwner = std::max(0, m_withOwner - 1);
    m_changed.notify_all();
    return true;
  }

  void setVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = std::clamp(volume, 0.0f, 1.0f);
  }

  bool start() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stopped) {
        return false;
      }
      if (!m_thread.joinable()) {
        m_thread = std::thread(&AudioDevice::handOverLoop, this);
      }
    }
    SDL_PauseAudioDevice(m_id, 0);
    return true;
  }

  void stop() {
    // Closing waits for a device callback in progress; it must not wait for our lock meanwhile.
    if (m_id != 0) {
      SDL_CloseAudioDevice(m_id);
      m_id = 0;
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopped = true;
      m_queued.clear();
      m_done.clear();
      m_changed.notify_all();
    }
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
      m_thread.join();
    }
  }

 private:
  explicit AudioDevice(bool capture) : m_capture(capture) {}

  static void sdlCallback(void* self, Uint8* stream, int len) {
    auto* device = static_cast<AudioDevice*>(self);
    if (device->m_capture) {
      device->capture(stream, len);
    } else {
      device->play(stream, len);
    }
  }

  void play(Uint8* stream, int len) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (len > 0) {
      if (m_queued.empty() && m_withOwner > 0) {
        m_changed.wait_for(lock, kRefillWait, [this] { return !m_queued.empty() || m_stopped; });
      }
      if (m_queued.empty()) {
        std::memset(stream, 0, len);
        return;
      }
      AudioQueueBuffer* head = m_queued.front();
      const int n = std::min<int>(len, static_cast<int>(head->byteSize - m_offset));
      copyWithVolume(stream, head->data.data() + m_offset, n);
      stream += n;
      len -= n;
      m_offset += n;
      if (m_offset >= head->byteSize) {
        handBack(head);
      }
    }
  }

  void capture(const Uint8* stream, int len) {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (len > 0 && !m_queued.empty()) {
      AudioQueueBuffer* head = m_queued.front();
      const int n = std::min<int>(len, static_cast<int>(head->data.size() - head->byteSize));
      std::memcpy(head->data.data() + head->byteSize, stream, n);
      head->byteSize += n;
      stream += n;
      len -= n;
      if (head->byteSize == head->data.size()) {
        handBack(head);
      }
    }
  }

  // Caller holds m_mutex; head is the front of m_queued.
  void handBack(AudioQueueBuffer* head) {
    m_queued.pop_front();
    m_offset = 0;
    m_done.push_back(head);
    ++m_withOwner;
    m_changed.notify_all();
  }

  void copyWithVolume(Uint8* out, const uint8_t* in, int n) {
    if (m_volume >= 1.0f) {
      std::memcpy(out, in, n);
      return;
    }
    SDL_memset(out, 0, n);
    SDL_MixAudioFormat(out, in, AUDIO_S16SYS, n, static_cast<int>(m_volume * SDL_MIX_MAXVOLUME));
  }

  void handOverLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return !m_done.empty() || m_stopped; });
      if (m_stopped) {
        return;
      }
      AudioQueueBuffer* buffer = m_done.front();
      m_done.pop_front();
      lock.unlock();
      m_handler(*buffer);  // may enqueue, may sleep; stop() waits for it
      lock.lock();
    }
  }

  const bool m_capture;
  SDL_AudioDeviceID m_id = 0;
  Handler m_handler;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::unique_ptr<AudioQueueBuffer>> m_buffers;  // every buffer ever allocated
  std::deque<AudioQueueBuffer*> m_queued;  // waiting to be played or filled, in order
  std::deque<AudioQueueBuffer*> m_done;    // played or filled, waiting for the owner
  int m_withOwner = 0;                     // handed back and not yet enqueued again
  uint32_t m_offset = 0;                   // bytes of m_queued.front() already played
  float m_volume = 1.0f;
  bool m_stopped = false;
  std::thread m_thread;
};

namespace {

// Opens the device and routes its handed-back buffers to the owner's callback with the queue.
template <typename Queue>
std::unique_ptr<Queue> openQueue(const AudioStreamDescription& format, bool capture,
                                 typename Queue::Callback callback) {
  std::unique_ptr<AudioDevice> device = AudioDevice::open(format, capture);
  if (!device) {
    return nullptr;
  }
  AudioDevice& opened = *device;
  auto queue = std::make_unique<Queue>(std::move(device));
  opened.setHandler(
      [q = queue.get(), callback = std::move(callback)](AudioQueueBuffer& b) { callback(*q, b); });
  return queue;
}

}  // namespace

std::unique_ptr<AudioOutputQueue> AudioOutputQueue::create(const AudioStreamDescription& format,
                                                           Callback callback) {
  return openQueue<AudioOutputQueue>(format, false, std::move(callback));
}

AudioOutputQueue::AudioOutputQueue(std::unique_ptr<AudioDevice> device)
    : m_device(std::move(device)) {}
AudioOutputQueue::~AudioOutputQueue() = default;
AudioQueueBuffer* AudioOutputQueue::allocateBuffer(uint32_t capacity) {
  return m_device->allocate(capacity);
}
bool AudioOutputQueue::enqueueBuffer(AudioQueueBuffer* buffer) { return m_device->enqueue(buffer); }
void AudioOutputQueue::setVolume(float volume) { m_device->setVolume(volume); }
bool AudioOutputQueue::start() { return m_device->start(); }
void AudioOutputQueue::stop() { m_device->stop(); }

std::unique_ptr<AudioInputQueue> AudioInputQueue::create(const AudioStreamDescription& format,
                                                         Callback callback) {
  return openQueue<AudioInputQueue>(format, true, std::move(callback));
}

AudioInputQueue::AudioInputQueue(std::unique_ptr<AudioDevice> device)
    : m_device(std::move(device)) {}
AudioInputQueue::~AudioInputQueue() = default;
AudioQueueBuffer* AudioInputQueue::allocateBuffer(uint32_t capacity) {
  return m_device->allocate(capacity);
}
bool AudioInputQueue::enqueueBuffer(AudioQueueBuffer* buffer) { return m_device->enqueue(buffer); }
bool AudioInputQueue::start() { return m_device->start(); }
void AudioInputQueue::stop() { m_device->stop(); }

}  // namespace orvella

/*
 * Moves one camera's video through two threads that meet only in the ring. The receive thread
 * connects, sends the request and lets m_Reader fill the ring until an error or Stop; the play
 * thread takes frames out, decodes H.264 or passes JPEG on, and calls the frame receiver. Each
 * loop has its own run flag, and Stop clears the flags in an order that lets both threads end
 * before the socket is closed. Receiver callbacks therefore run on these threads, not on the
 * owner's.
 */
#include "core/CCameraMediaSource.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/CH264Decoder.h"
#include "core/CgiQuery.h"
#include "core/CommandTypes.h"
#include "core/MediaTypes.h"
#include "platform/foundation/Log.h"

namespace {

// Null becomes an empty string, and longer text is cut to N - 1 bytes so that the terminator fits.
template <size_t N>
void copyText(char (&field)[N], const char* text) {
  const size_t n = text == nullptr ? 0 : strnlen(text, N - 1);
  if (n > 0) memcpy(field, text, n);
  field[n] = '\0';
}

// Pause after each frame played, which holds playback below 100 frames a second even when the ring
// is full.
constexpr int kPlayRoundMs = 10;
// Without a frame the play thread waits for the next one, or for Stop; its flag is still re-read
// every 100 ms.
constexpr std::chrono::milliseconds kFrameWait{100};
// Length of one wait in Connect, and so about the longest a Stop waits for a pending connect to
// notice its flag.
constexpr int kConnectPollMs = 100;

}  // namespace

// The ring is borrowed and must outlive this object, as Stop, and so the destructor, still uses
// it.
CCameraMediaSource::CCameraMediaSource(const char* host, int port, tag_ENUM_VIDEO_MODE mode,
                                       const char* user, const char* pwd, CCircleBuf* ring)
    : m_pRing(ring), m_nPort(port), m_Reader(ring, mode) {
  copyText(m_szHost, host);
  copyText(m_szUser, user);
  copyText(m_szPwd, pwd);
  printf("CCameraMediaSource host: %s, port: %d, user: %s\n", m_szHost, m_nPort, m_szUser);
}

// Destroying a std::thread that is still joinable would end the process, so both are joined first.
CCameraMediaSource::~CCameraMediaSource() { Stop(); }

// Each flag is set before its thread exists, because the loops test it on entry. The result is 1
// whatever the network does; connection trouble arrives later as a message. A second Start needs a
// Stop before it, since assigning to a joinable std::thread ends the process.
int CCameraMediaSource::Start() {
  m_bPlayRunning = 1;
  m_PlayThread = std::thread(&CCameraMediaSource::PlayProcess, this);
  m_bRecvRunning = true;
  m_RecvThread = std::thread(&CCameraMediaSource::RecvAVProcess, this);
  return 1;
}

// Must not be called from a receiver callback, where a thread would join itself, nor with
// g_DecoderLock held, which the play thread may be waiting for.
int CCameraMediaSource::Stop() {
  m_bPlayRunning = 0;
  m_pRing->Wake();
  if (m_PlayThread.joinable()) m_PlayThread.join();
  // Cleared before the shutdown, so that the receive thread takes the broken read for a Stop and
  // reports nothing.
  m_bRecvRunning = false;
  {
    // shutdown makes a blocked recv() return while the descriptor number stays taken.
    std::lock_guard guard(m_SocketLock);
    if (m_Socket >= 0) shutdown(m_Socket, SHUT_RDWR);
  }
  if (m_RecvThread.joinable()) m_RecvThread.join();
  // Closed only now: a receive thread still inside recv() must not see its descriptor reused.
  CloseSocket();
  return 1;
}

void CCameraMediaSource::CloseSocket() {
  std::lock_guard guard(m_SocketLock);
  if (m_Socket >= 0) close(m_Socket);
  // Lets a second call find nothing to close; the number may by then belong to another descriptor.
  m_Socket = -1;
}

// The pointer is read once, so the owner clearing it between test and call does no harm. Clearing
// it does not wait for a call already under way.
void CCameraMediaSource::MessageNotify(int code) {
  if (NotifyMessageProtocol* receiver = m_pMessageReceiver) receiver->NotifyMessage(code);
}

int CCameraMediaSource::GetRequestText(char* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  memset(buffer, 0, size);
  // The live video stream, the same one a P2P session starts with this id.
  const std::string query = CgiQuery("GET /livestream.cgi?")
                                .str("user", m_szUser)
                                .str("pwd", m_szPwd)
                                .num("streamid", LIVESTREAM_START)
                                .num("audio", 0)
                                .text();
  const int n = snprintf(
      buffer, size,
      "%s HTTP/1.1\r\n"
      "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
      "application/vnd.ms-powerpoint, application/msword, application/QVOD, */*\r\n"
      "Accept-Language: zh-cn\r\n"
      "UA-CPU: x86\r\n"
      "Accept-Encoding: gzip,deflate\r\n"
      "User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; windows NT 5.1; .NET CLR 1.1.4222; .NET "
      "CLR 2.0.50727)\r\n"
      "Host: %s:%d\r\n"
      "Connection: Keep-Alive\r\n"
      "\r\n",
      query.c_str(), m_szHost, m_nPort);
  // snprintf returns the length the whole text needs, so n >= size means it was cut; half a
  // request is wiped rather than sent.
  if (n < 0 || n >= size) {
    memset(buffer, 0, size);
    return 0;
  }
  return n;
}

bool CCameraMediaSource::Connect() {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(m_szHost, nullptr, &hints, &found) != 0 || found == nullptr) {
    MessageNotify(MEDIA_SOURCE_RESOLVE_FAILED);
    return false;
  }
  // The hints ask for IPv4 only, so the first result is a sockaddr_in. It is copied out before the
  // list is freed.
  sockaddr_in address{};
  memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  // The lookup was given no service, so the port is filled in here, in network order.
  address.sin_port = htons(static_cast<uint16_t>(m_nPort));

  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) {
    MessageNotify(MEDIA_SOURCE_RESOLVE_FAILED);
    return false;
  }
  {
    // From here on Stop can reach the socket.
    std::lock_guard guard(m_SocketLock);
    m_Socket = s;
  }
  // Non-blocking connect, polled so that Stop is never held up by an unanswered address.
  bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // Any other errno is a final refusal and skips the wait, which is at most 100 rounds of 100 ms.
  if (!connected && errno == EINPROGRESS) {
    pollfd p{s, POLLOUT, 0};
    for (int waited = 0; m_bRecvRunning && waited < kIoTimeoutSeconds * 1000;
         waited += kConnectPollMs) {
      if (poll(&p, 1, kConnectPollMs) > 0) {
        int error = 0;
        socklen_t len = sizeof error;
        // poll also returns for a connect that failed; SO_ERROR tells the two apart.
        getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len);
        connected = error == 0;
        break;
      }
    }
  }
  if (!connected) {
    // A Stop that ended the wait is no trouble to report.
    if (m_bRecvRunning) MessageNotify(MEDIA_SOURCE_CONNECT_FAILED);
    printf("connect to server failed....\n");
    CloseSocket();
    return false;
  }
  // Blocking again for the reader, but a send or receive without progress gives up after 10
  // seconds.
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) & ~O_NONBLOCK);
  const timeval timeout{kIoTimeoutSeconds, 0};
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  char request[kRequestSize];
  const int length = GetRequestText(request, sizeof request);
  int sent = 0;
  while (length > 0 && sent < length) {
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the camera into an error instead of a SIGPIPE.
    const ssize_t n = ::send(s, request + sent, length - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<int>(n);
  }
  if (length == 0 || sent < length) {
    MessageNotify(MEDIA_SOURCE_SEND_FAILED);
    printf("send livestream request failed...!!!\n");
    CloseSocket();
    return false;
  }
  return true;
}

void CCameraMediaSource::RecvAVProcess() {
  if (!Connect()) return;
  // The copy stays valid without the lock: Stop closes the descriptor only after joining this
  // thread.
  const int s = m_Socket;
  const LiveStreamReader::Receive receive = [s](uint8_t* buffer, int n) {
    return static_cast<int>(recv(s, buffer, n, 0));
  };
  while (m_bRecvRunning) {
    // Only kFrame goes round again; the other results leave the switch, close the socket and end
    // the thread.
    switch (m_Reader.ReadFrame(receive)) {
      case LiveStreamReader::kFrame:
        continue;
      case LiveStreamReader::kHeadError:
        printf("recv head error!\n");
        // A Stop that woke the receive is no trouble to report.
        if (m_bRecvRunning) MessageNotify(MEDIA_SOURCE_RECEIVE_FAILED);
        break;
      case LiveStreamReader::kInvalidHead:
        orvella::log("recv data is invalid!!\n");
        MessageNotify(MEDIA_SOURCE_RECEIVE_FAILED);
        break;
      case LiveStreamReader::kDataError:
        MessageNotify(MEDIA_SOURCE_RECEIVE_FAILED);
        printf("recv data error!!\n");
        break;
    }
    CloseSocket();
    return;
  }
}

void CCameraMediaSource::PlayProcess() {
  CH264Decoder decoder;
  const auto room = [&decoder](int size) { return decoder.AccessUnitBuffer(size); };
  while (m_bPlayRunning) {
    int length = 0;
    VIDEO_BUF_HEAD head;
    uint8_t* frame = m_pRing->GetStock() > 0 ? m_pRing->ReadOneFrame(length, head, room) : nullptr;
    // An empty ring and a failed read both wait here, and skip the pause at the end of the round.
    if (!frame) {
      m_pRing->WaitForStock(VIDEO_BUF_HEAD::kSize, kFrameWait, m_bPlayRunning);
      continue;
    }
    if (m_Reader.mode() == ENUM_VIDEO_MODE_H264) {
      int width = 0;
      int height = 0;
      // Decoded without the process-wide lock (the decoder is this thread's); the hand-over
      // takes it, as a receiver may show several cameras.
      const bool decoded =
          decoder.DecoderFrame(frame, length, width, height) && width > 0 && height > 0;
      Counts()->add(decoded ? FrameCounts::kDecoded : FrameCounts::kUndecodable);
      if (decoded) {
        int yuvLength = 0;
        const uint8_t* yuv = decoder.GetYUVFrame(yuvLength);
        std::lock_guard handOver(g_DecoderLock);
        // Read under the lock, so a receiver cleared while this thread waited for it is not
        // called.
        PPPPObjectProtocol* receiver = m_pFrameReceiver;
        if (yuv && receiver) {
          receiver->YUVNotify(yuv, yuvLength, width, height, 0, "");
        }
      }
      // Runs for undecodable frames too, so the raw stream goes on when decoding fails.
      std::lock_guard guard(m_Lock);
      if (PPPPObjectProtocol* receiver = m_pFrameReceiver) {
        receiver->H264Data(frame, length, static_cast<int>(head.frametype), 0, "");
      }
    } else {
      // A JPEG picture goes on as it came: the screen makes the image.
      Counts()->add(FrameCounts::kDecoded);
      if (PPPPObjectProtocol* receiver = m_pFrameReceiver) receiver->AVData(frame, length, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPlayRoundMs));
  }
}

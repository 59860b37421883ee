// The PPPP_ functions, the process-wide state they share and the internal slot functions.
// Lock order: a slot's lock, then the session's mutex, then a queue's mutex.
#include "p2p/PPPP_API.h"

#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "p2p/InitString.h"
#include "p2p/NetInfo.h"
#include "p2p/NetworkDetect.h"
#include "p2p/P2PAlloc.h"
#include "p2p/P2PUtils.h"
#include "p2p/ReadArrival.h"
#include "p2p/SessionQueue.h"
#include "p2p/XQP2PSession.h"

namespace {

constexpr int kSlots = 32;
constexpr int kConnectDeadline = 5;  // idle seconds
constexpr long long kWriteWaitUsec = 3000000;
// Between attempts at the next slot, polls of a connect's status and tries at a full send queue.
constexpr long kRetryPauseUsec = 1000;
// Byte-swapped, this gives the version 2.1.9.2.
constexpr uint32_t kVersionSwapped = 0x02090102;
constexpr int kNoRelayNode = -1;

struct Slot {
  enum State { kFree = 0, kInUse = 1 };
  int state = kFree;
  std::unique_ptr<CXQP2PSession> session;
  // Counts the sessions the slot has held, so a connect waits on its own session, not on
  // whichever took the slot after a break freed it.
  unsigned long serial = 0;

  bool used() const { return state != kFree && session; }
};

long long nowUsec() {
  timeval t;
  gettimeofday(&t, nullptr);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

void sleepUsec(long usec) {
  timespec t{usec / 1000000, (usec % 1000000) * 1000};
  nanosleep(&t, nullptr);
}

}  // namespace

// Read by every PPPP_ call, from any thread.
std::atomic<int> _g_bInitialized{0};
Slot _g_session[kSlots];
std::mutex _g_SessionLock[kSlots];
// One PPPP_Write at a time per slot, its waits included (taken before the slot lock), so that
// each write has the send queues' whole drain for its 3 s while the slot's readers go on.
std::mutex _g_WriteLock[kSlots];
std::unique_ptr<CSessionQueue> _g_sessionQueue;
int _g_svrNmb = 0;
sockaddr_in _g_svrSckaddr[P2P_MAX_SERVERS];
std::unique_ptr<CNetInfo> _g_netInfo;
uint32_t _g_appVer = 0;
int _g_superDev = kNoRelayNode;
int _g_superDevFlag = 0;
std::mutex _g_SuperDevLock;
// Per slot and channel: lets PPPP_Read wait for bytes instead of polling for them.
CReadArrival _g_readArrival[kSlots][CP2PChannels::kChannels];

namespace {

uint32_t GetVersion() { return __builtin_bswap32(kVersionSwapped); }

// Every session carries the low half of the library's version as its protocol version.
unsigned short protocolVersion() { return static_cast<unsigned short>(_g_appVer); }

void SetSuperDev(int flag, int handle) {
  std::lock_guard<std::mutex> g(_g_SuperDevLock);
  _g_superDevFlag = flag;
  _g_superDev = handle;
}

int CheckExistedSession(sockaddr_in* remote, int socket, int* result) {
  *result = _g_sessionQueue ? _g_sessionQueue->checkSessionExistByPeerAddr(socket, *remote)
                            : PEER_ADDR_UNUSED;
  return 1;
}

int SessionCreate(int slot, char mode, const char* did, unsigned short udpPort, int deadline,
                  unsigned short version, unsigned long* serial) {
  std::lock_guard<std::mutex> g(_g_SessionLock[slot]);
  if (_g_session[slot].state != Slot::kFree) return -1;
  _g_session[slot].state = Slot::kInUse;
  *serial = ++_g_session[slot].serial;
  _g_session[slot].session = std::make_unique<CXQP2PSession>(
      mode, did, udpPort, deadline, version, _g_svrNmb, _g_svrSckaddr, _g_netInfo.get(),
      CheckExistedSession, [slot](int channel) { _g_readArrival[slot][channel].Post(); });
  return 0;
}

int SessionGet(char mode, const char* did, unsigned short udpPort, int deadline,
               unsigned short version, unsigned long* serial) {
  char normalised[P2P_DID_TEXT_SIZE] = {};
  _Utils_formatID(did, normalised);
  if (normalised[0] == 0) return PPPP_ERR_INVALID_ID;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (SessionCreate(slot, mode, normalised, udpPort, deadline, version, serial) == 0) return slot;
    sleepUsec(kRetryPauseUsec);
  }
  return PPPP_ERR_NO_FREE_SLOT;
}

int SessionWaitUp1(int handle, unsigned long serial) {
  std::lock_guard<std::mutex> g(_g_SessionLock[handle]);
  const Slot& slot = _g_session[handle];
  if (!slot.used() || slot.serial != serial) return PPPP_ERR_CONNECT_BROKEN;
  return slot.session->GetStatus();
}

int SessionWaitUp(int handle, unsigned long serial) {
  for (;;) {
    int status = SessionWaitUp1(handle, serial);
    if (status <= PPPP_OK) return status;
    sleepUsec(kRetryPauseUsec);
  }
}

void SessionDestroy(int slot) {
  _g_session[slot].session.reset();
  _g_session[slot].state = Slot::kFree;
  // Readers waiting on the slot learn at once that it is free.
  for (CReadArrival& arrival : _g_readArrival[slot]) arrival.Post();
}

int SessionClose(int handle) {
  std::lock_guard<std::mutex> g(_g_SessionLock[handle]);
  SessionDestroy(handle);
  return 0;
}

// Destroys the slot's session when it still connects in that mode (and, given one, for that
// normalised device ID).
void SessionBreak(int slot, int mode, const char* did = nullptr) {
  std::lock_guard<std::mutex> g(_g_SessionLock[slot]);
  if (!_g_session[slot].used()) return;
  PPPP_extSession rec;
  _g_session[slot].session->GetSessionExtInfo(&rec);
  if (did != nullptr && strncmp(rec.info.did, did, sizeof rec.info.did) != 0) return;
  if (rec.info.mode == mode && rec.status > PPPP_OK) SessionDestroy(slot);
}

int SessionCheck(int handle, PPPP_Session* info) {
  std::lock_guard<std::mutex> g(_g_SessionLock[handle]);
  if (!_g_session[handle].used()) return PPPP_ERR_INVALID_HANDLE;
  return _g_session[handle].session->GetSessionInfo(info);
}

int SessionQueuePush(int handle) {
  SessionNodePtr node(_sessionNode_get());
  if (!node) return PPPP_ERR_OUT_OF_MEMORY;
  if (SessionCheck(handle, &node->session) != PPPP_OK) return 0;
  node->handle = handle;
  const int count = _g_sessionQueue->postSession(node.get());
  if (count > 0) node.release();  // the list took it
  return count;
}

int SessionLanSearch(int handle) {
  std::lock_guard<std::mutex> g(_g_SessionLock[handle]);
  if (_g_session[handle].used()) _g_session[handle].session->LanSearch();
  return 0;
}

bool validHandle(int handle) { return handle >= 0 && handle < kSlots; }

void ReleaseRes() {
  PPPP_Listen_Break();
  PPPP_Connect_Break();
  for (int i = 0; i < kSlots; ++i) SessionClose(i);
  _g_netInfo.reset();
  _g_sessionQueue.reset();
  SetSuperDev(0, kNoRelayNode);
  _g_svrNmb = 0;
  memset(_g_svrSckaddr, 0, sizeof _g_svrSckaddr);
}

}  // namespace

int PPPP_GetAPIVersion() { return static_cast<int>(GetVersion()); }

int PPPP_Initialize(const char* initString) {
  if (_g_bInitialized) return PPPP_ERR_ALREADY_INITIALIZED;
  for (auto& s : _g_session) {
    s.state = Slot::kFree;
    s.session.reset();
  }
  int count = deal_initString(initString, _g_svrSckaddr);
  if (count < 0) return count;
  _g_svrNmb = count;
  _g_sessionQueue = std::make_unique<CSessionQueue>(kSlots);
  _g_netInfo = std::make_unique<CNetInfo>();
  _g_netInfo->setFlag(0, 1, 0);
  _g_appVer = GetVersion();
  SetSuperDev(0, kNoRelayNode);
  _g_bInitialized = 1;
  return PPPP_OK;
}

int PPPP_DeInitialize() {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  ReleaseRes();
  _g_bInitialized = 0;
  return PPPP_OK;
}

int PPPP_NetworkDetect(PPPP_NetInfo* info, unsigned short udpPort) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  int r = NetworkDetect(info, udpPort, _g_svrNmb, _g_svrSckaddr);
  if (r == PPPP_OK) _g_netInfo->setNetInf(*info);
  return r;
}

int PPPP_Connect(const char* did, char bEnableLanSearch, unsigned short udpPort) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  unsigned long serial = 0;
  int handle =
      SessionGet(PPPP_SESSION_CLIENT, did, udpPort, kConnectDeadline, protocolVersion(), &serial);
  if (handle < 0) return handle;
  if (bEnableLanSearch == 1) SessionLanSearch(handle);
  int status = SessionWaitUp(handle, serial);
  if (status == PPPP_OK) {
    SessionQueuePush(handle);
    return handle;
  }
  // A break has already freed the slot, which may now belong to another connect.
  if (status != PPPP_ERR_CONNECT_BROKEN) SessionClose(handle);
  return status;
}

int PPPP_Connect_Break() {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  for (int i = 0; i < kSlots; ++i) SessionBreak(i, PPPP_SESSION_CLIENT);
  return PPPP_OK;
}

int PPPP_Connect_Break_DID(const char* did) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  char normalised[P2P_DID_TEXT_SIZE] = {};
  _Utils_formatID(did, normalised);
  if (normalised[0] == 0) return PPPP_ERR_INVALID_ID;
  for (int i = 0; i < kSlots; ++i) SessionBreak(i, PPPP_SESSION_CLIENT, normalised);
  return PPPP_OK;
}

int PPPP_Listen_Break() {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  for (int i = 0; i < kSlots; ++i) SessionBreak(i, PPPP_SESSION_DEVICE);
  return PPPP_OK;
}

int PPPP_Check(int handle, PPPP_Session* info) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  if (!validHandle(handle)) return PPPP_ERR_INVALID_HANDLE;
  return SessionCheck(handle, info);
}

int PPPP_Check_Buffer(int handle, unsigned char channel, unsigned* writeSize, unsigned* readSize) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  if (!validHandle(handle)) return PPPP_ERR_INVALID_HANDLE;
  std::lock_guard<std::mutex> g(_g_SessionLock[handle]);
  if (!_g_session[handle].used()) return PPPP_ERR_INVALID_HANDLE;
  return _g_session[handle].session->GetChnlBuffer(channel, writeSize, readSize);
}

int PPPP_Read(int handle, unsigned char channel, char* buf, int* size, unsigned timeout) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  if (!validHandle(handle)) return PPPP_ERR_INVALID_HANDLE;
  int want = *size, got = 0;
  const long long start = nowUsec();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
  CReadArrival* arrival =
      channel < CP2PChannels::kChannels ? &_g_readArrival[handle][channel] : nullptr;
  for (;;) {
    int r;
    const unsigned seen = arrival ? arrival->Seen() : 0;
    {
      std::lock_guard<std::mutex> g(_g_SessionLock[handle]);
      if (!_g_session[handle].used()) {
        *size = got;
        return PPPP_ERR_INVALID_HANDLE;
      }
      // A status of 1 or 2 must not pass for a count of missing bytes.
      int status = _g_session[handle].session->GetStatus();
      if (status != PPPP_OK) {
        *size = got;
        return status;
      }
      unsigned short nextSeq = 0;
      r = _g_session[handle].session->ReadData(channel, buf + got, want, &nextSeq);
    }
    if (r < 0) {
      *size = got;
      return r;
    }
    if (r == 0) {
      got += want;
      *size = got;
      return PPPP_OK;
    }
    got += want - r;
    want = r;
    if (nowUsec() - start > timeout) {
      *size = got;
      return PPPP_ERR_TIME_OUT;
    }
    // Woken when a packet joins this channel's receive queue rather than polling for one.
    if (arrival) arrival->WaitPast(seen, deadline);
  }
}

int PPPP_Write(int handle, unsigned char channel, const char* buf, int size) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  if (!validHandle(handle)) return PPPP_ERR_INVALID_HANDLE;
  if (size < 0) return 0;  // nothing to queue
  std::lock_guard<std::mutex> writing(_g_WriteLock[handle]);
  const long long start = nowUsec();
  int written = 0;
  // The slot lock is taken per attempt, as a read does: a full queue waits with pauses and lets
  // the session's other callers (its readers, its buffer checks) go on meanwhile.
  for (;;) {
    {
      std::lock_guard<std::mutex> g(_g_SessionLock[handle]);
      if (!_g_session[handle].used()) return PPPP_ERR_INVALID_HANDLE;
      CXQP2PSession* s = _g_session[handle].session.get();
      const int status = s->GetStatus();
      if (status != PPPP_OK) return status;
      const int r = s->WriteData(channel, buf + written, size - written);
      if (r < 0) return r;
      written += r;
      if (written == size) {
        if (size > 0 && CP2PChannels::sendsAtOnce(channel)) s->SendData(CP2PChannels::kOldestBurst);
        return size;
      }
    }
    if (nowUsec() - start > kWriteWaitUsec) return PPPP_ERR_SEND_QUEUE_FULL;
    // The queue empties only as the peer acknowledges: pause rather than spin a core for 3 s.
    sleepUsec(kRetryPauseUsec);
  }
}

int PPPP_ForceClose(int handle) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  if (!validHandle(handle)) return PPPP_ERR_INVALID_HANDLE;
  SessionClose(handle);
  _g_sessionQueue->removeSession(handle);
  int flag = 0;
  if (GetSuperDev(&flag) == handle) SetSuperDev(0, kNoRelayNode);
  return PPPP_OK;
}

int SuperDevCreate(const char* did, unsigned short udpPort) {
  if (!_g_bInitialized) return PPPP_ERR_NOT_INITIALIZED;
  // A relay node waits for its pair without a deadline.
  unsigned long serial = 0;
  const int handle =
      SessionGet(PPPP_SESSION_RELAY_NODE, did, udpPort, 0, protocolVersion(), &serial);
  if (handle >= 0) SetSuperDev(1, handle);
  return handle;
}

int GetSuperDev(int* flag) {
  std::lock_guard<std::mutex> g(_g_SuperDevLock);
  if (flag) *flag = _g_superDevFlag;
  return _g_superDev;
}

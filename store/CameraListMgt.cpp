/*
 * Keeps the list of cameras in memory and carries additions, edits and removals over to the
 * database. Loading is a round trip: selectP2PAll starts a read in cameraDB, which calls
 * SelectP2PResult or SelectDDNSResult back for each row, and these append to CameraArray. m_Lock
 * guards the array; the private helpers at the end do not take it and expect the caller to hold
 * it. A listed entry is replaced by a new one instead of being modified. DIDs and addresses are
 * matched without regard to letter case.
 */
#include "store/CameraListMgt.h"

#include "platform/foundation/Log.h"
#include "store/CameraFolder.h"

using orvella::equalsIgnoringCase;
using orvella::isSafePathComponent;

namespace {

// This name and the two table names identify stored data. Changing one makes the program look in a
// different file or table, where existing cameras are not found.
constexpr char kDatabaseName[] = "ZEV_P2P_CAMERA_DB";
constexpr char kP2PTable[] = "ZEV_P2P_CAMERA_TBL";
constexpr char kAddressTable[] = "ZEV_ddns_CAMERA_TBL";
constexpr char kThumbnailName[] = "snapshot.jpg";

std::shared_ptr<CameraEntry> newP2PEntry(const std::string& name, const std::string& did,
                                         const std::string& user, const std::string& pwd) {
  auto entry = std::make_shared<CameraEntry>();
  entry->name = name;
  entry->did = did;
  entry->user = user;
  entry->pwd = pwd;
  // Set to false instead of left absent, also for loaded rows, until UpdateCameraAuthority
  // compares a pair with the entry.
  entry->authority = false;
  return entry;
}

void fillAddressEntry(CameraEntry& entry, const std::string& name, const std::string& ip,
                      const std::string& port, const std::string& user, const std::string& pwd) {
  // Clears everything first, so the DID is empty, status and mode are unknown, and authority and
  // image are absent. Callers must set those last two afterwards.
  entry = CameraEntry{};
  entry.name = name;
  entry.ipaddr = ip;
  entry.port = port;
  entry.user = user;
  entry.pwd = pwd;
}

// A DID or address becomes a folder name; refuse one that could reach outside Documents.
bool namesAFolder(const char* operation, const std::string& id) {
  if (isSafePathComponent(id)) return true;
  orvella::log("%s refused: the camera id cannot name a folder", operation);
  return false;
}

// A DID also fills the sessions' 64-byte fields; a longer one would be cut there.
bool namesADevice(const char* operation, const std::string& did) {
  // Counts bytes, not letters: 63 pass and 64 are refused, because the terminating NUL needs the
  // last place.
  if (did.size() > kMaxDidLength) {
    orvella::log("%s refused: a device ID has at most %zu characters", operation, kMaxDidLength);
    return false;
  }
  return namesAFolder(operation, did);
}

}  // namespace

// Opening reads no cameras into the list; it stays empty until selectP2PAll is called. If Open
// fails, there is no sealer and later additions return false.
CameraListMgt::CameraListMgt() : cameraDB(this) {
  cameraDB.Open(kDatabaseName, kP2PTable, kAddressTable);
}

CameraListMgt::~CameraListMgt() {
  // This object is the row receiver, so the pointer to it is cleared before its members are
  // destroyed.
  cameraDB.setSelectDelegate(nullptr);
  cameraDB.Close();
}

// m_Lock must not be held here: the callbacks take it for each row, and a std::mutex cannot be
// locked again by the thread that holds it. Rows are appended without a check against the list, so
// a repeated call lists the same cameras again.
void CameraListMgt::selectP2PAll(bool p2p) {
  if (p2p) {
    cameraDB.SelectAll();
  } else {
    cameraDB.SelectIpAll();
  }
}

void CameraListMgt::SelectP2PResult(const std::string& name, const std::string& did,
                                    const std::string& user, const std::string& pwd) {
  {
    // Held for the append only. UpdateCamereaImage below takes the same mutex, and reading the
    // image file should not keep other threads waiting.
    std::lock_guard<std::mutex> lock(m_Lock);
    CameraArray.push_back(newP2PEntry(name, did, user, pwd));
  }
  orvella::log("SelectP2PResult name=%s did=%s user=%s", name.c_str(), did.c_str(), user.c_str());
  orvella::ImagePtr image = GetCameraSnapshotImage(did);
  if (image) {
    orvella::log("SelectP2PResult..image!=null");
    UpdateCamereaImage(did, image);
  } else {
    orvella::log("SelectP2PResult...image==null");
  }
}

void CameraListMgt::SelectDDNSResult(const std::string& name, const std::string& ip,
                                     const std::string& port, const std::string& user,
                                     const std::string& pwd) {
  auto entry = std::make_shared<CameraEntry>();
  fillAddressEntry(*entry, name, ip, port, user, pwd);
  // The entry is not listed yet, so the image can be set directly, without the replacement a
  // listed entry needs.
  entry->img = GetCameraSnapshotImage(ip);
  orvella::log(entry->img ? "SelectDDNSResult..image!=null" : "SelectDDNSResult...image==null");
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    CameraArray.push_back(std::move(entry));
  }
  orvella::log("SelectDDNSResult name=%s ip=%s port=%s user=%s", name.c_str(), ip.c_str(),
               port.c_str(), user.c_str());
}

bool CameraListMgt::AddCamera(const std::string& name, const std::string& did,
                              const std::string& user, const std::string& pwd,
                              const orvella::ImagePtr& /*snapshot*/) {
  orvella::log("AddCamera name=%s did=%s user=%s", name.c_str(), did.c_str(), user.c_str());
  if (!namesADevice("AddCamera", did)) return false;
  // One lock spans the duplicate check, the insert and the append; otherwise two threads could
  // both find the DID free and add it twice.
  std::lock_guard<std::mutex> lock(m_Lock);
  if (indexOfDid(did) >= 0) {
    orvella::log("已经存在did=%s", did.c_str());
    return false;
  }
  if (!cameraDB.InsertCamera(name, did, user, pwd)) {
    orvella::log("cameraDB InsertCamera return NO");
    // A failed insert is tried once more. After two failures the method leaves before the append,
    // so the list is unchanged.
    if (!cameraDB.InsertCamera(name, did, user, pwd)) return false;
  }
  CameraArray.push_back(newP2PEntry(name, did, user, pwd));
  return true;
}

bool CameraListMgt::AddIpCamera(const std::string& name, const std::string& ip,
                                const std::string& port, const std::string& user,
                                const std::string& pwd) {
  if (!namesAFolder("AddIpCamera", ip)) return false;
  std::lock_guard<std::mutex> lock(m_Lock);
  if (indexOfIp(ip) >= 0) return false;
  // The second insert runs only if the first one failed, which gives one retry.
  if (!cameraDB.InsertIpCamera(name, ip, port, user, pwd) &&
      !cameraDB.InsertIpCamera(name, ip, port, user, pwd))
    return false;
  auto entry = std::make_shared<CameraEntry>();
  fillAddressEntry(*entry, name, ip, port, user, pwd);
  // Sets what fillAddressEntry left absent, so an address camera added here differs from a loaded
  // one, whose authority has no value.
  entry->authority = false;
  CameraArray.push_back(std::move(entry));
  return true;
}

bool CameraListMgt::EditCamera(const std::string& oldDid, const std::string& name,
                               const std::string& did, const std::string& user,
                               const std::string& pwd) {
  if (!namesADevice("EditCamera", did)) return false;
  std::lock_guard<std::mutex> lock(m_Lock);
  int index = indexOfDid(oldDid);
  if (index < 0) return false;
  // Two rows with one DID: every later update and removal by DID would reach both.
  if (int holder = indexOfDid(did); holder >= 0 && holder != index) {
    orvella::log("已经存在did=%s", did.c_str());
    return false;
  }
  // The new entry starts with unknown status and mode and with authority false, as these belonged
  // to the old DID and login. Only the thumbnail is carried over.
  auto entry = newP2PEntry(name, did, user, pwd);
  entry->img = CameraArray[static_cast<size_t>(index)]->img;
  // The row holds the listed spelling, which may differ in case from the caller's.
  std::string listedDid = CameraArray[static_cast<size_t>(index)]->did;
  // The old DID was copied out beforehand, because this assignment can free the old entry along
  // with its strings.
  CameraArray[static_cast<size_t>(index)] = std::move(entry);
  cameraDB.UpdateCamera(name, did, user, pwd, listedDid);
  return true;
}

bool CameraListMgt::EditIpCamera(const std::string& oldIp, const std::string& name,
                                 const std::string& ip, const std::string& port,
                                 const std::string& user, const std::string& pwd) {
  if (!namesAFolder("EditIpCamera", ip)) return false;
  std::lock_guard<std::mutex> lock(m_Lock);
  int index = indexOfIp(oldIp);
  if (index < 0) return false;
  // Two entries with one address could not be told apart by later updates and removals, which
  // search by address.
  if (int holder = indexOfIp(ip); holder >= 0 && holder != index) {
    orvella::log("EditIpCamera refused: another camera has the address %s", ip.c_str());
    return false;
  }
  std::string listedIp = CameraArray[static_cast<size_t>(index)]->ipaddr;  // the row's spelling
  auto entry = std::make_shared<CameraEntry>();
  // No thumbnail is carried over here, so img is null until UpdateIpCameraImage sets one.
  fillAddressEntry(*entry, name, ip, port, user, pwd);
  entry->authority = false;
  CameraArray[static_cast<size_t>(index)] = std::move(entry);
  cameraDB.UpdateIpCamera(name, ip, port, user, pwd, listedIp);
  return true;
}

bool CameraListMgt::UpdateCameraAuthority(const std::string& did, const std::string& user,
                                          const std::string& pwd) {
  std::lock_guard<std::mutex> lock(m_Lock);
  int index = indexOfDid(did);
  if (index < 0) return false;
  rebuildEntry(index, [&](CameraEntry& entry) {
    // Both texts must match the entry. A mismatch stores false and does not keep an earlier true,
    // and a password that loaded empty because it was locked matches only an empty one.
    entry.authority = equalsIgnoringCase(user, entry.user) && equalsIgnoringCase(pwd, entry.pwd);
  });
  return true;
}

// Changes the entry in memory only; nothing is written to the database. The returned index, or -1
// for an unknown DID, can go stale as soon as another thread removes a camera.
int CameraListMgt::UpdatePPPPStatus(const std::string& did, int status) {
  std::lock_guard<std::mutex> lock(m_Lock);
  int index = indexOfDid(did);
  if (index >= 0) rebuildEntry(index, [&](CameraEntry& entry) { entry.ppppstatus = status; });
  return index;
}

int CameraListMgt::UpdatePPPPMode(const std::string& did, int mode) {
  std::lock_guard<std::mutex> lock(m_Lock);
  int index = indexOfDid(did);
  if (index >= 0) rebuildEntry(index, [&](CameraEntry& entry) { entry.ppppmode = mode; });
  return index;
}

int CameraListMgt::UpdateCamereaImage(const std::string& did, const orvella::ImagePtr& image) {
  // The 0 for a null image means nothing was done, yet it is also the index of the first camera,
  // so it does not prove that an image was set.
  if (!image) return 0;
  std::lock_guard<std::mutex> lock(m_Lock);
  int index = indexOfDid(did);
  if (index < 0) return -1;
  // Tests whether authority holds a value, not whether it is true: an entry with authority false
  // logs "authority!=nil".
  orvella::log(CameraArray[static_cast<size_t>(index)]->authority ? "authority!=nil"
                                                                  : "authority==nil");
  rebuildEntry(index, [&](CameraEntry& entry) { entry.img = image; });
  return index;
}

int CameraListMgt::UpdateIpCameraImage(const std::string& ip, const orvella::ImagePtr& image) {
  if (!image) return 0;
  std::lock_guard<std::mutex> lock(m_Lock);
  int index = indexOfIp(ip);
  if (index >= 0) rebuildEntry(index, [&](CameraEntry& entry) { entry.img = image; });
  return index;
}

bool CameraListMgt::RemoveCamerea(const std::string& did) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // An unknown DID gives -1, which removeEntry turns into false. Search and removal share one
  // lock, so the index cannot shift in between.
  return removeEntry(indexOfDid(did), true);
}

bool CameraListMgt::RemoveIpCamera(const std::string& ip) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return removeEntry(indexOfIp(ip), false);
}

// The method called, not the entry, decides which table the row is deleted from, so it must suit
// the kind of camera at this index.
bool CameraListMgt::RemoveCameraAtIndex(int index) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return removeEntry(index, true);
}

bool CameraListMgt::RemoveIpCameraAtIndex(int index) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return removeEntry(index, false);
}

// The returned pointer is a snapshot: it stays valid and unchanged even if the camera is edited or
// removed afterwards.
CameraEntryPtr CameraListMgt::GetCameraAtIndex(int index) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (index < 0 || static_cast<size_t>(index) >= CameraArray.size()) return nullptr;
  return CameraArray[static_cast<size_t>(index)];
}

// Both kinds of camera live in the same array, so one lookup serves both.
CameraEntryPtr CameraListMgt::GetIpCameraAtIndex(int index) { return GetCameraAtIndex(index); }

int CameraListMgt::GetCount() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return static_cast<int>(CameraArray.size());
}

// True means the DID is free, not that it was found. An empty DID also gives true, because
// indexOfDid does not search for it.
bool CameraListMgt::CheckCamere(const std::string& did) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return indexOfDid(did) < 0;
}

bool CameraListMgt::CheckCameraIp(const std::string& ip) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return indexOfIp(ip) < 0;
}

// An id that cannot name a folder gives null without a file being read. No list state is used, so
// this can run with or without m_Lock held.
orvella::ImagePtr CameraListMgt::GetCameraSnapshotImage(const std::string& id) {
  std::string path = orvella::cameraFilePath(id, kThumbnailName);
  return path.empty() ? nullptr : orvella::Image::fromFile(path);
}

// Returned by value, because cameraDB hands out a reference that would otherwise be read after the
// lock is released.
std::string CameraListMgt::DamagedFileCopy() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return cameraDB.DamagedFileCopy();
}

bool CameraListMgt::PasswordsLocked() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return cameraDB.PasswordsLocked();
}

bool CameraListMgt::NewerDatabase() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return cameraDB.NewerVersion();
}

int CameraListMgt::indexOfDid(const std::string& did) const {
  if (did.empty()) return -1;  // address entries have no DID
  for (size_t i = 0; i < CameraArray.size(); ++i) {
    if (equalsIgnoringCase(CameraArray[i]->did, did)) return static_cast<int>(i);
  }
  return -1;
}

int CameraListMgt::indexOfIp(const std::string& ip) const {
  // P2P entries have an empty address, so without this test an empty text would match the first of
  // them.
  if (ip.empty()) return -1;
  for (size_t i = 0; i < CameraArray.size(); ++i) {
    if (equalsIgnoringCase(CameraArray[i]->ipaddr, ip)) return static_cast<int>(i);
  }
  return -1;
}

// Copies the entry, changes the copy and then swaps the pointer, so a thread holding the earlier
// entry keeps seeing consistent values. The index is not checked here and must already be valid.
template <typename Change>
void CameraListMgt::rebuildEntry(int index, Change change) {
  auto entry = std::make_shared<CameraEntry>(*CameraArray[static_cast<size_t>(index)]);
  change(*entry);
  CameraArray[static_cast<size_t>(index)] = std::move(entry);
}

bool CameraListMgt::removeEntry(int index, bool p2p) {
  if (index < 0 || static_cast<size_t>(index) >= CameraArray.size()) return false;
  // This reference points into the array's entry, so the row is deleted before the erase below. It
  // also supplies the listed spelling of the id, which the DELETE compares with case.
  const CameraEntry& entry = *CameraArray[static_cast<size_t>(index)];
  if (p2p) {
    cameraDB.RemoveCamera(entry.did);
  } else {
    cameraDB.RemoveCameraByIp(entry.ipaddr);
  }
  // Later entries move down by one: after removing index 1 of three, the camera that was at 2 is
  // at 1, and indexes handed out before no longer fit.
  CameraArray.erase(CameraArray.begin() + index);
  return true;
}

#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Image.h"
#include "store/CameraDBUtils.h"
#include "store/CameraEntry.h"
#include "store/DBSelectResultProtocol.h"

// The camera list: P2P cameras or cameras reached by address (whichever table was loaded), kept in
// order in memory and mirrored to the database. DIDs and addresses compare ignoring letter case.
// Entry operations may come from any thread; loading runs once before other threads use the store.
// Entries are never changed once listed: a change replaces the whole entry, so one handed out
// stays as it was.
class CameraListMgt : public DBSelectResultProtocol {
 public:
  CameraListMgt();
  ~CameraListMgt() override;
  CameraListMgt(const CameraListMgt&) = delete;
  CameraListMgt& operator=(const CameraListMgt&) = delete;

  // Loads the P2P table when p2p is true, else the table of cameras reached by address.
  void selectP2PAll(bool p2p);

  void SelectP2PResult(const std::string& name, const std::string& did, const std::string& user,
                       const std::string& pwd) override;
  void SelectDDNSResult(const std::string& name, const std::string& ip, const std::string& port,
                        const std::string& user, const std::string& pwd) override;

  // snapshot is accepted for the callers' sake and not used.
  bool AddCamera(const std::string& name, const std::string& did, const std::string& user,
                 const std::string& pwd, const orvella::ImagePtr& snapshot);
  bool AddIpCamera(const std::string& name, const std::string& ip, const std::string& port,
                   const std::string& user, const std::string& pwd);
  bool EditCamera(const std::string& oldDid, const std::string& name, const std::string& did,
                  const std::string& user, const std::string& pwd);
  bool EditIpCamera(const std::string& oldIp, const std::string& name, const std::string& ip,
                    const std::string& port, const std::string& user, const std::string& pwd);
  bool UpdateCameraAuthority(const std::string& did, const std::string& user,
                             const std::string& pwd);
  // These answer the entry's index, or -1 when no entry has the DID / address.
  int UpdatePPPPStatus(const std::string& did, int status);
  int UpdatePPPPMode(const std::string& did, int mode);
  int UpdateCamereaImage(const std::string& did, const orvella::ImagePtr& image);
  int UpdateIpCameraImage(const std::string& ip, const orvella::ImagePtr& image);
  bool RemoveCamerea(const std::string& did);
  bool RemoveIpCamera(const std::string& ip);
  bool RemoveCameraAtIndex(int index);
  bool RemoveIpCameraAtIndex(int index);
  // The entry at index, or null out of range.
  CameraEntryPtr GetCameraAtIndex(int index);
  CameraEntryPtr GetIpCameraAtIndex(int index);
  int GetCount();
  // True when no entry has this DID / address.
  bool CheckCamere(const std::string& did);
  bool CheckCameraIp(const std::string& ip);
  // Documents/<id>/"snapshot.jpg", or null.
  orvella::ImagePtr GetCameraSnapshotImage(const std::string& id);

  // Where a damaged database file was set aside when this store opened it; empty when none was.
  std::string DamagedFileCopy();
  // True when stored passwords cannot be opened (they load empty and stay as stored) or the key
  // file cannot be used to save new ones.
  bool PasswordsLocked();
  // True when the database file comes from a newer version: listed, never written.
  bool NewerDatabase();

 private:
  int indexOfDid(const std::string& did) const;
  int indexOfIp(const std::string& ip) const;
  // Replaces the entry at index by a copy changed by change.
  template <typename Change>
  void rebuildEntry(int index, Change change);
  bool removeEntry(int index, bool p2p);

  std::vector<CameraEntryPtr> CameraArray;
  CameraDBUtils cameraDB;
  std::mutex m_Lock;
};

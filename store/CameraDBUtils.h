#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/DBSelectResultProtocol.h"
#include "store/PasswordSealer.h"
#include "store/SqliteConnection.h"

// The two camera tables of the database file: P2P cameras (ID, name, did, user, pwd) and cameras
// reached by address (ID, name, ip, port, user, pwd). The pwd column holds sealed passwords;
// plaintext ones left by older files are sealed in both tables when the file is opened. A damaged
// file is set aside with what could still be read copied into a new one; one written by a newer
// version is only read.
class CameraDBUtils {
 public:
  explicit CameraDBUtils(DBSelectResultProtocol* selectDelegate = nullptr);
  ~CameraDBUtils();
  CameraDBUtils(const CameraDBUtils&) = delete;
  CameraDBUtils& operator=(const CameraDBUtils&) = delete;

  // The row receiver is not owned; its owner clears it before it goes away.
  void setSelectDelegate(DBSelectResultProtocol* selectDelegate) {
    this->selectDelegate = selectDelegate;
  }

  bool Open(const std::string& databaseName, const std::string& tblName,
            const std::string& ipTblName);
  bool CreateTable(const std::string& name);
  bool CreateIpTable(const std::string& name);
  bool InsertCamera(const std::string& name, const std::string& did, const std::string& user,
                    const std::string& pwd);
  bool InsertIpCamera(const std::string& name, const std::string& ip, const std::string& port,
                      const std::string& user, const std::string& pwd);
  bool UpdateCamera(const std::string& name, const std::string& did, const std::string& user,
                    const std::string& pwd, const std::string& oldDid);
  bool UpdateIpCamera(const std::string& name, const std::string& ip, const std::string& port,
                      const std::string& user, const std::string& pwd, const std::string& oldIp);
  bool RemoveCamera(const std::string& did);
  bool RemoveCameraByIp(const std::string& ip);
  void SelectAll();
  void SelectIpAll();
  void Close();
  static std::string DatabaseFilePath(const std::string& name);

  // Where Open set the damaged database file aside; empty when it found none.
  const std::string& DamagedFileCopy() const { return m_damagedCopy; }
  // True when stored passwords could not be opened (they load empty and are kept as stored) or
  // the key file cannot be used, so that no password can be saved.
  bool PasswordsLocked() const;
  // True when the file was written by a newer version: it is read, never written.
  bool NewerVersion() const { return m_newerVersion; }

 private:
  // Reads the named columns of every row of table and hands them to onRow with the password (the
  // last column) unsealed.
  void selectRows(const std::string& table, const std::vector<std::string>& names,
                  const std::function<void(const std::vector<std::string>&)>& onRow);
  bool holdsSealedPasswords(const std::string& table) const;
  void sealPlaintextRows(const std::string& table);
  bool updateRow(const std::string& table, const std::vector<std::string>& columns,
                 std::vector<std::string> values, const std::string& pwd,
                 const std::string& idColumn, const std::string& oldId, const std::string& newId);
  // The stored text for pwd; empty when it cannot be sealed (no key, or the store is closed).
  std::string sealedPassword(const std::string& pwd);
  static std::string lockKey(const std::string& table, const std::string& id);

  orvella::SqliteConnection m_database;
  std::unique_ptr<orvella::PasswordSealer> m_sealer;
  std::string DatabaseName;
  std::string TableName;
  std::string IpTableName;
  DBSelectResultProtocol* selectDelegate;
  std::string m_damagedCopy;
  bool m_newerVersion = false;
  // lockKey of every row whose stored password could not be opened.
  std::set<std::string> m_lockedPasswords;
};

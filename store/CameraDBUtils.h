#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/DBSelectResultProtocol.h"
#include "store/PasswordSealer.h"
#include "store/SqliteConnection.h"

// The two camera tables of the database file: P2P cameras (ID, name, did, user, pwd) and cameras
// reached by address (ID, name, ip, port, user, pwd). The pwd column holds sealed passwords;
// plaintext ones left by older files are read and sealed in place while the table is loaded.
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

 private:
  // Reads every row of table, hands columns 1..count-1 to onRow with the password (the last
  // column) unsealed, then seals the plaintext passwords found.
  void selectRows(const std::string& table, int columnCount,
                  const std::function<void(const std::vector<std::string>&)>& onRow);
  void sealPlaintextRows(const std::string& table, const std::vector<long long>& ids,
                         const std::vector<std::string>& passwords);

  orvella::SqliteConnection m_database;
  std::unique_ptr<orvella::PasswordSealer> m_sealer;
  std::string DatabaseName;
  std::string TableName;
  std::string IpTableName;
  DBSelectResultProtocol* selectDelegate;
};

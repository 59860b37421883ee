#include "store/CameraDBUtils.h"

#include <sodium.h>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "store/CameraFolder.h"
#include "store/SqliteStatement.h"

using orvella::SqliteStatement;

CameraDBUtils::CameraDBUtils(DBSelectResultProtocol* selectDelegate)
    : selectDelegate(selectDelegate) {}

CameraDBUtils::~CameraDBUtils() { Close(); }

bool CameraDBUtils::Open(const std::string& databaseName, const std::string& tblName,
                         const std::string& ipTblName) {
  // Names go into statement texts and the file path, so they must be plain.
  if (!orvella::isSafePathComponent(databaseName) || !orvella::isPlainIdentifier(tblName) ||
      !orvella::isPlainIdentifier(ipTblName))
    return false;
  DatabaseName = databaseName;
  TableName = tblName;
  IpTableName = ipTblName;
  std::string path = DatabaseFilePath(databaseName);
  if (!m_database.open(path)) return false;
  m_sealer = std::make_unique<orvella::PasswordSealer>(path + ".key");
  if (!CreateTable(tblName) || !CreateIpTable(ipTblName)) {
    Close();
    return false;
  }
  return true;
}

bool CameraDBUtils::CreateTable(const std::string& name) {
  if (!orvella::isPlainIdentifier(name)) return false;
  return m_database.run(
      "CREATE TABLE IF NOT EXISTS " + name +
          "(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, did text, user text, pwd text)",
      {});
}

bool CameraDBUtils::CreateIpTable(const std::string& name) {
  if (!orvella::isPlainIdentifier(name)) return false;
  return m_database.run(
      "CREATE TABLE IF NOT EXISTS " + name +
          "(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, ip text,port text, user text, "
          "pwd text)",
      {});
}

bool CameraDBUtils::InsertCamera(const std::string& name, const std::string& did,
                                 const std::string& user, const std::string& pwd) {
  if (!m_sealer) return false;
  std::string sealed = m_sealer->seal(pwd);
  return !sealed.empty() &&
         m_database.run("INSERT INTO " + TableName + "(name,did,user,pwd) VALUES(?,?,?,?)",
                        {name, did, user, sealed});
}

bool CameraDBUtils::InsertIpCamera(const std::string& name, const std::string& ip,
                                   const std::string& port, const std::string& user,
                                   const std::string& pwd) {
  SqliteStatement statement(
      m_database, "INSERT INTO " + IpTableName + "(name,ip,port,user,pwd) VALUES(?,?,?,?,?)");
  if (!statement.isPrepared()) {
    orvella::log("prepare insert sql ipcamera is failed");
    return false;
  }
  orvella::log("prepare insert sql ipcamera is  success!");
  std::string sealed = m_sealer ? m_sealer->seal(pwd) : std::string();
  return !sealed.empty() && statement.bindTexts(name, ip, port, user, sealed) &&
         statement.runToDone();
}

bool CameraDBUtils::UpdateCamera(const std::string& name, const std::string& did,
                                 const std::string& user, const std::string& pwd,
                                 const std::string& oldDid) {
  if (!m_sealer) return false;
  std::string sealed = m_sealer->seal(pwd);
  return !sealed.empty() &&
         m_database.run("UPDATE " + TableName + " SET name=? , did=? , user=? , pwd=?  WHERE did=?",
                        {name, did, user, sealed, oldDid});
}

bool CameraDBUtils::UpdateIpCamera(const std::string& name, const std::string& ip,
                                   const std::string& port, const std::string& user,
                                   const std::string& pwd, const std::string& oldIp) {
  if (!m_sealer) return false;
  std::string sealed = m_sealer->seal(pwd);
  return !sealed.empty() &&
         m_database.run(
             "UPDATE " + IpTableName + " SET name=? , ip=? , port=?, user=? , pwd=?  WHERE ip=?",
             {name, ip, port, user, sealed, oldIp});
}

bool CameraDBUtils::RemoveCamera(const std::string& did) {
  return m_database.run("DELETE FROM " + TableName + " WHERE did=?", {did});
}

bool CameraDBUtils::RemoveCameraByIp(const std::string& ip) {
  return m_database.run("DELETE FROM " + IpTableName + " WHERE ip=?", {ip});
}

void CameraDBUtils::SelectAll() {
  if (!selectDelegate) return;
  selectRows(TableName, 5, [this](const std::vector<std::string>& c) {
    selectDelegate->SelectP2PResult(c[1], c[2], c[3], c[4]);
  });
}

void CameraDBUtils::SelectIpAll() {
  if (!selectDelegate) return;
  selectRows(IpTableName, 6, [this](const std::vector<std::string>& c) {
    selectDelegate->SelectDDNSResult(c[1], c[2], c[3], c[4], c[5]);
  });
}

void CameraDBUtils::Close() {
  m_database.close();
  m_sealer.reset();
}

std::string CameraDBUtils::DatabaseFilePath(const std::string& name) {
  return orvella::documentsPath() + "/" + name;
}

void CameraDBUtils::selectRows(const std::string& table, int columnCount,
                               const std::function<void(const std::vector<std::string>&)>& onRow) {
  if (!m_sealer) return;
  std::vector<long long> plaintextIds;
  std::vector<std::string> plaintextPasswords;
  {
    SqliteStatement statement(m_database, "SELECT * from " + table);
    std::vector<std::string> columns(static_cast<size_t>(columnCount));
    while (statement.nextRow()) {
      for (int i = 1; i < columnCount; ++i)
        columns[static_cast<size_t>(i)] = statement.columnText(i);
      std::string& pwd = columns.back();
      std::string stored = std::move(pwd);
      auto form = m_sealer->unseal(stored, pwd);
      if (form == orvella::PasswordSealer::Stored::Plaintext) {
        plaintextIds.push_back(statement.columnInt64(0));
        plaintextPasswords.push_back(pwd);
      } else if (form == orvella::PasswordSealer::Stored::Unreadable) {
        orvella::log("camera row %lld: stored password cannot be read",
                     static_cast<long long>(statement.columnInt64(0)));
      }
      onRow(columns);
    }
  }
  if (!plaintextIds.empty()) sealPlaintextRows(table, plaintextIds, plaintextPasswords);
  for (std::string& password : plaintextPasswords) sodium_memzero(password.data(), password.size());
}

void CameraDBUtils::sealPlaintextRows(const std::string& table, const std::vector<long long>& ids,
                                      const std::vector<std::string>& passwords) {
  m_database.execute("BEGIN");
  bool ok = true;
  for (size_t i = 0; i < ids.size() && ok; ++i) {
    std::string sealed = m_sealer->seal(passwords[i]);
    SqliteStatement statement(m_database, "UPDATE " + table + " SET pwd=? WHERE ID=?");
    ok = !sealed.empty() && statement.bindText(1, sealed) && statement.bindInt64(2, ids[i]) &&
         statement.runToDone();
  }
  if (ok && m_database.execute("COMMIT")) {
    orvella::log("sealed %zu plaintext camera passwords", ids.size());
  } else {
    m_database.execute("ROLLBACK");
    orvella::log("sealing plaintext camera passwords failed");
  }
}

/*
 * Stores two kinds of camera records in an SQLite file, with each password sealed on the way in
 * and unsealed on the way out. Open has to succeed first: it fixes the table names, opens the
 * connection and creates the sealer that reads and writes depend on. Writes get their password
 * text from sealedPassword, where an empty result means the write is refused, while reads go
 * through selectRows to the delegate. The two directions share m_lockedPasswords: a read marks
 * rows whose password would not open, and a later update consults the marks. No lock is taken
 * here, so callers sharing an object between threads must serialise their calls.
 */
#include "store/CameraDBUtils.h"

#include <sodium.h>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "store/CameraFolder.h"
#include "store/DatabaseRescue.h"
#include "store/DatabaseSchema.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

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
  // The names are set before the file is touched and stay set if a later step fails. Inserts,
  // updates, removals and selects build their statement texts from them.
  DatabaseName = databaseName;
  TableName = tblName;
  IpTableName = ipTblName;
  std::string path = DatabaseFilePath(databaseName);
  // The damage check has to come before the connection is opened, because it can put a new file at
  // this path.
  if (!orvella::setAsideIfDamaged(path, m_damagedCopy) ||
      !orvella::openStoreDatabase(m_database, path, m_newerVersion))
    return false;
  // The folder of the database and its key is the application's own.
  orvella::makePrivate(orvella::documentsPath());
  // Creating tables is a write, so it is skipped for a newer version's file. On failure Close
  // leaves no sealer behind, and later inserts and selects then do nothing.
  if (!m_newerVersion && (!CreateTable(tblName) || !CreateIpTable(ipTblName))) {
    Close();
    return false;
  }
  // The second argument tells the sealer whether sealed text already exists in either table. The
  // question is put to the tables themselves, so it comes after their creation.
  m_sealer = std::make_unique<orvella::PasswordSealer>(
      path + ".key", holdsSealedPasswords(tblName) || holdsSealedPasswords(ipTblName));
  // Leaves after the sealer exists, so rows can be read, but before the version mark and the
  // sealing of old rows, which would both write.
  if (m_newerVersion) return true;
  orvella::markSchemaVersion(m_database);
  // Both tables at once: a password must not wait in the clear for its list to be shown.
  sealPlaintextRows(tblName);
  sealPlaintextRows(ipTblName);
  return true;
}

// A table name cannot be bound as a parameter and is pasted into the statement, hence the check
// here as well as in Open. An existing table counts as success and keeps the columns it has.
bool CameraDBUtils::CreateTable(const std::string& name) {
  if (!orvella::isPlainIdentifier(name)) return false;
  return SqliteStatement(m_database,
                         "CREATE TABLE IF NOT EXISTS " + name +
                             "(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, did text, user "
                             "text, pwd text)")
      .run();
}

bool CameraDBUtils::CreateIpTable(const std::string& name) {
  if (!orvella::isPlainIdentifier(name)) return false;
  return SqliteStatement(m_database,
                         "CREATE TABLE IF NOT EXISTS " + name +
                             "(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, ip text,port text, "
                             "user text, pwd text)")
      .run();
}

bool CameraDBUtils::InsertCamera(const std::string& name, const std::string& did,
                                 const std::string& user, const std::string& pwd) {
  SqliteStatement insert(m_database,
                         "INSERT INTO " + TableName + "(name,did,user,pwd) VALUES(?,?,?,?)");
  const std::string sealed = sealedPassword(pwd);
  // An empty sealed text stops the insert, so a row is not stored with a password that failed to
  // seal.
  return !sealed.empty() && insert.run(name, did, user, sealed);
}

bool CameraDBUtils::InsertIpCamera(const std::string& name, const std::string& ip,
                                   const std::string& port, const std::string& user,
                                   const std::string& pwd) {
  SqliteStatement insert(
      m_database, "INSERT INTO " + IpTableName + "(name,ip,port,user,pwd) VALUES(?,?,?,?,?)");
  // Tells only whether the statement was prepared; whether the row was stored shows in the return
  // value.
  orvella::log(insert.isPrepared() ? "prepare insert sql ipcamera is  success!"
                                   : "prepare insert sql ipcamera is failed");
  const std::string sealed = sealedPassword(pwd);
  return !sealed.empty() && insert.run(name, ip, port, user, sealed);
}

// oldDid finds the row and did is its new value. did is passed a second time as newId so that a
// locked-password mark can follow the row to its new DID.
bool CameraDBUtils::UpdateCamera(const std::string& name, const std::string& did,
                                 const std::string& user, const std::string& pwd,
                                 const std::string& oldDid) {
  return updateRow(TableName, {"name", "did", "user"}, {name, did, user}, pwd, "did", oldDid, did);
}

bool CameraDBUtils::UpdateIpCamera(const std::string& name, const std::string& ip,
                                   const std::string& port, const std::string& user,
                                   const std::string& pwd, const std::string& oldIp) {
  return updateRow(IpTableName, {"name", "ip", "port", "user"}, {name, ip, port, user}, pwd, "ip",
                   oldIp, ip);
}

bool CameraDBUtils::RemoveCamera(const std::string& did) {
  // The mark goes with the row. Left behind, it would apply to a camera added later under the same
  // DID, and an edit with an empty password would then keep that camera's old one.
  m_lockedPasswords.erase(lockKey(TableName, did));
  return SqliteStatement(m_database, "DELETE FROM " + TableName + " WHERE did=?").run(did);
}

bool CameraDBUtils::RemoveCameraByIp(const std::string& ip) {
  m_lockedPasswords.erase(lockKey(IpTableName, ip));
  return SqliteStatement(m_database, "DELETE FROM " + IpTableName + " WHERE ip=?").run(ip);
}

void CameraDBUtils::SelectAll() {
  if (!selectDelegate) return;
  // The order of the names matters to selectRows: the password must be last, and the DID or
  // address must be at position 1, where the lock key is taken from.
  selectRows(TableName, {"name", "did", "user", "pwd"}, [this](const std::vector<std::string>& c) {
    selectDelegate->SelectP2PResult(c[0], c[1], c[2], c[3]);
  });
}

void CameraDBUtils::SelectIpAll() {
  if (!selectDelegate) return;
  selectRows(IpTableName, {"name", "ip", "port", "user", "pwd"},
             [this](const std::vector<std::string>& c) {
               selectDelegate->SelectDDNSResult(c[0], c[1], c[2], c[3], c[4]);
             });
}

// Also runs from the destructor and after a failed Open, so it can be called twice in a row. The
// table names and the locked-password marks survive it.
void CameraDBUtils::Close() {
  m_database.close();
  m_sealer.reset();
}

std::string CameraDBUtils::DatabaseFilePath(const std::string& name) {
  return orvella::documentsPath() + "/" + name;
}

// Marks are made only while rows are read, so before the first select the answer rests on the
// state of the key alone.
bool CameraDBUtils::PasswordsLocked() const {
  return !m_lockedPasswords.empty() ||
         (m_sealer && (m_sealer->isKeyDamaged() || m_sealer->isKeyLost()));
}

void CameraDBUtils::selectRows(const std::string& table, const std::vector<std::string>& names,
                               const std::function<void(const std::vector<std::string>&)>& onRow) {
  if (!m_sealer) return;
  // By name, never by position: a table of another version may hold its columns in another
  // order, and a password read as the user would be written back over the sealed one.
  std::string sql = "SELECT ";
  for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + names[i];
  SqliteStatement statement(m_database, sql + " FROM " + table);
  // One buffer serves all rows, so onRow must copy whatever it wants to keep.
  std::vector<std::string> columns(names.size());
  size_t locked = 0;
  while (statement.nextRow()) {
    for (size_t i = 0; i < names.size(); ++i)
      columns[i] = statement.columnText(static_cast<int>(i));
    std::string& pwd = columns.back();
    // Moved out so that unseal reads from one string and writes the result into another, the last
    // column.
    std::string stored = std::move(pwd);
    if (m_sealer->unseal(stored, pwd) == orvella::PasswordSealer::Stored::Unreadable) {
      // Column 1 is the DID or the address.
      m_lockedPasswords.insert(lockKey(table, columns[1]));
      ++locked;
    }
    // A row with an unreadable password is still handed on, so its camera stays in the list.
    onRow(columns);
  }
  if (locked > 0)
    orvella::log(
        "%zu stored camera passwords cannot be opened with the key %s.key: they load "
        "empty and are kept as stored",
        locked, DatabaseFilePath(DatabaseName).c_str());
}

// Open calls this while building m_sealer, so the test has to work on the text alone, without a
// key. It stops at the first hit.
bool CameraDBUtils::holdsSealedPasswords(const std::string& table) const {
  SqliteStatement statement(m_database, "SELECT pwd FROM " + table);
  while (statement.nextRow()) {
    if (orvella::PasswordSealer::holdsSealedPassword(statement.columnText(0))) return true;
  }
  return false;
}

void CameraDBUtils::sealPlaintextRows(const std::string& table) {
  // Without the key they stay plaintext: a text to type again would lose them.
  if (m_sealer->isKeyLost()) return;
  std::vector<std::pair<int64_t, std::string>> rows;
  {
    // Rows are collected first and the statement ends with this block, because updating a table
    // while a SELECT still steps through it leaves open which rows the SELECT will return.
    SqliteStatement statement(m_database, "SELECT ID, pwd FROM " + table);
    while (statement.nextRow()) {
      std::string pwd = statement.columnText(1);
      // Sealed rows are passed over, so a second run finds nothing to do and starts no
      // transaction.
      if (!orvella::PasswordSealer::isSealed(pwd)) rows.emplace_back(statement.columnInt64(0), pwd);
    }
  }
  if (rows.empty()) return;
  orvella::SqliteTransaction transaction(m_database);
  bool ok = true;
  // The first failure ends the loop and the commit is skipped: if the third of five rows fails,
  // the last two are not tried.
  for (size_t i = 0; i < rows.size() && ok; ++i) {
    const std::string sealed = m_sealer->seal(rows[i].second);
    SqliteStatement update(m_database, "UPDATE " + table + " SET pwd=? WHERE ID=?");
    ok = !sealed.empty() && update.run(sealed, rows[i].first);
  }
  if (ok && transaction.commit())
    orvella::log("sealed %zu plaintext camera passwords", rows.size());
  else
    orvella::log("sealing plaintext camera passwords failed");
  // Overwrites the collected plaintext whether or not the commit worked. Unlike a plain memset,
  // sodium_memzero is not optimised away.
  for (auto& row : rows) sodium_memzero(row.second.data(), row.second.size());
}

// A password that could not be opened loads empty; an edit that leaves it empty keeps the stored
// text, which the right key may open again.
bool CameraDBUtils::updateRow(const std::string& table, const std::vector<std::string>& columns,
                              std::vector<std::string> values, const std::string& pwd,
                              const std::string& idColumn, const std::string& oldId,
                              const std::string& newId) {
  // Looks under the old id, the one the row was read with. A password that is not empty replaces
  // the stored text even on a locked row.
  const bool keepStored = pwd.empty() && m_lockedPasswords.count(lockKey(table, oldId)) > 0;
  std::string sql = "UPDATE " + table + " SET ";
  // For a P2P camera with a new password the text becomes "UPDATE T SET name=? , did=? , user=? ,
  // pwd=?  WHERE did=?". The values must be appended in the same order: columns, password, old id.
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? " , " : "") + columns[i] + "=?";
  if (!keepStored) {
    std::string sealed = sealedPassword(pwd);
    if (sealed.empty()) return false;
    sql += " , pwd=?";
    values.push_back(std::move(sealed));
  }
  sql += "  WHERE " + idColumn + "=?";
  values.push_back(oldId);
  if (!SqliteStatement(m_database, sql).run(values)) return false;
  // Marks change only after the row did. Erasing before inserting matters when both ids are equal,
  // since the other order would drop a mark that must stay.
  m_lockedPasswords.erase(lockKey(table, oldId));
  if (keepStored) m_lockedPasswords.insert(lockKey(table, newId));
  return true;
}

std::string CameraDBUtils::sealedPassword(const std::string& pwd) {
  // A newer version's file is not written; nothing is sealed for it (nor a key made).
  return m_sealer && !m_newerVersion ? m_sealer->seal(pwd) : std::string();
}

// The table prefix keeps a DID and an equal address apart, and folding lets spellings that differ
// in case share a mark: table T with id AbC-1 gives "T:abc-1".
std::string CameraDBUtils::lockKey(const std::string& table, const std::string& id) {
  return table + ":" + orvella::foldCase(id);
}

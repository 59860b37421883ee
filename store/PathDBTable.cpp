/*
 * Keeps rows of camera, day and file name in one SQLite table whose file column is named by the
 * derived class. Open has to succeed first: it fixes the table name that the inserts, deletes and
 * SelectAll put into their SQL. Rows read go one by one to the select delegate.
 */
#include "store/PathDBTable.h"

#include "store/CameraDBUtils.h"
#include "store/CameraFolder.h"
#include "store/DatabaseRescue.h"
#include "store/DatabaseSchema.h"
#include "store/SqliteStatement.h"

namespace orvella {

PathDBTable::~PathDBTable() { Close(); }

bool PathDBTable::Open(const std::string& databaseName, const std::string& tblName) {
  // SQL cannot bind a table name as a parameter, so it is joined into the statement text and must
  // be a plain identifier. Values are bound with ? instead.
  if (!isSafePathComponent(databaseName) || !isPlainIdentifier(tblName)) return false;
  DatabaseName = databaseName;
  TableName = tblName;
  const std::string path = DatabaseFilePath(databaseName);
  std::string aside;
  bool newer = false;
  // The rescue runs before the connection opens because it may move the file away and build a new
  // one at the same path.
  if (!setAsideIfDamaged(path, aside) || !openStoreDatabase(m_database, path, newer)) return false;
  // A newer file is open read-only, so creating the table or marking the version would fail. Open
  // still succeeds, for listing.
  if (newer) return true;
  if (!CreateTable(tblName)) {
    Close();
    return false;
  }
  markSchemaVersion(m_database);
  return true;
}

bool PathDBTable::CreateTable(const std::string& name) {
  if (!isPlainIdentifier(name)) return false;
  return SqliteStatement(m_database, "CREATE TABLE IF NOT EXISTS " + name +
                                         "(ID INTEGER PRIMARY KEY AUTOINCREMENT, did text, "
                                         "pictime text, " +
                                         m_fileColumn + " text)")
      .run();
}

bool PathDBTable::InsertPath(const std::string& did, const std::string& date,
                             const std::string& path) {
  SqliteStatement insert(
      m_database, "INSERT INTO " + TableName + "(did,pictime," + m_fileColumn + ") VALUES(?,?,?)");
  return insert.run(did, date, path);
}

bool PathDBTable::RemovePath(const std::string& path) {
  return SqliteStatement(m_database, "DELETE FROM " + TableName + " WHERE " + m_fileColumn + "=?")
      .run(path);
}

bool PathDBTable::RemovePathByID(const std::string& did) {
  return SqliteStatement(m_database, "DELETE FROM " + TableName + " WHERE did=?").run(did);
}

void PathDBTable::SelectAll() {
  if (!selectDelegate) return;
  // By name: a table of another version may hold its columns in another order.
  SqliteStatement statement(m_database,
                            "SELECT did, pictime, " + m_fileColumn + " FROM " + TableName);
  while (statement.nextRow()) {
    selectDelegate->PathSelectResult(statement.columnText(0), statement.columnText(1),
                                     statement.columnText(2));
  }
}

void PathDBTable::Close() { m_database.close(); }

std::string PathDBTable::DatabaseFilePath(const std::string& name) {
  return CameraDBUtils::DatabaseFilePath(name);
}

}  // namespace orvella

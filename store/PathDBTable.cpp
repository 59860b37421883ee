#include "store/PathDBTable.h"

#include "store/CameraDBUtils.h"
#include "store/CameraFolder.h"
#include "store/DatabaseRescue.h"
#include "store/SqliteStatement.h"

namespace orvella {

PathDBTable::~PathDBTable() { Close(); }

bool PathDBTable::Open(const std::string& databaseName, const std::string& tblName) {
  if (!isSafePathComponent(databaseName) || !isPlainIdentifier(tblName)) return false;
  DatabaseName = databaseName;
  TableName = tblName;
  const std::string path = DatabaseFilePath(databaseName);
  std::string aside;
  if (!setAsideIfDamaged(path, aside) || !m_database.open(path)) return false;
  if (!CreateTable(tblName)) {
    Close();
    return false;
  }
  return true;
}

bool PathDBTable::CreateTable(const std::string& name) {
  if (!isPlainIdentifier(name)) return false;
  return m_database.run("CREATE TABLE IF NOT EXISTS " + name +
                            "(ID INTEGER PRIMARY KEY AUTOINCREMENT, did text, pictime text, " +
                            m_fileColumn + " text)",
                        {});
}

bool PathDBTable::InsertPath(const std::string& did, const std::string& date,
                             const std::string& path) {
  return m_database.run(
      "INSERT INTO " + TableName + "(did,pictime," + m_fileColumn + ") VALUES(?,?,?)",
      {did, date, path});
}

bool PathDBTable::RemovePath(const std::string& path) {
  return m_database.run("DELETE FROM " + TableName + " WHERE " + m_fileColumn + "=?", {path});
}

bool PathDBTable::RemovePathByID(const std::string& did) {
  return m_database.run("DELETE FROM " + TableName + " WHERE did=?", {did});
}

void PathDBTable::SelectAll() {
  if (!selectDelegate) return;
  SqliteStatement statement(m_database, "SELECT * from " + TableName);
  while (statement.nextRow()) {
    selectDelegate->PathSelectResult(statement.columnText(1), statement.columnText(2),
                                     statement.columnText(3));
  }
}

void PathDBTable::Close() { m_database.close(); }

std::string PathDBTable::DatabaseFilePath(const std::string& name) {
  return CameraDBUtils::DatabaseFilePath(name);
}

}  // namespace orvella

#pragma once

#include <string>

#include "store/PathSelectResultProtocol.h"
#include "store/SqliteConnection.h"

namespace orvella {

// A table of files by camera and day (ID, did, pictime, <file column>) in the database file; the
// snapshot and recording tables differ only in the name of their file column.
class PathDBTable {
 public:
  PathDBTable(const PathDBTable&) = delete;
  PathDBTable& operator=(const PathDBTable&) = delete;
  virtual ~PathDBTable();

  // The row receiver is not owned; its owner clears it before it goes away.
  void setSelectDelegate(PathSelectResultProtocol* selectDelegate) {
    this->selectDelegate = selectDelegate;
  }

  bool Open(const std::string& databaseName, const std::string& tblName);
  bool CreateTable(const std::string& name);
  bool InsertPath(const std::string& did, const std::string& date, const std::string& path);
  // Deletes every row with this file name, whatever the camera.
  bool RemovePath(const std::string& path);
  bool RemovePathByID(const std::string& did);
  void SelectAll();
  void Close();
  static std::string DatabaseFilePath(const std::string& name);

 protected:
  explicit PathDBTable(const char* fileColumn) : m_fileColumn(fileColumn) {}

 private:
  const std::string m_fileColumn;
  SqliteConnection m_database;
  std::string DatabaseName;
  std::string TableName;
  PathSelectResultProtocol* selectDelegate = nullptr;
};

}  // namespace orvella

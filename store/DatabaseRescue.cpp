#include "store/DatabaseRescue.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "store/SqliteConnection.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

namespace orvella {
namespace {

enum class Health { Sound, Damaged, Unknown };

using Rows = std::map<int64_t, std::vector<std::string>>;

Health checkHealth(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? Health::Sound : Health::Unknown;
  if (!S_ISREG(st.st_mode)) return Health::Unknown;
  if (st.st_size == 0) return Health::Sound;  // what SQLite itself makes of a new file
  SqliteConnection db;
  if (!db.open(path, SqliteConnection::Mode::Existing)) return Health::Unknown;
  SqliteStatement check(db, "PRAGMA quick_check");
  if (check.nextRow()) return check.columnText(0) == "ok" ? Health::Sound : Health::Damaged;
  const int error = db.lastError();
  return error == SQLITE_CORRUPT || error == SQLITE_NOTADB ? Health::Damaged : Health::Unknown;
}

std::vector<std::string> tableNames(const SqliteConnection& db) {
  std::vector<std::string> names;
  SqliteStatement statement(db, "SELECT name FROM sqlite_master WHERE type='table'");
  while (statement.nextRow()) {
    std::string name = statement.columnText(0);
    if (isPlainIdentifier(name) && name.rfind("sqlite_", 0) != 0) names.push_back(name);
  }
  return names;
}

// The columns of a table of ours (an ID, then texts), or none for any other table.
std::vector<std::string> columnNames(const SqliteConnection& db, const std::string& table) {
  std::vector<std::string> names;
  SqliteStatement statement(db, "PRAGMA table_info(" + table + ")");
  while (statement.nextRow()) {
    names.push_back(statement.columnText(1));
    if (!isPlainIdentifier(names.back())) return {};
  }
  if (names.size() < 2 || names[0] != "ID") return {};
  return names;
}

// Reads rows in ID order until the first one that cannot be read, was read already or breaks the
// order (a damaged page can yield a made-up row), so that reading from both ends gets around one
// damaged stretch. IDs of ours start at 1.
void readRows(const SqliteConnection& db, const std::string& table, bool ascending, size_t columns,
              Rows& rows) {
  SqliteStatement statement(
      db, "SELECT * FROM " + table + " ORDER BY ID " + (ascending ? "ASC" : "DESC"));
  int64_t last = ascending ? 0 : INT64_MAX;
  while (statement.nextRow()) {
    const int64_t id = statement.columnInt64(0);
    if (ascending ? id <= last : (id >= last || id <= 0)) return;
    last = id;
    std::vector<std::string> values;
    for (size_t i = 1; i < columns; ++i)
      values.push_back(statement.columnText(static_cast<int>(i)));
    if (!rows.emplace(id, std::move(values)).second) return;
  }
}

size_t copyTable(const SqliteConnection& from, SqliteConnection& to, const std::string& table) {
  const std::vector<std::string> columns = columnNames(from, table);
  if (columns.empty()) return 0;
  std::string create = "CREATE TABLE " + table + "(ID INTEGER PRIMARY KEY AUTOINCREMENT";
  std::string insert = "INSERT INTO " + table + " VALUES(?";
  for (size_t i = 1; i < columns.size(); ++i) {
    create += ", " + columns[i] + " text";
    insert += ",?";
  }
  if (!SqliteStatement(to, create + ")").run()) return 0;
  Rows rows;
  readRows(from, table, true, columns.size(), rows);
  readRows(from, table, false, columns.size(), rows);
  size_t copied = 0;
  for (const auto& [id, values] : rows) {
    SqliteStatement statement(to, insert + ")");
    if (statement.run(id, values)) ++copied;
  }
  return copied;
}

// SQLite trusts the page count in a file's header over the file's size, so a cut file reads as
// wholly malformed; a private copy without that count reads up to the cut.
std::string readableCopy(const std::string& damaged) {
  constexpr size_t kPageCountOffset = 28;
  std::string bytes;
  if (!readFile(damaged, bytes)) return {};
  if (bytes.size() >= kPageCountOffset + 4) bytes.replace(kPageCountOffset, 4, 4, '\0');
  const std::string copy = damaged + ".reading";
  return writeFileAtomically(copy, bytes) ? copy : std::string();
}

size_t copyReadableRows(const std::string& from, const std::string& to) {
  const std::string copy = readableCopy(from);
  if (copy.empty()) return 0;
  size_t copied = 0;
  {
    SqliteConnection damaged, fresh;
    if (damaged.open(copy, SqliteConnection::Mode::ReadOnly) && fresh.open(to)) {
      SqliteTransaction transaction(fresh);
      for (const std::string& table : tableNames(damaged))
        copied += copyTable(damaged, fresh, table);
      transaction.commit();
    }
  }
  unlink(copy.c_str());
  return copied;
}

}  // namespace

bool setAsideIfDamaged(const std::string& path, std::string& aside) {
  aside.clear();
  if (checkHealth(path) != Health::Damaged) return true;
  aside = setFileAside(path);
  if (aside.empty()) {
    log("database %s is damaged and could not be set aside: nothing is written to it",
        path.c_str());
    return false;
  }
  size_t copied = copyReadableRows(aside, path);
  log("database %s is damaged: set aside as %s; %zu rows that could still be read were copied "
      "into a new one",
      path.c_str(), aside.c_str(), copied);
  return true;
}

}  // namespace orvella

/*
 * Opens a store's database according to the schema number in its user_version, and stamps that
 * number on a file that has none.
 */
#include "store/DatabaseSchema.h"

#include <cstdint>

#include "platform/foundation/Log.h"
#include "store/SqliteStatement.h"

namespace orvella {
namespace {

int64_t schemaVersion(const SqliteConnection& db) {
  // SQLite reports 0 for a file never marked, so 0 means no version yet and such a file opens for
  // writing.
  SqliteStatement version(db, "PRAGMA user_version");
  return version.nextRow() ? version.columnInt64(0) : 0;
}

}  // namespace

bool openStoreDatabase(SqliteConnection& db, const std::string& path, bool& newer) {
  newer = false;
  if (!db.open(path)) return false;
  const int64_t version = schemaVersion(db);
  if (version <= kSchemaVersion) return true;
  newer = true;
  log("%s was written by a newer version (schema %lld, this one writes %d): it is read only",
      path.c_str(), static_cast<long long>(version), kSchemaVersion);
  return db.open(path, SqliteConnection::Mode::ReadOnly);
}

void markSchemaVersion(SqliteConnection& db) {
  if (schemaVersion(db) == 0) db.execute("PRAGMA user_version=" + std::to_string(kSchemaVersion));
}

}  // namespace orvella

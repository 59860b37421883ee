#pragma once

#include <string>

#include "store/SqliteConnection.h"

namespace orvella {

// The schema this program writes, kept in the file's user_version. A file marked with a newer one
// comes from a later version of the application: it is read as far as it can be and never
// written, so that version finds it as it left it.
inline constexpr int kSchemaVersion = 1;

// Opens the database file at path for a store: for reading and writing, or for reading only when
// its schema is newer (newer tells which). False when it cannot be opened.
bool openStoreDatabase(SqliteConnection& db, const std::string& path, bool& newer);

// Marks a file that carries no schema version yet (new, or written before versions were kept)
// with kSchemaVersion, once its tables exist.
void markSchemaVersion(SqliteConnection& db);

}  // namespace orvella

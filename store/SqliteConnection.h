#pragma once

#include <string>

struct sqlite3;

namespace orvella {

// One connection to a database file; closed when it goes away. The file is created 0600.
class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  enum class Mode {
    CreatePrivate,  // made 0600 when missing
    Existing,       // read and written, never made
    ReadOnly,       // never written
  };
  bool open(const std::string& path, Mode mode = Mode::CreatePrivate);
  void close();
  bool isOpen() const { return m_db != nullptr; }
  sqlite3* handle() const { return m_db; }
  // The primary result code of the last call that failed on this connection (SQLITE_CORRUPT...).
  int lastError() const;

  // Runs statements without values (pragmas and transaction control; SqliteStatement binds
  // values); true when they finished.
  bool execute(const std::string& sql);

 private:
  sqlite3* m_db = nullptr;
};

// True for a name that may stand as a table name in a statement: letters, digits and "_", not
// starting with a digit. Values never go into statement texts; only these constant names do.
bool isPlainIdentifier(const std::string& name);

}  // namespace orvella

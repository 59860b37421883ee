#include "store/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvella {

SqliteConnection::~SqliteConnection() { close(); }

bool SqliteConnection::open(const std::string& path, Mode mode) {
  close();
  if (mode == Mode::CreatePrivate) {
    // SQLite would create the file with the umask's mode; make it private first. Journals take
    // the database file's mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
  }
  const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    close();
    return false;
  }
  // The stores each hold a connection to the same file; wait briefly for one another's writes.
  sqlite3_busy_timeout(m_db, 2000);
  // Overwrite freed content so replaced passwords do not linger in the file.
  if (mode != Mode::ReadOnly) execute("PRAGMA secure_delete=ON");
  return true;
}

void SqliteConnection::close() {
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

int SqliteConnection::lastError() const {
  return m_db ? sqlite3_extended_errcode(m_db) & 0xff : SQLITE_CANTOPEN;
}

bool SqliteConnection::execute(const std::string& sql) {
  return m_db && sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool isPlainIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

}  // namespace orvella

/*
 * Wraps one SQLite statement from preparing to finalizing. A failed prepare leaves m_statement
 * null, and binding and stepping then answer false, so a caller may check the result of run alone.
 * The column readers have no such check and need a row from nextRow first.
 */
#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include <cstdint>

#include "store/SqliteConnection.h"

namespace orvella {

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const std::string& sql) {
  if (!connection.isOpen() || sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &m_statement,
                                                 nullptr) != SQLITE_OK) {
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_statement); }

bool SqliteStatement::bind(int& index, const std::string& text) {
  // The length is passed to SQLite as an int, so a longer text is refused before the cast.
  if (text.size() > static_cast<size_t>(INT32_MAX)) return false;
  // SQLite counts parameters from 1, so index is raised before use. SQLITE_TRANSIENT makes SQLite
  // copy the text.
  return m_statement &&
         sqlite3_bind_text(m_statement, ++index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::bind(int& index, int64_t value) {
  return m_statement && sqlite3_bind_int64(m_statement, ++index, value) == SQLITE_OK;
}

bool SqliteStatement::bind(int& index, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (!bind(index, text)) return false;
  }
  return true;
}

// False means the end of the rows or an error alike.
bool SqliteStatement::nextRow() { return m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }

bool SqliteStatement::runToDone() {
  return m_statement && sqlite3_step(m_statement) == SQLITE_DONE;
}

std::string SqliteStatement::columnText(int column) const {
  const auto* text = sqlite3_column_text(m_statement, column);
  // An SQL NULL comes as a null pointer, from which no string may be built. Taking the length from
  // SQLite keeps zero bytes inside a text.
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(m_statement, column)));
}

int64_t SqliteStatement::columnInt64(int column) const {
  return sqlite3_column_int64(m_statement, column);
}

}  // namespace orvella

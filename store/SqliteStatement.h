#pragma once

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace orvella {

class SqliteConnection;

// A prepared statement, finalized when it goes away. Values are bound, never formatted into SQL.
class SqliteStatement {
 public:
  SqliteStatement(const SqliteConnection& connection, const std::string& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool isPrepared() const { return m_statement != nullptr; }

  // Binds texts to the parameters 1, 2, ... in order; false when one cannot be bound.
  template <typename... Texts>
  bool bindTexts(const Texts&... texts) {
    int index = 0;
    return (bindText(++index, texts) && ...);
  }
  bool bindText(int index, const std::string& text);
  bool bindInt64(int index, int64_t value);

  // One step: true while a row is ready.
  bool nextRow();
  // Steps once and tells whether the statement ran to its end (SQLITE_DONE).
  bool runToDone();

  // Column of the current row; an SQL NULL reads as an empty text.
  std::string columnText(int column) const;
  int64_t columnInt64(int column) const;
  bool columnIsNull(int column) const;

 private:
  sqlite3_stmt* m_statement = nullptr;
};

}  // namespace orvella

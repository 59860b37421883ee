#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

  // Binds the values to the parameters 1, 2, ... in order (texts, 64-bit integers, or a list of
  // texts standing for as many parameters), steps once and tells whether the statement ran to its
  // end (SQLITE_DONE).
  template <typename... Values>
  bool run(const Values&... values) {
    [[maybe_unused]] int index = 0;  // unused when there is nothing to bind
    return (bind(index, values) && ...) && runToDone();
  }

  // One step: true while a row is ready.
  bool nextRow();

  // Column of the current row; an SQL NULL reads as an empty text.
  std::string columnText(int column) const;
  int64_t columnInt64(int column) const;

 private:
  // Each binds to the parameter after index and moves index past what it bound.
  bool bind(int& index, const std::string& text);
  bool bind(int& index, int64_t value);
  bool bind(int& index, const std::vector<std::string>& texts);
  bool runToDone();

  sqlite3_stmt* m_statement = nullptr;
};

}  // namespace orvella

#pragma once

namespace orvella {

class SqliteConnection;

// BEGIN when made; ROLLBACK when it goes away without a commit, so that no return path leaves half
// of the work in the file.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteConnection& connection);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  // True when the work was committed; otherwise it is rolled back when the guard goes away.
  bool commit();

 private:
  SqliteConnection& m_connection;
  bool m_begun;
  bool m_committed = false;
};

}  // namespace orvella

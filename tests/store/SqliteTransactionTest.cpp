/*
 * Inserts two rows under a transaction guard and counts them once the guard's scope has ended:
 * with commit() both stay, without it the guard's end takes them back.
 */
#include "store/SqliteTransaction.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "store/SqliteConnection.h"
#include "store/SqliteStatement.h"
#include "tests/store/StoreFixture.h"

namespace orvella::test {
namespace {

using SqliteTransactionTest = StoreFixture;

// What the connection sees once the guard is gone: its own uncommitted rows would still count.
TEST_F(SqliteTransactionTest, KeepsWorkOnlyWhenCommitted) {
  struct Case {
    const char* name;
    bool commit;
    int64_t rowsLeft;
  };
  const Case cases[] = {
      {"committed", true, 2},
      {"left without commit", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a database file, so CREATE TABLE succeeds and no rows carry over.
    // The previous connection is already closed, as it lives inside the loop body.
    std::filesystem::remove(databasePath());
    SqliteConnection db;
    ASSERT_TRUE(db.open(databasePath()));
    ASSERT_TRUE(SqliteStatement(db, "CREATE TABLE t(v text)").run());
    {
      SqliteTransaction transaction(db);
      for (const std::string value : {"a", "b"})
        ASSERT_TRUE(SqliteStatement(db, "INSERT INTO t(v) VALUES(?)").run(value));
      if (c.commit) EXPECT_TRUE(transaction.commit());
    }
    SqliteStatement count(db, "SELECT count(*) FROM t");
    ASSERT_TRUE(count.nextRow());
    EXPECT_EQ(count.columnInt64(0), c.rowsLeft);
  }
}

}  // namespace
}  // namespace orvella::test

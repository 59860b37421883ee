/*
 * Ties a transaction to the life of an object: m_begun and m_committed decide whether the
 * destructor still rolls back, also after a failed COMMIT.
 */
#include "store/SqliteTransaction.h"

#include "store/SqliteConnection.h"

namespace orvella {

SqliteTransaction::SqliteTransaction(SqliteConnection& connection)
    : m_connection(connection), m_begun(connection.execute("BEGIN")) {}

SqliteTransaction::~SqliteTransaction() {
  if (m_begun && !m_committed) m_connection.execute("ROLLBACK");
}

bool SqliteTransaction::commit() {
  if (m_begun && !m_committed) m_committed = m_connection.execute("COMMIT");
  return m_committed;
}

}  // namespace orvella

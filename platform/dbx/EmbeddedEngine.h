// The embedded engine: an SQLite database file that answers the SQL Server
// statements the system sends, through the translation of SqlServerDialect.
//
// Session state kept per connection, as the server keeps it: the transaction
// count, the outermost transaction's name and its savepoints, the isolation
// level, the lock time-out (how long a statement waits for the file's write
// lock, which a writing transaction holds until it ends; a transaction that
// has read takes it at its first write and waits too; a time-out answers the
// server's "Lock request time out period exceeded."), the process id, the
// last identity and the last row count.
//
// Each connection keeps its last 32 compiled statements by statement text, so
// a statement prepared again (a query made anew for each record) is neither
// translated nor compiled again. A compiled statement serves one caller at a
// time; a second caller on the same text gets a statement of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dbx/DbxDriver.h"

namespace mirvano {

// How the connection's statement cache has served Prepare.
struct TEmbeddedCacheStats {
  int64_t Hits = 0;    // statements taken from the cache
  int64_t Misses = 0;  // statements translated and compiled
  size_t Cached = 0;   // compiled statements waiting in the cache
};

// The statement cache of an embedded connection (all zero for another engine).
TEmbeddedCacheStats EmbeddedStatementCacheStats(IDbxConnection& connection);

// Whether this build has the embedded engine.
bool EmbeddedEngineAvailable();

// Opens the database file named by the "Database" parameter (relative names
// from context.BaseDirectory). The file must exist.
std::unique_ptr<IDbxConnection> ConnectEmbedded(const TDbxParams& params, const TDbxConnectContext& context);

}  // namespace mirvano

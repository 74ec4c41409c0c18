// The embedded engine: an SQLite database file that answers the SQL Server
// statements the system sends, through the translation of SqlServerDialect.
//
// Session state kept per connection, as the server keeps it: the transaction
// count, the isolation level, the lock time-out (busy waits of the file
// lock; a time-out answers the server's "Lock request time out period
// exceeded."), the process id, the last identity and the last row count.
#pragma once

#include <memory>
#include <string>

#include "platform/dbx/DbxDriver.h"

namespace mirvano {

// Whether this build has the embedded engine.
bool EmbeddedEngineAvailable();

// Opens the database file named by the "Database" parameter (relative names
// from context.BaseDirectory). The file must exist.
std::unique_ptr<IDbxConnection> ConnectEmbedded(const TDbxParams& params, const TDbxConnectContext& context);

}  // namespace mirvano

// The ODBC engine: a real database server reached through the system's ODBC
// driver manager (unixODBC on Linux, the Windows ODBC on Windows).
//
// Exact numbers (decimal, numeric, money) are read and bound as text, dates
// carry their milliseconds, every result is read fully before the next
// statement runs, and autocommit is off only while a transaction is open.
#pragma once

#include <memory>
#include <string>

#include "platform/dbx/DbxDriver.h"

namespace mirvano {

// Connects with a complete ODBC connection string. Errors carry the driver's
// and server's texts (with the driver prefixes "[...]" removed), SQLSTATE
// and native code; `secrets` holds the parameters whose secret values never
// appear in an error.
std::unique_ptr<IDbxConnection> ConnectOdbc(const std::string& connectString, const TDbxParams& secrets,
                                            int loginTimeoutSeconds = 15);

}  // namespace mirvano

// The SQL Server driver, registered as "DevartSQLServer".
//
// Which engine answers depends on the "HostName" parameter:
//   "(embedded)"                 the embedded engine (an SQLite file named by
//                                "Database", relative to the connection's base
//                                directory);
//   a name registered with RegisterSqlServerEngine
//                                that engine (scripted servers in tests);
//   anything else                the ODBC engine: on Linux the FreeTDS driver
//                                ("Driver=" the path of libtdsodbc.so,
//                                TDS_Version=7.4, ClientCharset=UTF-8), on
//                                Windows the driver that "VendorLib" names.
// The parameter "ODBCDriver" replaces the ODBC driver (a path or a registered
// driver name); for a driver other than FreeTDS the connection string holds
// Driver, Database and, when given, Server, UID and PWD.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dbx/DbxDriver.h"

namespace mirvano {

extern const char* const SqlServerDriverName;  // "DevartSQLServer"
extern const char* const EmbeddedServerName;   // "(embedded)"

std::shared_ptr<TDbxDriver> CreateSqlServerDriver();

using TSqlServerEngineFactory =
    std::function<std::unique_ptr<IDbxConnection>(const TDbxParams&, const TDbxConnectContext&)>;
// Routes connections whose "HostName" equals the name (without regard to
// case) to the factory; an empty factory removes the route.
void RegisterSqlServerEngine(const std::string& hostName, TSqlServerEngineFactory factory);

// The ODBC connection string the driver builds for the parameters.
std::string BuildSqlServerOdbcString(const TDbxParams& params);
// One attribute value as an ODBC connection string holds it: in braces when
// it contains a character that would end or open an attribute.
std::string OdbcQuoteValue(const std::string& value);

}  // namespace mirvano

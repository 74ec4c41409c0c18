#include "platform/dbx/SqlServerDriver.h"

#include <map>
#include <mutex>
#include <sys/stat.h>

#include "platform/dbx/EmbeddedEngine.h"
#include "platform/dbx/OdbcEngine.h"

namespace mirvano {

const char* const SqlServerDriverName = "DevartSQLServer";
const char* const EmbeddedServerName = "(embedded)";

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

struct EngineRoutes {
  std::mutex Lock;
  std::map<std::string, TSqlServerEngineFactory> Routes;
};

EngineRoutes& Routes() {
  static EngineRoutes* routes = new EngineRoutes;
  return *routes;
}

#ifndef _WIN32
// Only the driver search off Windows looks for files.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
#endif

std::string DefaultOdbcDriver(const TDbxParams& params) {
#ifdef _WIN32
  // "sqlncli11.dll" -> "SQL Server Native Client 11.0"
  const std::string vendor = Lower(params.Value("VendorLib"));
  if (vendor.rfind("sqlncli", 0) == 0) {
    const std::string digits = vendor.substr(7, vendor.find('.') - 7);
    if (!digits.empty()) return "SQL Server Native Client " + digits + ".0";
  }
  return "SQL Server";
#else
  (void)params;
  static const char* const candidates[] = {
      "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/i386-linux-gnu/odbc/libtdsodbc.so",
      "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/odbc/libtdsodbc.so"};
  for (const char* path : candidates)
    if (FileExists(path)) return path;
  return "FreeTDS";
#endif
}

bool IsFreeTds(const std::string& driver) {
  const std::string d = Lower(driver);
  return d.find("tdsodbc") != std::string::npos || d.find("freetds") != std::string::npos;
}

class TSqlServerDriver : public TDbxDriver {
 public:
  std::unique_ptr<IDbxConnection> Connect(const TDbxParams& params, const TDbxConnectContext& context) override {
    const std::string host = Lower(Trim(params.Value("HostName")));
    if (host == EmbeddedServerName) return ConnectEmbedded(params, context);
    {
      EngineRoutes& r = Routes();
      std::unique_lock<std::mutex> guard(r.Lock);
      auto it = r.Routes.find(host);
      if (it != r.Routes.end()) {
        TSqlServerEngineFactory factory = it->second;
        guard.unlock();
        return factory(params, context);
      }
    }
    int timeout = 15;
    const std::string t = params.Value("LoginTimeout");
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) timeout = std::stoi(t);
    return ConnectOdbc(BuildSqlServerOdbcString(params), params, timeout);
  }
};

}  // namespace

std::shared_ptr<TDbxDriver> CreateSqlServerDriver() { return std::make_shared<TSqlServerDriver>(); }

void RegisterSqlServerEngine(const std::string& hostName, TSqlServerEngineFactory factory) {
  EngineRoutes& r = Routes();
  std::lock_guard<std::mutex> guard(r.Lock);
  if (factory)
    r.Routes[Lower(Trim(hostName))] = std::move(factory);
  else
    r.Routes.erase(Lower(Trim(hostName)));
}

std::string OdbcQuoteValue(const std::string& value) {
  if (value.find_first_of(";{}=") == std::string::npos && (value.empty() || (value.front() != ' ' && value.back() != ' ')))
    return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

std::string BuildSqlServerOdbcString(const TDbxParams& params) {
  const std::string driver = params.Has("ODBCDriver") ? params.Value("ODBCDriver") : DefaultOdbcDriver(params);
  std::string s = "Driver=" + OdbcQuoteValue(driver) + ";";
  std::string server = Trim(params.Value("HostName"));
  const std::string database = params.Value("Database");
  const std::string user = params.Value("User_Name");
  const std::string password = params.Value("Password");
  if (IsFreeTds(driver)) {
    std::string port = params.Value("Port");
    const size_t comma = server.find(',');
    if (comma != std::string::npos) {
      port = Trim(server.substr(comma + 1));
      server = Trim(server.substr(0, comma));
    }
    s += "Server=" + OdbcQuoteValue(server) + ";";
    if (!port.empty()) s += "Port=" + OdbcQuoteValue(port) + ";";
    s += "Database=" + OdbcQuoteValue(database) + ";";
    s += "UID=" + OdbcQuoteValue(user) + ";PWD=" + OdbcQuoteValue(password) + ";";
    s += "TDS_Version=7.4;ClientCharset=UTF-8;";
    return s;
  }
#ifdef _WIN32
  s += "Server=" + OdbcQuoteValue(server) + ";Database=" + OdbcQuoteValue(database) + ";";
  s += "UID=" + OdbcQuoteValue(user) + ";PWD=" + OdbcQuoteValue(password) + ";";
  return s;
#else
  if (!server.empty()) s += "Server=" + OdbcQuoteValue(server) + ";";
  s += "Database=" + OdbcQuoteValue(database) + ";";
  if (!user.empty()) s += "UID=" + OdbcQuoteValue(user) + ";";
  if (!password.empty()) s += "PWD=" + OdbcQuoteValue(password) + ";";
  return s;
#endif
}

}  // namespace mirvano

#include "platform/dbx/DbxDriver.h"

#include <map>
#include <mutex>

#include "platform/dbx/SqlServerDriver.h"

namespace mirvano {

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool SameName(const std::string& a, const std::string& b) { return a.size() == b.size() && Lower(a) == Lower(b); }

struct DriverRegistry {
  std::mutex Lock;
  std::map<std::string, std::shared_ptr<TDbxDriver>> Drivers;
};

DriverRegistry& Registry() {
  // Created on first use with the built-in drivers; lives until the process ends.
  static DriverRegistry* registry = [] {
    auto* r = new DriverRegistry;
    r->Drivers[Lower(SqlServerDriverName)] = CreateSqlServerDriver();
    return r;
  }();
  return *registry;
}

}  // namespace

int TDbxParams::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (SameName(FEntries[i].first, name)) return static_cast<int>(i);
  return -1;
}

std::string TDbxParams::Value(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : FEntries[static_cast<size_t>(i)].second;
}

void TDbxParams::SetValue(const std::string& name, const std::string& value) {
  const int i = IndexOfName(name);
  if (i >= 0)
    FEntries[static_cast<size_t>(i)].second = value;
  else
    FEntries.emplace_back(name, value);
}

void TDbxParams::Remove(const std::string& name) {
  const int i = IndexOfName(name);
  if (i >= 0) FEntries.erase(FEntries.begin() + i);
}

std::string TDbxParams::Text(char delimiter) const {
  std::string out;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    if (i > 0) out += delimiter;
    out += FEntries[i].first + "=" + FEntries[i].second;
  }
  return out;
}

void TDbxParams::ParseText(const std::string& text, char delimiter) {
  FEntries.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(delimiter, start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    if (!item.empty()) {
      const size_t eq = item.find('=');
      if (eq == std::string::npos)
        FEntries.emplace_back(item, "");
      else
        FEntries.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    start = end + 1;
  }
}

std::string TDbxParams::SafeText(char delimiter) const {
  std::string out;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    if (i > 0) out += delimiter;
    out += FEntries[i].first + "=" + (DbxIsSecretName(FEntries[i].first) ? "***" : FEntries[i].second);
  }
  return out;
}

bool DbxIsSecretName(const std::string& name) {
  const std::string n = Lower(name);
  return n == "password" || n == "pwd" || n.find("password") != std::string::npos;
}

std::string DbxMaskSecrets(const std::string& message, const TDbxParams& params) {
  std::string out = message;
  for (const auto& [name, value] : params.Entries()) {
    if (!DbxIsSecretName(name) || value.empty()) continue;
    size_t pos = 0;
    while ((pos = out.find(value, pos)) != std::string::npos) {
      out.replace(pos, value.size(), "***");
      pos += 3;
    }
  }
  return out;
}

TDbxResult IDbxConnection::ExecuteDirect(const std::string& sql, const std::vector<TDbxValue>& params) {
  return Prepare(sql)->Execute(params);
}

std::vector<TDbxProcParam> IDbxConnection::ProcedureParams(const std::string& name) {
  throw TDbxError("Stored procedures are not supported by this connection (procedure " + name + ")");
}

TDbxProcResult IDbxConnection::ExecuteProcedure(const std::string& name, const std::vector<TDbxProcParam>&,
                                                const std::vector<TDbxValue>&) {
  throw TDbxError("Stored procedures are not supported by this connection (procedure " + name + ")");
}

void RegisterDbxDriver(const std::string& name, std::shared_ptr<TDbxDriver> driver) {
  DriverRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  if (driver)
    r.Drivers[Lower(name)] = std::move(driver);
  else
    r.Drivers.erase(Lower(name));
}

std::shared_ptr<TDbxDriver> FindDbxDriver(const std::string& name) {
  DriverRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto it = r.Drivers.find(Lower(name));
  return it == r.Drivers.end() ? nullptr : it->second;
}

}  // namespace mirvano

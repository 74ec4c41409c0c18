#include "platform/dbx/EmbeddedEngine.h"

#ifdef MIRVANO_HAVE_SQLITE

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <list>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/dbx/EmbeddedFunctions.h"
#include "platform/dbx/SqlServerDialect.h"

namespace mirvano {

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::atomic<int> gNextSpid{51};

// Holds a connection's lock (recursive: the library's own calls under it
// take it again) for a scope.
class TConnectionLock {
 public:
  explicit TConnectionLock(sqlite3* db) : FMutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(FMutex); }
  ~TConnectionLock() { sqlite3_mutex_leave(FMutex); }
  TConnectionLock(const TConnectionLock&) = delete;
  TConnectionLock& operator=(const TConnectionLock&) = delete;

 private:
  sqlite3_mutex* FMutex;
};

class TEmbeddedConnection;

// A declared column type that a translation asked for, with the answer.
struct TSchemaLookup {
  std::string Table, Column, Declared;
};

// A translated statement and, for plain SQL, its compiled SQLite statement.
struct TCompiledStatement {
  TEmbeddedStatement Statement;
  sqlite3_stmt* Stmt = nullptr;
  // The column types the translation depends on.
  std::vector<TSchemaLookup> Lookups;
};

// The connection's compiled statements by statement text, most recently used
// first. A statement handed out to a caller is taken out of the cache and
// comes back when the caller frees it, so no two callers share one.
class TStatementCache {
 public:
  static constexpr size_t Capacity = 32;

  ~TStatementCache() { Clear(); }

  bool Take(const std::string& sql, TCompiledStatement& out) {
    const auto found = FIndex.find(sql);
    if (found == FIndex.end()) {
      ++FStats.Misses;
      return false;
    }
    out = std::move(found->second->second);
    FEntries.erase(found->second);
    FIndex.erase(found);
    ++FStats.Hits;
    return true;
  }

  void Give(const std::string& sql, TCompiledStatement compiled) {
    if (compiled.Stmt != nullptr) {
      sqlite3_reset(compiled.Stmt);
      sqlite3_clear_bindings(compiled.Stmt);
    }
    if (FIndex.count(sql) != 0) {  // another caller's copy came back first
      sqlite3_finalize(compiled.Stmt);
      return;
    }
    FEntries.emplace_front(sql, std::move(compiled));
    FIndex.emplace(sql, FEntries.begin());
    while (FEntries.size() > Capacity) {
      sqlite3_finalize(FEntries.back().second.Stmt);
      FIndex.erase(FEntries.back().first);
      FEntries.pop_back();
    }
  }

  void Clear() {
    for (auto& entry : FEntries) sqlite3_finalize(entry.second.Stmt);
    FEntries.clear();
    FIndex.clear();
  }

  TEmbeddedCacheStats Stats() const {
    TEmbeddedCacheStats stats = FStats;
    stats.Cached = FEntries.size();
    return stats;
  }

 private:
  using TEntries = std::list<std::pair<std::string, TCompiledStatement>>;
  TEntries FEntries;
  std::unordered_map<std::string, TEntries::iterator> FIndex;
  TEmbeddedCacheStats FStats;
};

class TEmbeddedStatementImpl : public IDbxStatement {
 public:
  TEmbeddedStatementImpl(TEmbeddedConnection& owner, std::weak_ptr<TStatementCache> cache, std::string sql,
                         TCompiledStatement compiled)
      : FOwner(owner), FCache(std::move(cache)), FSql(std::move(sql)), FCompiled(std::move(compiled)) {}
  ~TEmbeddedStatementImpl() override {
    // Back into the connection's cache while the connection lives.
    if (const auto cache = FCache.lock())
      cache->Give(FSql, std::move(FCompiled));
    else
      sqlite3_finalize(FCompiled.Stmt);
  }
  TDbxResult Execute(const std::vector<TDbxValue>& params) override;

 private:
  TEmbeddedConnection& FOwner;
  std::weak_ptr<TStatementCache> FCache;
  std::string FSql;
  TCompiledStatement FCompiled;
};

class TEmbeddedConnection : public IDbxConnection, private IEmbeddedSchema, private IEmbeddedRunState {
 public:
  TEmbeddedConnection(sqlite3* db) : FDb(db), FSpid(gNextSpid++) {
    sqlite3_busy_handler(FDb, &TEmbeddedConnection::OnBusy, this);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA foreign_keys=ON");
    RegisterFunctions();
    CreateCatalogue();
  }
  ~TEmbeddedConnection() override {
    FCache.reset();  // finalises the cached statements; those still handed out finalise their own
    sqlite3_close_v2(FDb);
  }

  std::unique_ptr<IDbxStatement> Prepare(const std::string& sql) override {
    TCompiledStatement compiled;
    bool cached = FCache->Take(sql, compiled);
    if (cached && !SchemaUnchanged(compiled.Lookups)) {
      // A column's declared type changed since the statement was translated.
      sqlite3_finalize(compiled.Stmt);
      cached = false;
    }
    if (!cached) compiled = Compile(sql);
    return std::make_unique<TEmbeddedStatementImpl>(*this, FCache, sql, std::move(compiled));
  }

  TEmbeddedCacheStats CacheStats() const { return FCache->Stats(); }

  // Locks. SQLite locks the whole file for writing, and a transaction reads
  // the snapshot taken at its first read. A transaction that has read cannot
  // take the write lock later while another connection holds it: SQLite
  // answers at once, without waiting, and for good once the other one has
  // committed (the snapshot is then out of date). So when a transaction that
  // has written nothing yet needs the write lock, it is begun anew as BEGIN
  // IMMEDIATE, which waits for another writer up to the lock time-out as the
  // server waits for a row lock; its savepoints (nothing written follows
  // them) are made again, and only its snapshot is lost. It needs the lock:
  //  - at READ UNCOMMITTED and READ COMMITTED (the system's states run at
  //    READ UNCOMMITTED), at its first statement that writes or carries an
  //    update lock hint. At these levels each statement on the server reads
  //    the latest committed rows, so a new snapshot reads what the server
  //    would. A transaction that only reads never holds back a writer, and two
  //    transactions open at once (two named states on one thread) wait for
  //    each other only while one of them holds written rows.
  //  - at REPEATABLE READ, SERIALIZABLE and SNAPSHOT, at its first statement,
  //    reads included: what it has read must stay as it read it until it ends
  //    (the server's shared locks hold back the writers of those rows), so its
  //    snapshot may never be replaced; holding the write lock from the first
  //    statement keeps the snapshot current by holding back every writer.
  // A first statement that writes, at any level, takes the lock by itself
  // and waits as any write does. Readers outside a transaction never wait.
  void TakeWriteLockFor(sqlite3_stmt* stmt, bool updateLock) {
    const bool holdNow = updateLock || FStrictIsolation;
    if (!holdNow && sqlite3_stmt_readonly(stmt)) return;
    if (!InTransaction()) return;
    const int state = sqlite3_txn_state(FDb, nullptr);
    if (state == SQLITE_TXN_WRITE || (state == SQLITE_TXN_NONE && !holdNow)) return;
    Exec("COMMIT");  // nothing written: this ends the snapshot and the savepoints
    const int rc = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const int code = rc == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(FDb);
    if (rc != SQLITE_OK) Exec("BEGIN");  // the caller's transaction stays open
    for (size_t i = 0; i < FSavepoints.size(); ++i) Exec("SAVEPOINT " + SavepointName(i));
    if (rc != SQLITE_OK) Fail(code);
  }

  void StartTransaction(TDbxIsolation isolation) override {
    if (InTransaction()) throw TDbxError("A transaction is already active on this connection", "25000", 0);
    // The level stays the session's, as the server's driver sets it.
    SetIsolation(IsolationName(isolation));
    Begin("");
  }
  void Commit() override {
    if (!InTransaction()) NoTransaction("COMMIT TRANSACTION");
    Exec("COMMIT");
    Ended();
  }
  void Rollback() override {
    if (!InTransaction()) NoTransaction("ROLLBACK TRANSACTION");
    Exec("ROLLBACK");
    Ended();
  }
  bool InTransaction() const override { return sqlite3_get_autocommit(FDb) == 0; }

  int TranCount() const { return InTransaction() ? (FTranCount > 0 ? FTranCount : 1) : 0; }

  // Runs a translated session or transaction statement.
  void RunControl(const TEmbeddedStatement& s) {
    switch (s.Kind) {
      case TEmbeddedStatement::skNoOp: break;
      case TEmbeddedStatement::skIsolation: SetIsolation(s.Option); break;
      case TEmbeddedStatement::skLockTimeout:
        FLockTimeout = s.Value;
        break;
      case TEmbeddedStatement::skBeginTran:
        // Only the outermost BEGIN names the transaction.
        if (InTransaction())
          ++FTranCount;
        else
          Begin(s.Name);
        break;
      case TEmbeddedStatement::skCommitTran:  // a name is ignored, as on the server
        if (!InTransaction()) NoTransaction("COMMIT TRANSACTION");
        if (TranCount() > 1) {
          --FTranCount;
        } else {
          Exec("COMMIT");
          Ended();
        }
        break;
      case TEmbeddedStatement::skRollbackTran:
        if (!InTransaction()) NoTransaction("ROLLBACK TRANSACTION");
        Exec("ROLLBACK");
        Ended();
        break;
      case TEmbeddedStatement::skSavepoint:
        if (!InTransaction())
          throw TDbxError("Cannot issue SAVE TRANSACTION when there is no active transaction.", "25000", 628);
        Exec("SAVEPOINT " + SavepointName(FSavepoints.size()));
        FSavepoints.push_back(s.Name);
        break;
      case TEmbeddedStatement::skRollbackTo:
        if (!InTransaction()) NoTransaction("ROLLBACK TRANSACTION");
        RollbackTo(s.Name);
        break;
      case TEmbeddedStatement::skSql: break;
    }
    FRowCount = 0;
  }

  TDbxResult RunSql(const TCompiledStatement& compiled, const std::vector<TDbxValue>& params) {
    sqlite3_stmt* stmt = compiled.Stmt;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size()))
      throw TDbxError("The statement expects " + std::to_string(expected) + " parameters, " +
                          std::to_string(params.size()) + " given",
                      "07002", 0);
    for (int i = 0; i < expected; ++i) Bind(stmt, i + 1, params[static_cast<size_t>(i)]);

    FInsertedTable.clear();
    FRaised.reset();
    // The engine's functions read the kinds of the bound values while it runs.
    FRunningParams = &params;
    struct TParamsGone {
      const std::vector<TDbxValue>*& Params;
      ~TParamsGone() { Params = nullptr; }
    } paramsGone{FRunningParams};
    // The connection's lock is held for the whole run: no other thread steps
    // between two rows, and the columns are read as values under it (one
    // call a column, in place of two or three that each take the lock).
    const TConnectionLock lock(FDb);
    sqlite3_update_hook(FDb, &TEmbeddedConnection::OnRowChange, this);
    // The columns are read after the first step: a statement compiled before
    // a change of the tables is compiled anew there.
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      sqlite3_update_hook(FDb, nullptr, nullptr);
      sqlite3_reset(stmt);
      Fail(rc);
    }

    TDbxResult result;
    const int columns = sqlite3_column_count(stmt);
    result.HasResultSet = columns > 0;
    std::vector<bool> typed(static_cast<size_t>(columns), false);
    std::vector<int>& decimals = FDecimals;
    decimals.assign(static_cast<size_t>(columns), -1);
    std::vector<int>& padTo = FPadTo;
    padTo.assign(static_cast<size_t>(columns), 0);
    result.Columns.resize(static_cast<size_t>(columns));
    const TEmbeddedStatement& statement = compiled.Statement;
    for (int c = 0; c < columns; ++c) {
      TDbxColumn& col = result.Columns[static_cast<size_t>(c)];
      const char* name = sqlite3_column_name(stmt, c);
      if (name != nullptr) col.Name = name;
      const size_t at = static_cast<size_t>(c), fromEnd = static_cast<size_t>(columns - 1 - c);
      const TEmbeddedColumnType* type = DeclaredColumn(sqlite3_column_decltype(stmt, c), at);
      // An expression column: the type the translation gave it, when it did.
      if (type == nullptr && at < statement.LeadingColumns.size()) type = &statement.LeadingColumns[at];
      if (type == nullptr && fromEnd < statement.TrailingColumns.size()) type = &statement.TrailingColumns[fromEnd];
      if (type != nullptr) {
        col.DataType = type->DataType;
        col.Size = type->Size;
        col.Precision = type->Precision;
        col.Scale = type->Scale;
        decimals[at] = type->Decimals;
        if (type->Fixed) padTo[at] = type->Size;
      }
      typed[at] = col.DataType != ftUnknown;
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
      std::vector<TDbxValue> row;
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        TDbxColumn& col = result.Columns[static_cast<size_t>(c)];
        sqlite3_value* value = sqlite3_column_value(stmt, c);
        if (!typed[static_cast<size_t>(c)] && sqlite3_value_type(value) != SQLITE_NULL) {
          // An expression column takes the type of its first value.
          switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER: {
              const sqlite3_int64 v = sqlite3_value_int64(value);
              col.DataType = (v >= INT_MIN && v <= INT_MAX) ? ftInteger : ftLargeint;
              break;
            }
            case SQLITE_FLOAT: col.DataType = ftFloat; break;
            case SQLITE_BLOB: col.DataType = ftBlob; break;
            default: col.DataType = ftString; break;
          }
          typed[static_cast<size_t>(c)] = true;
        }
        row.push_back(Read(value, col.DataType, decimals[static_cast<size_t>(c)], padTo[static_cast<size_t>(c)]));
      }
      result.Rows.push_back(std::move(row));
    }
    sqlite3_update_hook(FDb, nullptr, nullptr);
    if (rc != SQLITE_DONE) {
      sqlite3_reset(stmt);
      Fail(rc);
    }
    for (auto& col : result.Columns)
      if (col.DataType == ftUnknown) col.DataType = ftString;
    result.RowsAffected = result.HasResultSet ? static_cast<int64_t>(result.Rows.size()) : sqlite3_changes(FDb);
    FRowCount = result.RowsAffected;
    sqlite3_reset(stmt);
    // A statement that inserted rows sets the session's identity: the new key
    // when the last table it inserted into has an identity column (a column
    // "INTEGER PRIMARY KEY"), Null otherwise, as the server does.
    if (!FInsertedTable.empty()) FIdentity = HasIdentityColumn(FInsertedTable) ? FInsertedRowid : 0;
    return result;
  }

  [[noreturn]] void Fail(int rc = 0) {
    if (FRaised) {  // the server's error that an engine function raised
      const TDbxError raised = *FRaised;
      FRaised.reset();
      throw raised;
    }
    const int code = rc != 0 ? rc : sqlite3_errcode(FDb);
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
      throw TDbxError("Lock request time out period exceeded.", "HYT00", 1222);
    const std::string text = sqlite3_errmsg(FDb);
    throw TDbxError(text, primary == SQLITE_CONSTRAINT ? "23000" : "HY000", sqlite3_extended_errcode(FDb));
  }

  sqlite3* Db() { return FDb; }

 private:
  // The type of a declared column type (nullptr for a column without one),
  // read once per declaration text and connection (a wide table repeats a
  // few declarations over many columns, on every statement). The column at
  // position AColumn is first compared with the declaration that stood at
  // that position in the last statement (the same statement run again has
  // the same columns).
  const TEmbeddedColumnType* DeclaredColumn(const char* ADecl, size_t AColumn) {
    if (ADecl == nullptr) return nullptr;
    if (AColumn < FLastDeclared.size() && FLastDeclared[AColumn].first == ADecl) return &FLastDeclared[AColumn].second;
    auto found = FDeclared.find(std::string_view(ADecl));
    if (found == FDeclared.end()) found = FDeclared.emplace(std::string(ADecl), EmbeddedDeclaredType(ADecl)).first;
    if (AColumn >= FLastDeclared.size()) FLastDeclared.resize(AColumn + 1);
    FLastDeclared[AColumn].first = ADecl;
    FLastDeclared[AColumn].second = found->second;
    return &found->second;
  }
  std::vector<std::pair<std::string, TEmbeddedColumnType>> FLastDeclared;
  struct TDeclHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, TEmbeddedColumnType, TDeclHash, std::equal_to<>> FDeclared;

  // The declared type of a table's column from SQLite's own schema, which it
  // keeps in memory (no read of the file, so no transaction begins here); a
  // view's column through its compiled statement. "" for none.
  std::string ColumnDeclaration(const std::string& table, const std::string& column) {
    const char* declared = nullptr;
    if (sqlite3_table_column_metadata(FDb, nullptr, table.c_str(), column.c_str(), &declared, nullptr, nullptr, nullptr,
                                      nullptr) == SQLITE_OK)
      return declared != nullptr ? declared : "";
    sqlite3_stmt* view = nullptr;
    std::string out;
    const std::string sql = "SELECT \"" + Quote(column) + "\" FROM \"" + Quote(table) + "\"";
    if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &view, nullptr) == SQLITE_OK && view != nullptr) {
      const char* origin = sqlite3_column_origin_name(view, 0);
      const char* type = sqlite3_column_decltype(view, 0);
      if (origin != nullptr && type != nullptr) out = type;
    }
    sqlite3_finalize(view);
    return out;
  }

  // IEmbeddedSchema: the translation's questions. The columns it found are
  // kept with the statement and asked again when the statement is taken from
  // the cache: a declared type that changed makes it translate anew.
  std::string DeclaredType(const std::string& table, const std::string& column) override {
    std::string declared = ColumnDeclaration(table, column);
    if (!declared.empty()) FLookups.push_back({table, column, declared});
    return declared;
  }

  bool SchemaUnchanged(const std::vector<TSchemaLookup>& lookups) {
    for (const TSchemaLookup& l : lookups)
      if (ColumnDeclaration(l.Table, l.Column) != l.Declared) return false;
    return true;
  }

  // IEmbeddedRunState
  const TDbxValue* Parameter(int position) const override {
    if (FRunningParams == nullptr || position < 1 || static_cast<size_t>(position) > FRunningParams->size())
      return nullptr;
    return &(*FRunningParams)[static_cast<size_t>(position) - 1];
  }
  void Raise(const TDbxError& error) override { FRaised = std::make_unique<TDbxError>(error); }

  TCompiledStatement Compile(const std::string& sql) {
    TCompiledStatement compiled;
    FLookups.clear();
    compiled.Statement = TranslateForEmbedded(sql, this);
    compiled.Lookups = std::move(FLookups);
    if (compiled.Statement.Kind == TEmbeddedStatement::skSql) {
      const char* tail = nullptr;
      if (sqlite3_prepare_v2(FDb, compiled.Statement.Sql.c_str(), -1, &compiled.Stmt, &tail) != SQLITE_OK) Fail();
      if (compiled.Stmt == nullptr) throw TDbxError("The statement is empty", "42000", 0);
      while (tail && *tail && std::strchr(" \t\r\n;", *tail)) ++tail;
      if (tail && *tail) {
        sqlite3_finalize(compiled.Stmt);
        throw TDbxError("The embedded database runs one statement at a time", "42000", 0);
      }
    }
    return compiled;
  }

  // The lock wait: SQLite calls this while another connection holds the
  // lock that a statement needs (ACount is 0 at the first call of a wait);
  // answering 1 tries again. The wait ends after the lock time-out (never
  // when it is -1, at once when it is 0). It looks again every few
  // milliseconds: a waiter that slept long would find the lock taken again
  // by writers that came after it, where the server hands a released lock to
  // the waiters in turn.
  static int OnBusy(void* ASelf, int ACount) {
    auto* self = static_cast<TEmbeddedConnection*>(ASelf);
    const auto now = std::chrono::steady_clock::now();
    if (ACount == 0) self->FBusySince = now;
    auto pause = std::chrono::milliseconds(ACount < 3 ? 1 << ACount : 5);
    if (self->FLockTimeout >= 0) {
      const auto left = self->FBusySince + std::chrono::milliseconds(self->FLockTimeout) - now;
      if (left <= decltype(left)::zero()) return 0;
      if (left < pause) pause = std::chrono::duration_cast<std::chrono::milliseconds>(left) + std::chrono::milliseconds(1);
    }
    std::this_thread::sleep_for(pause);
    return 1;
  }

  // Transactions. The server's savepoints are SQLite's savepoints named by
  // their position, so that their own names compare as the server compares
  // them (with case) and a name may occur twice.
  static std::string SavepointName(size_t position) { return "mirvano_save" + std::to_string(position); }

  void Begin(const std::string& name) {
    Exec("BEGIN");
    FTranCount = 1;
    FTranName = name;
    FSavepoints.clear();
  }
  void Ended() {
    FTranCount = 0;
    FTranName.clear();
    FSavepoints.clear();
  }

  // ROLLBACK TRANSACTION name: to the latest savepoint of that name, else the
  // whole transaction when the outermost BEGIN gave it that name; any other
  // name (a nested BEGIN's among them) fails and leaves the transaction as it
  // was. Names compare with case, as on the server.
  void RollbackTo(const std::string& name) {
    for (size_t i = FSavepoints.size(); i-- > 0;)
      if (FSavepoints[i] == name) {
        Exec("ROLLBACK TO SAVEPOINT " + SavepointName(i));
        FSavepoints.resize(i + 1);
        return;
      }
    if (FTranName.empty() || name != FTranName)
      throw TDbxError("Cannot roll back " + name + ". No transaction or savepoint of that name was found.", "25000",
                      6401);
    Exec("ROLLBACK");
    Ended();
  }

  static std::string IsolationName(TDbxIsolation isolation) {
    switch (isolation) {
      case TDbxIsolation::DirtyRead: return "READ UNCOMMITTED";
      case TDbxIsolation::ReadCommitted: break;
      case TDbxIsolation::RepeatableRead: return "REPEATABLE READ";
      case TDbxIsolation::Serializable: return "SERIALIZABLE";
    }
    return "READ COMMITTED";
  }
  void SetIsolation(const std::string& level) {
    if (level == FIsolation) return;
    Exec(level == "READ UNCOMMITTED" ? "PRAGMA read_uncommitted=1" : "PRAGMA read_uncommitted=0");
    FIsolation = level;
    FStrictIsolation = level == "REPEATABLE READ" || level == "SERIALIZABLE" || level == "SNAPSHOT";
  }

  static std::string Quote(const std::string& name) {
    std::string out;
    for (char c : name) {
      if (c == '"') out += '"';
      out += c;
    }
    return out;
  }

  static void OnRowChange(void* self, int operation, const char*, const char* table, sqlite3_int64 rowid) {
    if (operation != SQLITE_INSERT) return;
    auto* connection = static_cast<TEmbeddedConnection*>(self);
    connection->FInsertedTable = table != nullptr ? table : "";
    connection->FInsertedRowid = rowid;
  }

  // Whether the table's row id is a declared key column: exactly one key
  // column, declared INTEGER.
  bool HasIdentityColumn(const std::string& table) {
    sqlite3_stmt* info = nullptr;
    int keys = 0;
    bool integerKey = false;
    if (sqlite3_prepare_v2(FDb, ("PRAGMA table_info(\"" + Quote(table) + "\")").c_str(), -1, &info, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(info) == SQLITE_ROW)
        if (sqlite3_column_int(info, 5) > 0) {
          ++keys;
          const unsigned char* type = sqlite3_column_text(info, 2);
          integerKey = type != nullptr && Upper(reinterpret_cast<const char*>(type)) == "INTEGER";
        }
    }
    sqlite3_finalize(info);
    return keys == 1 && integerKey;
  }

  [[noreturn]] static void NoTransaction(const std::string& what) {
    throw TDbxError("The " + what + " request has no corresponding BEGIN TRANSACTION.", "25000",
                    what == "COMMIT TRANSACTION" ? 3902 : 3903);
  }

  void Exec(const std::string& sql) {
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }

  void Bind(sqlite3_stmt* stmt, int index, const TDbxValue& v) {
    int rc = SQLITE_OK;
    switch (v.Kind()) {
      case TDbxKind::Null: rc = sqlite3_bind_null(stmt, index); break;
      case TDbxKind::Boolean:
      case TDbxKind::Integer: rc = sqlite3_bind_int64(stmt, index, v.AsInt()); break;
      case TDbxKind::Float: rc = sqlite3_bind_double(stmt, index, v.AsFloat()); break;
      case TDbxKind::Decimal:
      case TDbxKind::Text:
      case TDbxKind::Time: {
        const std::string text = v.AsText();
        rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case TDbxKind::Date:
      case TDbxKind::DateTime: {
        const std::string text = DbxDateTimeToIso(v.AsDateTime());
        rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case TDbxKind::Bytes:
        rc = sqlite3_bind_blob(stmt, index, v.RawBytes().data(), static_cast<int>(v.RawBytes().size()), SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) Fail(rc);
  }

  // A column's value of the current row, read while the connection's lock is
  // held (see RunSql). A decimal column reads with its decimals (MONEY four,
  // DECIMAL(p,s) s), as the server gives it; `decimals` -1 keeps the value as
  // it stands. A text of a CHAR(n) column reads padded with blanks to `padTo`
  // characters, whether it was stored so or not.
  static TDbxValue Read(sqlite3_value* value, TFieldType type, int decimals, int padTo) {
    const bool exact = type == ftBCD || type == ftFMTBcd || type == ftCurrency;
    switch (sqlite3_value_type(value)) {
      case SQLITE_NULL: return TDbxValue::Null();
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_value_int64(value);
        if (type == ftBoolean) return TDbxValue::FromBool(v != 0);
        if (exact) {
          std::string text = std::to_string(v);
          if (decimals > 0) text.append(1, '.').append(static_cast<size_t>(decimals), '0');
          return TDbxValue::FromDecimal(text);
        }
        return TDbxValue::FromInt(v);
      }
      case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(value);
        if (exact && std::isfinite(v)) return TDbxValue::FromDecimal(DbxFloatToDecimalText(v, decimals));
        return TDbxValue::FromFloat(v);
      }
      case SQLITE_BLOB: {
        const void* data = sqlite3_value_blob(value);
        const int size = sqlite3_value_bytes(value);
        return TDbxValue::FromBytes(std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
      }
      default: {
        const unsigned char* data = sqlite3_value_text(value);
        std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(sqlite3_value_bytes(value)));
        double dt;
        if ((type == ftDateTime || type == ftDate || type == ftTime) && DbxTryIsoToDateTime(text, dt))
          return TDbxValue::FromDateTime(dt);
        if (exact && DbxIsDecimalText(text))
          return TDbxValue::FromDecimal(decimals < 0 ? text : DbxDecimalTextAtScale(text, decimals));
        if (padTo > 0) PadToLength(text, padTo);
        return TDbxValue::FromText(std::move(text));
      }
    }
  }

  // The server's object catalogue, answered from SQLite's own through two
  // views of the connection: sysobjects (name, xtype, id) lists the tables as
  // "U" and the views as "V", with the object's row in SQLite's schema table
  // as its id; syscolumns (name, id) lists the columns of each. Names and
  // type codes compare without regard to case, as on the server. Procedures
  // and their parameters don't exist here, so nothing lists them.
  void CreateCatalogue() {
    Exec("CREATE TEMP VIEW IF NOT EXISTS sysobjects AS"
         " SELECT name COLLATE NOCASE AS name,"
         " (CASE type WHEN 'table' THEN 'U' ELSE 'V' END) COLLATE NOCASE AS xtype, rowid AS id"
         " FROM main.sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    Exec("CREATE TEMP VIEW IF NOT EXISTS syscolumns AS"
         " SELECT c.name COLLATE NOCASE AS name, o.id AS id"
         " FROM temp.sysobjects o JOIN pragma_table_info(o.name, 'main') c");
  }

  void RegisterFunctions() {
    struct Fn {
      const char* Name;
      void (*Impl)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Fn functions[] = {
        {"mirvano_trancount", [](sqlite3_context* ctx, int, sqlite3_value**) {
           sqlite3_result_int(ctx, static_cast<TEmbeddedConnection*>(sqlite3_user_data(ctx))->TranCount());
         }},
        {"mirvano_spid", [](sqlite3_context* ctx, int, sqlite3_value**) {
           sqlite3_result_int(ctx, static_cast<TEmbeddedConnection*>(sqlite3_user_data(ctx))->FSpid);
         }},
        {"mirvano_identity", [](sqlite3_context* ctx, int, sqlite3_value**) {
           auto* self = static_cast<TEmbeddedConnection*>(sqlite3_user_data(ctx));
           if (self->FIdentity == 0)
             sqlite3_result_null(ctx);
           else
             sqlite3_result_int64(ctx, self->FIdentity);
         }},
        {"mirvano_rowcount", [](sqlite3_context* ctx, int, sqlite3_value**) {
           sqlite3_result_int64(ctx, static_cast<TEmbeddedConnection*>(sqlite3_user_data(ctx))->FRowCount);
         }},
        {"mirvano_lock_timeout", [](sqlite3_context* ctx, int, sqlite3_value**) {
           sqlite3_result_int64(ctx, static_cast<TEmbeddedConnection*>(sqlite3_user_data(ctx))->FLockTimeout);
         }},
        {"mirvano_getdate", [](sqlite3_context* ctx, int, sqlite3_value**) {
           // The server's local time with milliseconds.
           const auto now = std::chrono::system_clock::now();
           const std::time_t secs = std::chrono::system_clock::to_time_t(now);
           const int ms = static_cast<int>(
               std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
           std::tm local{};
           localtime_r(&secs, &local);
           TSQLTimeStamp ts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec, ms};
           const std::string text = DbxDateTimeToIso(DbxEncodeDateTime(ts));
           sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
         }},
    };
    for (const Fn& f : functions)
      sqlite3_create_function_v2(FDb, f.Name, 0, SQLITE_UTF8, this, f.Impl, nullptr, nullptr, nullptr);
    RegisterSqlServerFunctions(FDb, *static_cast<IEmbeddedRunState*>(this));
  }

  sqlite3* FDb;
  int FSpid;
  int FTranCount = 0;
  int64_t FIdentity = 0;
  std::string FInsertedTable;  // the last table the running statement inserted into
  int64_t FInsertedRowid = 0;
  int64_t FRowCount = 0;
  long FLockTimeout = -1;
  std::chrono::steady_clock::time_point FBusySince;  // the start of the current lock wait
  std::string FIsolation = "READ COMMITTED";
  // REPEATABLE READ, SERIALIZABLE or SNAPSHOT (see TakeWriteLockFor).
  bool FStrictIsolation = false;
  std::string FTranName;                 // the outermost BEGIN's name
  std::vector<std::string> FSavepoints;  // the transaction's savepoints, oldest first
  std::shared_ptr<TStatementCache> FCache = std::make_shared<TStatementCache>();
  std::vector<TSchemaLookup> FLookups;                    // of the translation under way
  const std::vector<TDbxValue>* FRunningParams = nullptr;  // of the statement that runs
  std::unique_ptr<TDbxError> FRaised;                      // by an engine function of it
  std::vector<int> FDecimals;  // of the result's columns (see Read), kept for the next run
  std::vector<int> FPadTo;     // likewise
};

TDbxResult TEmbeddedStatementImpl::Execute(const std::vector<TDbxValue>& params) {
  const TEmbeddedStatement& statement = FCompiled.Statement;
  if (statement.Kind == TEmbeddedStatement::skSql) {
    FOwner.TakeWriteLockFor(FCompiled.Stmt, statement.UpdateLock);
    return FOwner.RunSql(FCompiled, params);
  }
  TDbxResult result;
  if (statement.OnlyInTransaction && !FOwner.InTransaction()) return result;
  FOwner.RunControl(statement);
  result.RowsAffected = 0;
  return result;
}

bool IsAbsolutePath(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() > 1 && path[1] == ':';
}

}  // namespace

bool EmbeddedEngineAvailable() { return true; }

TEmbeddedCacheStats EmbeddedStatementCacheStats(IDbxConnection& connection) {
  if (auto* embedded = dynamic_cast<TEmbeddedConnection*>(&connection)) return embedded->CacheStats();
  return {};
}

std::unique_ptr<IDbxConnection> ConnectEmbedded(const TDbxParams& params, const TDbxConnectContext& context) {
  std::string database = params.Value("Database");
  if (database.empty()) throw TDbxError("The embedded database needs a database file name", "08001", 0);
  if (!IsAbsolutePath(database) && !context.BaseDirectory.empty()) {
    std::string base = context.BaseDirectory;
    if (base.back() != '/' && base.back() != '\\') base += '/';
    database = base + database;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw TDbxError("Cannot open database \"" + database + "\": " + reason, "08001", rc);
  }
  try {
    return std::make_unique<TEmbeddedConnection>(db);
  } catch (...) {
    sqlite3_close_v2(db);  // the connection never took it over
    throw;
  }
}

}  // namespace mirvano

#else  // no embedded engine in this build

namespace mirvano {

bool EmbeddedEngineAvailable() { return false; }

TEmbeddedCacheStats EmbeddedStatementCacheStats(IDbxConnection&) { return {}; }

std::unique_ptr<IDbxConnection> ConnectEmbedded(const TDbxParams&, const TDbxConnectContext&) {
  throw TDbxError("The embedded database is not available in this build", "08001", 0);
}

}  // namespace mirvano

#endif

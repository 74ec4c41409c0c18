// A scripted database server for tests: it records every statement with its
// parameters, answers by rules, raises the server texts that recovery
// classifies, and can break its connections like a lost network.
//
// Header only, so that the test program of every folder can use it.
// Connections whose "HostName" is the server's name reach it through the
// SQL Server driver.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbx/DbxDriver.h"
#include "platform/dbx/SqlServerDriver.h"

namespace mirvano::testing {

class TScriptedServer {
 public:
  struct TCall {
    int Connection;  // the connection's number, from 1
    std::string Sql;
    std::vector<TDbxValue> Params;
  };

  // Transaction calls are recorded with these texts.
  static constexpr const char* BeginText = "<begin transaction>";
  static constexpr const char* CommitText = "<commit>";
  static constexpr const char* RollbackText = "<rollback>";

  explicit TScriptedServer(std::string hostName = "(scripted)") : FHost(std::move(hostName)) {
    auto state = FState;
    RegisterSqlServerEngine(FHost, [state](const TDbxParams& params, const TDbxConnectContext&) {
      return std::unique_ptr<IDbxConnection>(new TConnection(state, params));
    });
  }
  ~TScriptedServer() { RegisterSqlServerEngine(FHost, nullptr); }
  TScriptedServer(const TScriptedServer&) = delete;
  TScriptedServer& operator=(const TScriptedServer&) = delete;

  const std::string& HostName() const { return FHost; }

  // A statement containing `fragment` answers `result` (the latest rule that
  // matches wins; `times` < 0: always).
  void On(const std::string& fragment, TDbxResult result, int times = -1) {
    FState->Rules.push_back({fragment, std::move(result), std::nullopt, times});
  }
  // A statement containing `fragment` fails with the server's text.
  void Fail(const std::string& fragment, const std::string& message, const std::string& sqlState = "HY000",
            int native = 0, int times = -1) {
    FState->Rules.push_back({fragment, {}, TDbxError(message, sqlState, native), times});
  }
  // A stored procedure the server knows: its parameters as the server
  // describes them and the output values a call answers (one a parameter;
  // inputs keep what was sent). Calls are recorded as "{call name}" with the
  // name as the caller gave it (with its schema, when it has one).
  void OnProcedure(const std::string& name, std::vector<TDbxProcParam> params, std::vector<TDbxValue> outputs = {},
                   TDbxResult result = {}) {
    FState->Procedures.push_back({name, std::move(params), std::move(outputs), std::move(result)});
  }
  // Connecting fails with the text (empty: connecting succeeds).
  void RefuseConnect(const std::string& message) { FState->ConnectError = message; }
  // Every open connection is dead from now on: each call fails with
  // "General network error" until the connection is opened again.
  void BreakConnections() {
    for (auto&& alive : FState->Alive) alive = false;
  }
  // Transaction calls fail with the text while it is not empty.
  void FailTransactions(const std::string& message) { FState->TransactionError = message; }

  const std::vector<TCall>& Calls() const { return FState->Calls; }
  std::vector<std::string> Statements() const {
    std::vector<std::string> out;
    for (const auto& c : FState->Calls) out.push_back(c.Sql);
    return out;
  }
  void ClearCalls() { FState->Calls.clear(); }
  int Connects() const { return static_cast<int>(FState->Alive.size()); }
  int OpenConnections() const { return FState->Open; }
  const TDbxParams& LastConnectParams() const { return FState->LastParams; }

  // A result of one column and one row.
  static TDbxResult Scalar(const std::string& column, TDbxValue value, TFieldType type = ftInteger) {
    return Table({{column, type}}, {{std::move(value)}});
  }
  static TDbxResult Table(const std::vector<std::pair<std::string, TFieldType>>& columns,
                          std::vector<std::vector<TDbxValue>> rows) {
    TDbxResult r;
    r.HasResultSet = true;
    for (const auto& [name, type] : columns) r.Columns.push_back({name, type, 0, 0, 0});
    r.Rows = std::move(rows);
    r.RowsAffected = static_cast<int64_t>(r.Rows.size());
    return r;
  }
  static TDbxResult Affected(int64_t rows) {
    TDbxResult r;
    r.RowsAffected = rows;
    return r;
  }

 private:
  struct TRule {
    std::string Fragment;
    TDbxResult Answer;
    std::optional<TDbxError> Error;
    int Times;
  };
  struct TProcedure {
    std::string Name;
    std::vector<TDbxProcParam> Params;
    std::vector<TDbxValue> Outputs;
    TDbxResult Result;
  };
  struct TState {
    std::vector<TRule> Rules;
    std::vector<TProcedure> Procedures;
    std::vector<TCall> Calls;
    std::vector<bool> Alive;
    std::string ConnectError;
    std::string TransactionError;
    int Open = 0;
    TDbxParams LastParams;
    // Connections may be used from several threads at once (a stored
    // procedure on its thread while another thread traces it).
    std::recursive_mutex Lock;
  };

  class TConnection;

  class TStatement : public IDbxStatement {
   public:
    TStatement(TConnection& owner, std::string sql) : FOwner(owner), FSql(std::move(sql)) {}
    TDbxResult Execute(const std::vector<TDbxValue>& params) override { return FOwner.Run(FSql, params); }

   private:
    TConnection& FOwner;
    std::string FSql;
  };

  class TConnection : public IDbxConnection {
   public:
    TConnection(std::shared_ptr<TState> state, const TDbxParams& params) : FState(std::move(state)) {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      FState->LastParams = params;
      if (!FState->ConnectError.empty()) throw TDbxError(FState->ConnectError, "08001", 17);
      FState->Alive.push_back(true);
      FNumber = static_cast<int>(FState->Alive.size());
      ++FState->Open;
    }
    ~TConnection() override {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      --FState->Open;
    }

    std::unique_ptr<IDbxStatement> Prepare(const std::string& sql) override {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      CheckAlive();
      return std::make_unique<TStatement>(*this, sql);
    }
    void StartTransaction(TDbxIsolation) override {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      Record(BeginText, {});
      CheckAlive();
      if (!FState->TransactionError.empty()) throw TDbxError(FState->TransactionError, "HY000", 0);
      FInTransaction = true;
    }
    void Commit() override { End(CommitText); }
    void Rollback() override { End(RollbackText); }
    bool InTransaction() const override { return FInTransaction; }

    std::vector<TDbxProcParam> ProcedureParams(const std::string& name) override {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      CheckAlive();
      return Find(name).Params;
    }
    TDbxProcResult ExecuteProcedure(const std::string& name, const std::vector<TDbxProcParam>&,
                                    const std::vector<TDbxValue>& values) override {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      const std::string text = "{call " + name + "}";
      Record(text, values);
      CheckAlive();
      for (auto it = FState->Rules.rbegin(); it != FState->Rules.rend(); ++it) {
        if (it->Times == 0 || text.find(it->Fragment) == std::string::npos) continue;
        if (it->Times > 0) --it->Times;
        if (it->Error) throw *it->Error;
      }
      const TProcedure& p = Find(name);
      TDbxProcResult out;
      out.Result = p.Result;
      for (size_t i = 0; i < p.Params.size(); ++i) {
        const bool input = p.Params[i].Direction == TDbxParamDirection::Input;
        out.Outputs.push_back(!input && i < p.Outputs.size() ? p.Outputs[i]
                                                             : (i < values.size() ? values[i] : TDbxValue::Null()));
      }
      return out;
    }

    TDbxResult Run(const std::string& sql, const std::vector<TDbxValue>& params) {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      Record(sql, params);
      CheckAlive();
      for (auto it = FState->Rules.rbegin(); it != FState->Rules.rend(); ++it) {
        if (it->Times == 0 || sql.find(it->Fragment) == std::string::npos) continue;
        if (it->Times > 0) --it->Times;
        if (it->Error) throw *it->Error;
        return it->Answer;
      }
      // Built-in answers of the server variables.
      if (sql.find("@@trancount") != std::string::npos) return Scalar("", TDbxValue::FromInt(FInTransaction ? 1 : 0));
      if (sql.find("@@spid") != std::string::npos) return Scalar("", TDbxValue::FromInt(50 + FNumber));
      TDbxResult none;
      none.RowsAffected = 0;
      return none;
    }

   private:
    const TProcedure& Find(const std::string& name) const {
      // A name qualified by its schema ("dbo.Name") finds the procedure too.
      const size_t dot = name.rfind('.');
      const std::string bare = dot == std::string::npos ? name : name.substr(dot + 1);
      for (const TProcedure& p : FState->Procedures)
        if (p.Name == name || p.Name == bare) return p;
      throw TDbxError("Could not find stored procedure '" + name + "'.", "42000", 2812);
    }
    void Record(const std::string& sql, const std::vector<TDbxValue>& params) {
      FState->Calls.push_back({FNumber, sql, params});
    }
    void CheckAlive() {
      if (!FState->Alive[static_cast<size_t>(FNumber - 1)])
        throw TDbxError("General network error. Check your network documentation.", "08S01", 11);
    }
    void End(const char* text) {
      std::lock_guard<std::recursive_mutex> guard(FState->Lock);
      Record(text, {});
      CheckAlive();
      if (!FState->TransactionError.empty()) throw TDbxError(FState->TransactionError, "HY000", 0);
      if (!FInTransaction) throw TDbxError("Invalid transaction object", "25000", 0);
      FInTransaction = false;
    }

    std::shared_ptr<TState> FState;
    int FNumber = 0;
    bool FInTransaction = false;
  };

  std::string FHost;
  std::shared_ptr<TState> FState = std::make_shared<TState>();
};

}  // namespace mirvano::testing

/*
 * Implements the ODBC engine. ConnectOdbc allocates an environment handle and a connection handle,
 * connects, and hands both handles to a TOdbcConnection, which owns them and frees them. Prepared,
 * direct, catalog and procedure calls all follow the same path. Each one allocates a statement
 * handle and binds parameters through BindOne into ParamBuffer storage kept in a deque. It then
 * runs the SQL and passes the return code to ReadResults. ReadResults buffers the first result
 * set, drains the rest and closes the cursor. Every driver failure becomes a TDbxError through
 * Diagnostics, which masks the connection's secrets.
 */
#include "platform/dbx/OdbcEngine.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

// Texts cross the driver manager as UTF-8 on Linux (the drivers are told
// ClientCharset=UTF-8) and as UTF-16 through the wide routines on Windows,
// whose narrow routines would use the system code page.
#ifdef _WIN32
constexpr bool kWide = true;
// The C type used for every non-exact text parameter and column. It matches the byte form that
// DriverText produces and FromDriverText expects.
constexpr SQLSMALLINT kCText = SQL_C_WCHAR;
// Returns a UTF-16 copy of the UTF-8 text. Callers keep the copy in a named variable, because W
// hands out a pointer into it.
std::u16string Wide(const std::string& s) { return Utf8ToUtf16(s); }
// Points into s's own storage, so s must outlive the ODBC call that receives the pointer.
SQLWCHAR* W(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }
#else
// With narrow texts, BindOne counts characters as bytes.
constexpr bool kWide = false;
constexpr SQLSMALLINT kCText = SQL_C_CHAR;
// The narrow routines take texts they do not change through non-const pointers.
SQLCHAR* N(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }
#endif

// The wide copy lives until SQLPrepareW returns, because W points into it.
SQLRETURN OdbcPrepare(SQLHSTMT stmt, const std::string& sql) {
#ifdef _WIN32
  std::u16string w = Wide(sql);
  return SQLPrepareW(stmt, W(w), SQL_NTS);
#else
  return SQLPrepare(stmt, N(sql), SQL_NTS);
#endif
}

SQLRETURN OdbcExecDirect(SQLHSTMT stmt, const std::string& sql) {
#ifdef _WIN32
  std::u16string w = Wide(sql);
  return SQLExecDirectW(stmt, W(w), SQL_NTS);
#else
  return SQLExecDirect(stmt, N(sql), SQL_NTS);
#endif
}

// The connection never prompts the user. The completed connection string is written into out, and
// out is zeroed before returning, whether the connect succeeded or not.
SQLRETURN OdbcDriverConnect(SQLHDBC dbc, const std::string& connectString) {
  // The completed connection string that comes back may hold the password:
  // it is wiped at once.
#ifdef _WIN32
  std::u16string w = Wide(connectString);
  SQLWCHAR out[1024];
  SQLSMALLINT outLen = 0;
  const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, W(w), SQL_NTS, out, 1024, &outLen, SQL_DRIVER_NOPROMPT);
  // The UTF-16 copy of the connection string, which may hold the password, is overwritten before
  // it is destroyed.
  std::fill(w.begin(), w.end(), u'\0');
#else
  SQLCHAR out[1024];
  SQLSMALLINT outLen = 0;
  const SQLRETURN rc =
      SQLDriverConnect(dbc, nullptr, N(connectString), SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
#endif
  std::memset(out, 0, sizeof out);
  return rc;
}

// One diagnostic record; false when there is none.
bool OdbcDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec, std::string& state, SQLINTEGER& native,
                 std::string& text) {
  // The SQLSTATE buffer holds five characters and a terminator. A message longer than the buffer
  // comes back truncated with SQL_SUCCESS_WITH_INFO, which SQL_SUCCEEDED accepts. SQL_NO_DATA
  // after the last record makes this return false.
  SQLSMALLINT len = 0;
#ifdef _WIN32
  SQLWCHAR st[6] = {0};
  SQLWCHAR msg[1024] = {0};
  if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, rec, st, &native, msg, 1024, &len))) return false;
  state = Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(st)));
  text = Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(msg)));
#else
  SQLCHAR st[6] = {0};
  SQLCHAR msg[1024] = {0};
  if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, rec, st, &native, msg, sizeof msg, &len))) return false;
  state = reinterpret_cast<char*>(st);
  text = reinterpret_cast<char*>(msg);
#endif
  return true;
}

// Describes column c and reports its SQL type, size and decimal digits through the references.
// Names longer than 255 characters are cut to fit the buffer.
std::string OdbcColumnName(SQLHSTMT stmt, SQLUSMALLINT c, SQLSMALLINT& type, SQLULEN& size, SQLSMALLINT& scale) {
  SQLSMALLINT nameLen = 0, nullable = 0;
#ifdef _WIN32
  SQLWCHAR name[256] = {0};
  SQLDescribeColW(stmt, c, name, 256, &nameLen, &type, &size, &scale, &nullable);
  return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name)));
#else
  SQLCHAR name[256] = {0};
  SQLDescribeCol(stmt, c, name, sizeof name, &nameLen, &type, &size, &scale, &nullable);
  return reinterpret_cast<char*>(name);
#endif
}

// The catalog and the column-name pattern are passed as null, so every parameter column of the
// procedure comes back. An empty schema is also passed as null, so the schema does not narrow the
// search.
SQLRETURN OdbcProcedureColumns(SQLHSTMT stmt, const std::string& schema, const std::string& proc) {
#ifdef _WIN32
  std::u16string s = Wide(schema), p = Wide(proc);
  return SQLProcedureColumnsW(stmt, nullptr, 0, schema.empty() ? nullptr : W(s), schema.empty() ? 0 : SQL_NTS, W(p),
                              SQL_NTS, nullptr, 0);
#else
  // The copies give the narrow call writable buffers.
  std::string s = schema, p = proc;
  return SQLProcedureColumns(stmt, nullptr, 0, schema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data()),
                             schema.empty() ? 0 : SQL_NTS, reinterpret_cast<SQLCHAR*>(p.data()), SQL_NTS, nullptr, 0);
#endif
}

// A text as the driver takes it: UTF-8 bytes, or UTF-16 code units as bytes.
std::string DriverText(const std::string& utf8) {
#ifdef _WIN32
  // The byte count is twice the UTF-16 code-unit count. For example, "Smörgåsbord" is 13 UTF-8
  // bytes, 11 code units and 22 bytes.
  const std::u16string w = Wide(utf8);
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(char16_t));
#else
  return utf8;
#endif
}

// Reverses DriverText. An odd trailing byte is dropped by the integer division.
std::string FromDriverText(const std::string& bytes) {
#ifdef _WIN32
  std::u16string w(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(w.data(), bytes.data(), w.size() * sizeof(char16_t));
  return Utf16ToUtf8(w);
#else
  return bytes;
#endif
}

// SQL_NO_DATA counts as a failure here. Callers that expect SQL_NO_DATA test for it before calling
// Ok.
bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Removes the "[vendor][driver]" prefixes of an ODBC message.
std::string StripPrefixes(std::string text) {
  // Strips every leading bracket group, so "[A][B]Login failed" becomes "Login failed". An
  // unclosed "[" stops the loop and leaves the rest of the text as it is.
  while (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) break;
    text.erase(0, close + 1);
  }
  return text;
}

// Collects at most 20 diagnostic records. The SQLSTATE and native code come from the first record,
// and each distinct message becomes one line. When there are no records, fallback is used instead.
// Masking runs last, so it covers both the driver texts and the fallback.
TDbxError Diagnostics(SQLSMALLINT type, SQLHANDLE handle, const TDbxParams& secrets, const std::string& fallback) {
  std::string message, firstState;
  SQLINTEGER firstNative = 0;
  for (SQLSMALLINT rec = 1; rec <= 20; ++rec) {
    std::string state, text;
    SQLINTEGER native = 0;
    if (!OdbcDiagRec(type, handle, rec, state, native, text)) break;
    const std::string line = StripPrefixes(text);
    if (firstState.empty()) {
      firstState = state;
      firstNative = native;
    }
    // A line already contained anywhere in the collected text is skipped, so a message repeated
    // across records appears only once.
    if (message.find(line) != std::string::npos) continue;
    if (!message.empty()) message += "\n";
    message += line;
  }
  if (message.empty()) message = fallback;
  return TDbxError(DbxMaskSecrets(message, secrets), firstState, static_cast<int>(firstNative));
}

// For DECIMAL and NUMERIC, a precision of at most 19 with a scale of at most 4 maps to ftBCD. For
// example, NUMERIC(19,4) gives ftBCD, while NUMERIC(20,4) or NUMERIC(10,6) gives ftFMTBcd.
// Unlisted SQL types become ftString and are read as text by ReadValue's default branch.
TFieldType TypeOfSql(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR: return ftString;
    case SQL_WCHAR:
    case SQL_WVARCHAR: return ftWideString;
    case SQL_LONGVARCHAR: return ftMemo;
    case SQL_WLONGVARCHAR: return ftWideMemo;
    case SQL_TINYINT: return ftByte;
    case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_BIT: return ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ftFloat;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return (size <= 19 && scale <= 4) ? ftBCD : ftFMTBcd;
    case SQL_TYPE_DATE: return ftDate;
    case SQL_TYPE_TIME: return ftTime;
    case SQL_TYPE_TIMESTAMP: return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY: return ftVarBytes;
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_GUID: return ftGuid;
    default: return ftString;
  }
}

// Frees a statement handle when it goes out of scope.
struct TFreeStatement {
  // ExecuteDirect, ProcedureParams and ExecuteProcedure use this guard, so the handle is freed
  // even when binding or reading throws.
  SQLHSTMT Handle;
  ~TFreeStatement() { SQLFreeHandle(SQL_HANDLE_STMT, Handle); }
};

// One parameter's buffer; the addresses stay put while the statement runs.
struct ParamBuffer {
  // Holds the bytes for text, decimal, binary and output parameters. SQLBindParameter keeps
  // pointers to Data's storage and to Indicator until execution, so neither may be reallocated or
  // moved after binding.
  std::string Data;
  SQLLEN Indicator = 0;
  SQLBIGINT Int = 0;
  double Float = 0;
  unsigned char Bit = 0;
  SQL_TIMESTAMP_STRUCT Stamp{};
  SQL_DATE_STRUCT Date{};
};

class TOdbcConnection;

// Wraps a prepared handle that it frees when destroyed. Execute delegates to the owner's
// RunPrepared, so the connection must outlive every statement it prepared.
class TOdbcStatement : public IDbxStatement {
 public:
  TOdbcStatement(TOdbcConnection& owner, SQLHSTMT stmt) : FOwner(owner), FStmt(stmt) {}
  ~TOdbcStatement() override { SQLFreeHandle(SQL_HANDLE_STMT, FStmt); }
  TDbxResult Execute(const std::vector<TDbxValue>& params) override;

 private:
  TOdbcConnection& FOwner;
  SQLHSTMT FStmt;
};

class TOdbcConnection : public IDbxConnection {
 public:
  // FSecrets is passed to every Diagnostics call made on this connection.
  TOdbcConnection(SQLHENV env, SQLHDBC dbc, TDbxParams secrets) : FEnv(env), FDbc(dbc), FSecrets(std::move(secrets)) {}
  // Rolls back an open transaction before disconnecting. The connection handle is freed before the
  // environment handle, which ODBC requires.
  ~TOdbcConnection() override {
    if (FInTransaction) SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
    SQLDisconnect(FDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
  }

  std::unique_ptr<IDbxStatement> Prepare(const std::string& sql) override {
    SQLHSTMT stmt = AllocStatement();
    const SQLRETURN rc = OdbcPrepare(stmt, sql);
    if (!Ok(rc)) {
      // Diagnostics are read before the handle is freed, because the records live on the handle.
      TDbxError e = Diagnostics(SQL_HANDLE_STMT, stmt, FSecrets, "The statement could not be prepared");
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      throw e;
    }
    // The statement keeps the handle and frees it when it is destroyed.
    return std::make_unique<TOdbcStatement>(*this, stmt);
  }

  TDbxResult ExecuteDirect(const std::string& sql, const std::vector<TDbxValue>& params) override {
    SQLHSTMT stmt = AllocStatement();
    TFreeStatement guard{stmt};
    // A deque never moves existing elements on emplace_back, so each earlier binding's buffer
    // address stays valid while later parameters are added.
    std::deque<ParamBuffer> buffers;
    BindParams(stmt, params, buffers);
    const SQLRETURN rc = OdbcExecDirect(stmt, sql);
    // ReadResults throws the statement's diagnostics when execution failed. The guard then frees
    // the handle.
    return ReadResults(stmt, rc);
  }

  void StartTransaction(TDbxIsolation isolation) override {
    // Only one transaction at a time: a second StartTransaction is refused with SQLSTATE 25000
    // until Commit or Rollback.
    if (FInTransaction) throw TDbxError("A transaction is already active on this connection", "25000", 0);
    // This default is kept for any isolation value outside the switch.
    SQLULEN level = SQL_TXN_READ_COMMITTED;
    switch (isolation) {
      case TDbxIsolation::DirtyRead: level = SQL_TXN_READ_UNCOMMITTED; break;
      case TDbxIsolation::ReadCommitted: level = SQL_TXN_READ_COMMITTED; break;
      case TDbxIsolation::RepeatableRead: level = SQL_TXN_REPEATABLE_READ; break;
      case TDbxIsolation::Serializable: level = SQL_TXN_SERIALIZABLE; break;
    }
    // A driver without this isolation level keeps its own.
    SQLSetConnectAttr(FDbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), 0);
    // Turning autocommit off is what opens the transaction. If this fails, the call throws and
    // FInTransaction stays false.
    Check(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          "The transaction could not be started");
    FInTransaction = true;
  }

  void Commit() override { EndTransaction(SQL_COMMIT); }
  void Rollback() override { EndTransaction(SQL_ROLLBACK); }
  bool InTransaction() const override { return FInTransaction; }

  std::vector<TDbxProcParam> ProcedureParams(const std::string& name) override {
    SQLHSTMT stmt = AllocStatement();
    TFreeStatement guard{stmt};
    std::string schema, proc = name;
    // The split is at the last dot. "dbo.MyProc" gives schema "dbo" and procedure "MyProc".
    // "a.b.c" gives schema "a.b" and procedure "c".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
      schema = name.substr(0, dot);
      proc = name.substr(dot + 1);
    }
    const SQLRETURN rc = OdbcProcedureColumns(stmt, schema, proc);
    TDbxResult rows = ReadResults(stmt, rc);
    std::vector<TDbxProcParam> out;
    for (const auto& row : rows.Rows) {
      // The indexes follow the SQLProcedureColumns result layout: 3 is COLUMN_NAME, 4 is
      // COLUMN_TYPE, 5 is DATA_TYPE, 7 is COLUMN_SIZE and 9 is DECIMAL_DIGITS. Shorter rows are
      // ignored.
      if (row.size() < 10) continue;
      TDbxProcParam p;
      p.Name = row[3].AsText();
      switch (row[4].AsInt()) {
        case SQL_PARAM_INPUT_OUTPUT: p.Direction = TDbxParamDirection::InputOutput; break;
        case SQL_PARAM_OUTPUT: p.Direction = TDbxParamDirection::Output; break;
        case SQL_RETURN_VALUE: p.Direction = TDbxParamDirection::Result; break;
        // Result-set columns are not parameters, so they are left out of the list.
        case SQL_RESULT_COL: continue;
        default: p.Direction = TDbxParamDirection::Input; break;
      }
      p.Precision = static_cast<int>(row[7].AsInt());
      p.Scale = static_cast<int>(row[9].AsInt());
      p.DataType = TypeOfSql(static_cast<SQLSMALLINT>(row[5].AsInt()), static_cast<SQLULEN>(p.Precision),
                             static_cast<SQLSMALLINT>(p.Scale));
      out.push_back(p);
    }
    // No parameter rows at all is reported as a missing procedure, using SQLSTATE 42000 and native
    // code 2812.
    if (out.empty()) throw TDbxError("Could not find stored procedure '" + name + "'.", "42000", 2812);
    return out;
  }

  TDbxProcResult ExecuteProcedure(const std::string& name, const std::vector<TDbxProcParam>& params,
                                  const std::vector<TDbxValue>& values) override {
    std::string call = "{";
    size_t first = 0;
    // A leading Result parameter becomes the "? =" marker. Parameters Result, Input and Output for
    // P give "{? = call P(?,?)}". The result still binds at position 1, because binding below
    // counts every parameter.
    if (!params.empty() && params[0].Direction == TDbxParamDirection::Result) {
      call += "? = ";
      first = 1;
    }
    call += "call " + name + "(";
    for (size_t i = first; i < params.size(); ++i) call += i > first ? ",?" : "?";
    call += ")}";
    SQLHSTMT stmt = AllocStatement();
    TFreeStatement guard{stmt};
    std::deque<ParamBuffer> buffers;
    for (size_t i = 0; i < params.size(); ++i) {
      // values are matched to params by index. Missing trailing values are bound as Null.
      const TDbxValue v = i < values.size() ? values[i] : TDbxValue::Null();
      if (params[i].Direction == TDbxParamDirection::Input) {
        BindOne(stmt, static_cast<SQLUSMALLINT>(i + 1), v, buffers.emplace_back(), SQL_PARAM_INPUT);
      } else {
        // Outputs travel as text and are typed by their declaration.
        ParamBuffer& b = buffers.emplace_back();
        // The value's text is copied into the buffer for InputOutput parameters. An Output
        // parameter normally arrives as Null, which starts the buffer empty.
        b.Data = v.IsNull() ? std::string() : v.AsText();
        // Pads the buffer to 4000 bytes so the driver can write a returned value of up to that
        // size. Longer input texts are cut to 4000 bytes.
        b.Data.resize(4000, '\0');
        b.Indicator = v.IsNull() ? SQL_NULL_DATA : SQL_NTS;
        const SQLSMALLINT io = params[i].Direction == TDbxParamDirection::InputOutput ? SQL_PARAM_INPUT_OUTPUT
                                                                                      : SQL_PARAM_OUTPUT;
        Check(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), io, SQL_C_CHAR, SQL_VARCHAR, 4000, 0,
                               b.Data.data(), static_cast<SQLLEN>(b.Data.size()), &b.Indicator),
              stmt, "A parameter could not be bound");
      }
    }
    const SQLRETURN rc = OdbcExecDirect(stmt, call);
    TDbxProcResult out;
    // ReadResults drains every result with SQLMoreResults before the buffers are read. ODBC fills
    // output parameters only after all results are processed.
    out.Result = ReadResults(stmt, rc);
    for (size_t i = 0; i < params.size(); ++i) {
      const ParamBuffer& b = buffers[i];
      if (params[i].Direction == TDbxParamDirection::Input) {
        // Input parameters are echoed back unchanged, so Outputs keeps one entry per parameter in
        // declaration order.
        out.Outputs.push_back(i < values.size() ? values[i] : TDbxValue::Null());
      } else if (b.Indicator == SQL_NULL_DATA) {
        out.Outputs.push_back(TDbxValue::Null());
      } else {
        // The driver ends the returned text with a terminator. Constructing from c_str cuts the
        // 4000-byte padding at that point.
        const std::string text(b.Data.c_str());
        const TFieldType t = params[i].DataType;
        double dt;
        // Output texts are converted by declared type. A value that does not parse as the declared
        // kind stays text.
        if ((t == ftBCD || t == ftFMTBcd) && DbxIsDecimalText(text))
          out.Outputs.push_back(TDbxValue::FromDecimal(text));
        else if ((t == ftInteger || t == ftSmallint || t == ftLargeint || t == ftByte) && DbxIsDecimalText(text))
          out.Outputs.push_back(TDbxValue::FromInt(std::strtoll(text.c_str(), nullptr, 10)));
        else if ((t == ftDateTime || t == ftDate || t == ftTime) && DbxTryIsoToDateTime(text, dt))
          out.Outputs.push_back(TDbxValue::FromDateTime(dt));
        else
          out.Outputs.push_back(TDbxValue::FromText(text));
      }
    }
    return out;
  }

  TDbxResult RunPrepared(SQLHSTMT stmt, const std::vector<TDbxValue>& params) {
    // Closing discards any cursor left by an earlier run. Resetting drops the old bindings, whose
    // buffers were destroyed when the previous call returned.
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    std::deque<ParamBuffer> buffers;
    BindParams(stmt, params, buffers);
    const SQLRETURN rc = SQLExecute(stmt);
    return ReadResults(stmt, rc);
  }

 private:
  // Failure is reported with the connection's diagnostics, because no statement handle exists yet.
  SQLHSTMT AllocStatement() {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &stmt), "No statement handle");
    return stmt;
  }

  // Reads the connection's diagnostic records.
  void Check(SQLRETURN rc, const char* what) {
    if (!Ok(rc)) throw Diagnostics(SQL_HANDLE_DBC, FDbc, FSecrets, what);
  }
  // Reads the given statement's diagnostic records.
  void Check(SQLRETURN rc, SQLHSTMT stmt, const char* what) {
    if (!Ok(rc)) throw Diagnostics(SQL_HANDLE_STMT, stmt, FSecrets, what);
  }

  void EndTransaction(SQLSMALLINT completion) {
    // Commit or Rollback without an open transaction fails with SQLSTATE 25000.
    if (!FInTransaction) throw TDbxError("Invalid transaction object", "25000", 0);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, completion);
    // If ending the transaction fails, FInTransaction stays true, so the caller can still roll
    // back.
    if (!Ok(rc)) throw Diagnostics(SQL_HANDLE_DBC, FDbc, FSecrets, "The transaction could not be ended");
    // The flag is cleared before autocommit is restored. A failure to restore it therefore still
    // leaves the connection marked as outside any transaction.
    FInTransaction = false;
    Check(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          "Autocommit could not be restored");
  }

  // ODBC parameter numbers start at 1, so params[0] binds to marker 1.
  void BindParams(SQLHSTMT stmt, const std::vector<TDbxValue>& params, std::deque<ParamBuffer>& buffers) {
    for (size_t i = 0; i < params.size(); ++i)
      BindOne(stmt, static_cast<SQLUSMALLINT>(i + 1), params[i], buffers.emplace_back(), SQL_PARAM_INPUT);
  }

  void BindOne(SQLHSTMT stmt, SQLUSMALLINT index, const TDbxValue& v, ParamBuffer& b, SQLSMALLINT io) {
    // These defaults describe a Null parameter: VARCHAR of size 1 with no data and an
    // SQL_NULL_DATA indicator.
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    switch (v.Kind()) {
      case TDbxKind::Null:
        b.Indicator = SQL_NULL_DATA;
        data = nullptr;
        break;
      case TDbxKind::Boolean:
        b.Bit = v.AsBool() ? 1 : 0;
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        data = &b.Bit;
        break;
      case TDbxKind::Integer:
        b.Int = v.AsInt();
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        size = 19;
        data = &b.Int;
        break;
      case TDbxKind::Float:
        b.Float = v.AsFloat();
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        data = &b.Float;
        break;
      // Decimals travel as SQL_C_CHAR text. "-123.45" gives point 4, integer digits 4 - 1 = 3 and
      // scale 2, so it binds as DECIMAL(5,2). "0" gives DECIMAL(1,0).
      case TDbxKind::Decimal: {
        b.Data = v.AsDecimalText();
        const size_t point = b.Data.find('.');
        const size_t intDigits = (point == std::string::npos ? b.Data.size() : point) - (b.Data[0] == '-' ? 1 : 0);
        const size_t scale = point == std::string::npos ? 0 : b.Data.size() - point - 1;
        sqlType = SQL_DECIMAL;
        size = static_cast<SQLULEN>(std::max<size_t>(intDigits + scale, 1));
        digits = static_cast<SQLSMALLINT>(scale);
        b.Indicator = static_cast<SQLLEN>(b.Data.size());
        data = b.Data.data();
        bufferLength = static_cast<SQLLEN>(b.Data.size());
        break;
      }
      case TDbxKind::Text: {
        const std::string text = v.AsText();
        // Any byte at or above 0x80 marks the text as non-ASCII, which makes the SQL type a wide
        // one even for narrow buffers.
        bool ascii = true;
        for (unsigned char c : text)
          if (c >= 0x80) ascii = false;
        b.Data = DriverText(text);
        // The column size counts characters. On Linux that is the UTF-8 byte count: "Smörgåsbord"
        // binds as WVARCHAR(13) with 13 bytes. On Windows it binds as WVARCHAR(11) with 22 bytes.
        const size_t chars = kWide ? b.Data.size() / 2 : b.Data.size();
        cType = kCText;
        const bool wide = kWide || !ascii;
        // More than 4000 characters switches to the long types. An empty text binds with size 1
        // and indicator 0, so it stays an empty string rather than Null.
        sqlType = chars > 4000 ? (wide ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR) : (wide ? SQL_WVARCHAR : SQL_VARCHAR);
        size = static_cast<SQLULEN>(std::max<size_t>(chars, 1));
        b.Indicator = static_cast<SQLLEN>(b.Data.size());
        data = b.Data.data();
        bufferLength = static_cast<SQLLEN>(b.Data.size());
        break;
      }
      case TDbxKind::Date: {
        const TSQLTimeStamp ts = DbxDecodeDateTime(v.AsDateTime());
        b.Date.year = static_cast<SQLSMALLINT>(ts.Year);
        b.Date.month = static_cast<SQLUSMALLINT>(ts.Month);
        b.Date.day = static_cast<SQLUSMALLINT>(ts.Day);
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        size = 10;
        data = &b.Date;
        break;
      }
      // Time values bind as full timestamps, whose date part comes from the same decoded value.
      case TDbxKind::Time:
      case TDbxKind::DateTime: {
        const TSQLTimeStamp ts = DbxDecodeDateTime(v.AsDateTime());
        b.Stamp.year = static_cast<SQLSMALLINT>(ts.Year);
        b.Stamp.month = static_cast<SQLUSMALLINT>(ts.Month);
        b.Stamp.day = static_cast<SQLUSMALLINT>(ts.Day);
        b.Stamp.hour = static_cast<SQLUSMALLINT>(ts.Hour);
        b.Stamp.minute = static_cast<SQLUSMALLINT>(ts.Minute);
        b.Stamp.second = static_cast<SQLUSMALLINT>(ts.Second);
        // Milliseconds become nanoseconds. For example, 997 ms gives a fraction of 997000000.
        b.Stamp.fraction = static_cast<SQLUINTEGER>(ts.Fractions) * 1000000u;
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // Size 23 and 3 fractional digits cover "yyyy-mm-dd hh:mm:ss.fff".
        size = 23;
        digits = 3;
        data = &b.Stamp;
        break;
      }
      case TDbxKind::Bytes:
        b.Data = v.RawBytes();
        cType = SQL_C_BINARY;
        // More than 8000 bytes switches to LONGVARBINARY.
        sqlType = b.Data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        size = static_cast<SQLULEN>(std::max<size_t>(b.Data.size(), 1));
        b.Indicator = static_cast<SQLLEN>(b.Data.size());
        data = b.Data.data();
        bufferLength = static_cast<SQLLEN>(b.Data.size());
        break;
    }
    Check(SQLBindParameter(stmt, index, io, cType, sqlType, size, digits, data, bufferLength, &b.Indicator), stmt,
          "A parameter could not be bound");
  }

  // Reads the first result set fully and drains the rest of the batch.
  TDbxResult ReadResults(SQLHSTMT stmt, SQLRETURN rc) {
    // SQL_NO_DATA, for example from a statement that touched no rows, gives RowsAffected 0 and
    // skips the loop below.
    TDbxResult result;
    if (rc == SQL_NO_DATA) {
      result.RowsAffected = 0;
    } else if (!Ok(rc)) {
      // The diagnostics are read before the cursor is closed.
      TDbxError e = Diagnostics(SQL_HANDLE_STMT, stmt, FSecrets, "The statement failed");
      SQLFreeStmt(stmt, SQL_CLOSE);
      throw e;
    }
    try {
      for (bool more = rc != SQL_NO_DATA; more;) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        // Only the first result set with columns is read. Any later one is discarded by
        // SQLMoreResults.
        if (columns > 0 && !result.HasResultSet) {
          ReadResultSet(stmt, columns, result);
        } else if (columns == 0) {
          SQLLEN count = -1;
          // Before any result set has been read, each later non-negative count replaces the
          // earlier one. A batch of an INSERT of 3 rows followed by an UPDATE of 5 rows reports 5.
          // A count of -1 means unknown and is ignored.
          if (Ok(SQLRowCount(stmt, &count)) && count >= 0 && !result.HasResultSet) result.RowsAffected = count;
        }
        const SQLRETURN next = SQLMoreResults(stmt);
        if (next == SQL_NO_DATA) break;
        if (!Ok(next)) throw Diagnostics(SQL_HANDLE_STMT, stmt, FSecrets, "The statement failed");
      }
    } catch (...) {
      // A failure while rows are read (a lock time-out, a deadlock) leaves no
      // pending result behind: the connection's next statement must run.
      SQLFreeStmt(stmt, SQL_CLOSE);
      throw;
    }
    // The cursor is closed on success too, so the handle can run again.
    SQLFreeStmt(stmt, SQL_CLOSE);
    return result;
  }

  // Fills the columns first, then buffers every row. RowsAffected becomes the number of rows
  // fetched.
  void ReadResultSet(SQLHSTMT stmt, SQLSMALLINT columns, TDbxResult& result) {
    result.HasResultSet = true;
    std::vector<SQLSMALLINT> sqlTypes;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      SQLSMALLINT type = 0, scale = 0;
      SQLULEN size = 0;
      TDbxColumn col;
      col.Name = OdbcColumnName(stmt, c, type, size, scale);
      col.DataType = TypeOfSql(type, size, scale);
      // Large sizes, such as those reported for long columns, are clamped to the largest int.
      col.Size = static_cast<int>(size > 0x7fffffff ? 0x7fffffff : size);
      col.Precision = col.Size;
      col.Scale = scale;
      result.Columns.push_back(col);
      // The raw SQL types are kept because ReadValue picks the C type from them rather than from
      // the field type.
      sqlTypes.push_back(type);
    }
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
      if (!Ok(rc)) throw Diagnostics(SQL_HANDLE_STMT, stmt, FSecrets, "Reading a row failed");
      std::vector<TDbxValue> row;
      for (SQLSMALLINT c = 1; c <= columns; ++c)
        row.push_back(ReadValue(stmt, c, sqlTypes[static_cast<size_t>(c - 1)], result.Columns[static_cast<size_t>(c - 1)].DataType));
      result.Rows.push_back(std::move(row));
    }
    result.RowsAffected = static_cast<int64_t>(result.Rows.size());
  }

  // All integer SQL types are read as 64-bit values. Floats are read as doubles, and dates and
  // timestamps as timestamp structs. Binary data is read in chunks. Everything else is read as
  // text and then typed.
  TDbxValue ReadValue(SQLHSTMT stmt, SQLUSMALLINT c, SQLSMALLINT sqlType, TFieldType fieldType) {
    SQLLEN ind = 0;
    auto check = [&](SQLRETURN rc) {
      if (!Ok(rc)) throw Diagnostics(SQL_HANDLE_STMT, stmt, FSecrets, "Reading a column failed");
    };
    switch (sqlType) {
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT: {
        SQLBIGINT v = 0;
        check(SQLGetData(stmt, c, SQL_C_SBIGINT, &v, 0, &ind));
        return ind == SQL_NULL_DATA ? TDbxValue::Null() : TDbxValue::FromInt(v);
      }
      case SQL_BIT: {
        unsigned char v = 0;
        check(SQLGetData(stmt, c, SQL_C_BIT, &v, 0, &ind));
        return ind == SQL_NULL_DATA ? TDbxValue::Null() : TDbxValue::FromBool(v != 0);
      }
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE: {
        double v = 0;
        check(SQLGetData(stmt, c, SQL_C_DOUBLE, &v, 0, &ind));
        return ind == SQL_NULL_DATA ? TDbxValue::Null() : TDbxValue::FromFloat(v);
      }
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT v{};
        check(SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind));
        if (ind == SQL_NULL_DATA) return TDbxValue::Null();
        // Nanoseconds are rounded to milliseconds. 997000000 gives 997. 999600000 rounds to 1000
        // and is held at 999, so the second never rolls over.
        int ms = static_cast<int>((v.fraction + 500000u) / 1000000u);
        if (ms > 999) ms = 999;
        const TSQLTimeStamp ts{v.year, v.month, v.day, v.hour, v.minute, v.second, ms};
        const double dt = DbxEncodeDateTime(ts);
        // DATE columns keep their date-only kind, because TypeOfSql maps them to ftDate.
        return fieldType == ftDate ? TDbxValue::FromDate(dt) : TDbxValue::FromDateTime(dt);
      }
      case SQL_BINARY:
      case SQL_VARBINARY:
      case SQL_LONGVARBINARY: {
        std::string data;
        if (!ReadChunks(stmt, c, SQL_C_BINARY, data)) return TDbxValue::Null();
        return TDbxValue::FromBytes(std::move(data));
      }
      default: {
        // Exact numbers come as plain ASCII text; other texts in the
        // driver's text form.
        const bool exact = sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC;
        std::string text;
        // Exact numbers use SQL_C_CHAR on every platform, so no code-page or UTF-16 conversion is
        // applied to them.
        if (!ReadChunks(stmt, c, exact ? SQL_C_CHAR : kCText, text)) return TDbxValue::Null();
        if (!exact) text = FromDriverText(text);
        if ((sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC)) {
          // Drivers may omit the leading zero. ".5" becomes "0.5" and "-.5" becomes "-0.5" before
          // the decimal check. Text that still fails the check falls through to plain text.
          if (!text.empty() && text[0] == '.') text.insert(0, "0");
          if (text.size() > 1 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
          if (DbxIsDecimalText(text)) return TDbxValue::FromDecimal(text);
        }
        // TIME columns reach this branch as text and become time values when they parse as ISO.
        // Otherwise they stay text.
        if (sqlType == SQL_TYPE_TIME || fieldType == ftTime) {
          double dt;
          if (DbxTryIsoToDateTime(text, dt)) return TDbxValue::FromTime(dt);
        }
        return TDbxValue::FromText(std::move(text));
      }
    }
  }

  // Reads a text or binary column in pieces; false for Null.
  bool ReadChunks(SQLHSTMT stmt, SQLUSMALLINT c, SQLSMALLINT cType, std::string& out) {
    // Each SQLGetData call returns the next piece. Character types end every piece with a
    // terminator: 1 byte for SQL_C_CHAR and 2 for SQL_C_WCHAR. Binary data uses none.
    char buffer[4096];
    const size_t terminator = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? 2 : 0;
    for (;;) {
      SQLLEN ind = 0;
      const SQLRETURN rc = SQLGetData(stmt, c, cType, buffer, sizeof buffer, &ind);
      if (rc == SQL_NO_DATA) return true;
      if (!Ok(rc)) throw Diagnostics(SQL_HANDLE_STMT, stmt, FSecrets, "Reading a column failed");
      if (ind == SQL_NULL_DATA) return false;
      size_t got;
      // Only the bytes actually in the buffer are appended. A 10000-byte SQL_C_CHAR value arrives
      // as 4095 + 4095 + 1810 bytes, and the last call returns SQL_SUCCESS.
      if (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > sizeof buffer - terminator)
        got = sizeof buffer - terminator;
      else
        got = static_cast<size_t>(ind);
      out.append(buffer, got);
      // SQL_SUCCESS_WITH_INFO means the value was truncated and more pieces follow. An empty value
      // returns true with nothing appended, so it reads as empty text rather than Null.
      if (rc == SQL_SUCCESS) return true;
    }
  }

  // The environment is owned by this connection and freed after FDbc.
  SQLHENV FEnv;
  SQLHDBC FDbc;
  TDbxParams FSecrets;
  // True exactly while autocommit is off after a successful StartTransaction.
  bool FInTransaction = false;
};

TDbxResult TOdbcStatement::Execute(const std::vector<TDbxValue>& params) { return FOwner.RunPrepared(FStmt, params); }

}  // namespace

// The ODBC version is set on the environment before the connection handle is allocated, and the
// login timeout is set before connecting, as ODBC requires. Failures free whatever was allocated
// and throw masked diagnostics. A missing driver manager has no handle to read diagnostics from,
// so it reports IM004 directly.
std::unique_ptr<IDbxConnection> ConnectOdbc(const std::string& connectString, const TDbxParams& secrets,
                                            int loginTimeoutSeconds) {
  SQLHENV env = SQL_NULL_HENV;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) throw TDbxError("The ODBC driver manager is not available", "IM004", 0);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    TDbxError e = Diagnostics(SQL_HANDLE_ENV, env, secrets, "No ODBC connection handle");
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw e;
  }
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
  const SQLRETURN rc = OdbcDriverConnect(dbc, connectString);
  if (!Ok(rc)) {
    TDbxError e = Diagnostics(SQL_HANDLE_DBC, dbc, secrets, "The connection to the database server failed");
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw e;
  }
  return std::make_unique<TOdbcConnection>(env, dbc, secrets);
}

}  // namespace mirvano

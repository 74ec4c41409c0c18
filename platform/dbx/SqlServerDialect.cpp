#include "platform/dbx/SqlServerDialect.h"

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "platform/dbx/DbxTypes.h"

namespace mirvano {

namespace {

enum class TokKind { Space, Comment, Word, Literal, Ident, Var, SysVar, Number, Punct };

struct Token {
  TokKind Kind;
  std::string Text;
};

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool IsWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Unsupported(const std::string& construct) {
  throw TDbxError("The embedded database does not support the SQL Server construct " + construct, "42000", 0);
}

std::vector<Token> Tokenize(const std::string& sql) {
  std::vector<Token> out;
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    size_t j = i + 1;
    TokKind kind = TokKind::Punct;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      while (j < n && (sql[j] == ' ' || sql[j] == '\t' || sql[j] == '\r' || sql[j] == '\n')) ++j;
      kind = TokKind::Space;
    } else if (c == '-' && j < n && sql[j] == '-') {
      while (j < n && sql[j] != '\n') ++j;
      kind = TokKind::Comment;
    } else if (c == '/' && j < n && sql[j] == '*') {
      const size_t end = sql.find("*/", i + 2);
      j = end == std::string::npos ? n : end + 2;
      kind = TokKind::Comment;
    } else if (c == '\'' || c == '"') {
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      kind = c == '\'' ? TokKind::Literal : TokKind::Ident;
    } else if (c == '[') {
      const size_t end = sql.find(']', i);
      j = end == std::string::npos ? n : end + 1;
      kind = TokKind::Ident;
    } else if (c == '@' && j < n && sql[j] == '@') {
      j = i + 2;
      while (j < n && IsWordChar(sql[j])) ++j;
      kind = TokKind::SysVar;
    } else if (c == '@') {
      while (j < n && IsWordChar(sql[j])) ++j;
      kind = TokKind::Var;
    } else if (IsWordStart(c)) {
      while (j < n && IsWordChar(sql[j])) ++j;
      kind = TokKind::Word;
    } else if (IsDigit(c)) {
      if (c == '0' && j < n && (sql[j] == 'x' || sql[j] == 'X')) {  // 0x1F
        ++j;
        while (j < n && IsWordChar(sql[j])) ++j;
      } else {
        while (j < n && (IsDigit(sql[j]) || sql[j] == '.')) ++j;
        // an exponent: 1e5, 2.5E-3
        if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
          size_t k = j + 1;
          if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
          if (k < n && IsDigit(sql[k])) {
            j = k;
            while (j < n && IsDigit(sql[j])) ++j;
          }
        }
      }
      kind = TokKind::Number;
    } else if ((c == '>' || c == '<' || c == '!') && j < n && (sql[j] == '=' || sql[j] == '>')) {
      ++j;
    }
    out.push_back({kind, sql.substr(i, j - i)});
    i = j;
  }
  return out;
}

bool Significant(const Token& t) { return t.Kind != TokKind::Space && t.Kind != TokKind::Comment; }

// The significant tokens' positions.
std::vector<size_t> SignificantIndexes(const std::vector<Token>& tokens) {
  std::vector<size_t> out;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (Significant(tokens[i])) out.push_back(i);
  return out;
}

std::string Normalized(const std::vector<Token>& tokens, const std::vector<size_t>& sig, size_t from = 0) {
  std::string s;
  for (size_t k = from; k < sig.size(); ++k) {
    if (!s.empty()) s += ' ';
    s += Upper(tokens[sig[k]].Text);
  }
  return s;
}

// A savepoint or transaction name as written (brackets removed).
std::string NameOf(const Token& t) {
  if (t.Kind == TokKind::Ident && t.Text.size() >= 2) return t.Text.substr(1, t.Text.size() - 2);
  return t.Text;
}

const std::set<std::string>& TableHints() {
  static const std::set<std::string> hints = {
      "NOLOCK",  "ROWLOCK", "UPDLOCK",  "HOLDLOCK", "READPAST",          "READCOMMITTED", "READUNCOMMITTED",
      "REPEATABLEREAD", "SERIALIZABLE", "TABLOCK", "TABLOCKX", "PAGLOCK", "XLOCK", "NOWAIT",
      "READCOMMITTEDLOCK", "FASTFIRSTROW"};
  return hints;
}

const std::set<std::string>& ServerStatements() {
  static const std::set<std::string> words = {
      "OPTION", "EXEC",  "EXECUTE", "DBCC",  "DECLARE", "IF",      "WHILE",    "PRINT",   "RAISERROR",
      "GOTO",   "WAITFOR", "MERGE", "OUTPUT", "APPLY",  "PIVOT",   "UNPIVOT",  "IDENTITY", "TRUNCATE"};
  return words;
}

const std::set<std::string>& ServerFunctions() {
  static const std::set<std::string> names = {
      "CHARINDEX",  "DATEADD",     "DATEDIFF", "DATEPART",   "DATENAME",  "LEN",       "LEFT",
      "RIGHT",      "STUFF",     "NEWID",       "SCOPE_IDENTITY", "IDENT_CURRENT", "OBJECT_ID", "DB_NAME",
      "SUSER_SNAME", "HOST_NAME", "APP_NAME",   "XACT_STATE", "ERROR_MESSAGE", "GETUTCDATE", "SYSDATETIME",
      "ISNUMERIC",  "ISDATE",    "STR",         "SPACE",    "REPLICATE",  "PATINDEX",  "DATALENGTH", "YEAR",
      "MONTH",      "DAY",       "CEILING",     "SQUARE",   "POWER",      "NCHAR",     "EOMONTH",   "FORMAT",
      "TRY_CONVERT", "TRY_CAST", "IIF",         "CHOOSE",   "STRING_AGG", "CONCAT_WS", "QUOTENAME", "USER_NAME"};
  return names;
}

const std::map<std::string, std::string>& ServerVariables() {
  static const std::map<std::string, std::string> vars = {
      {"@@TRANCOUNT", "mirvano_trancount()"}, {"@@SPID", "mirvano_spid()"},
      {"@@IDENTITY", "mirvano_identity()"},   {"@@ROWCOUNT", "mirvano_rowcount()"},
      {"@@LOCK_TIMEOUT", "mirvano_lock_timeout()"}};
  return vars;
}

const std::set<std::string>& InertSessionOptions() {
  static const std::set<std::string> options = {
      "NOCOUNT",       "ANSI_NULLS",        "ANSI_WARNINGS",  "ANSI_PADDING",           "QUOTED_IDENTIFIER",
      "ARITHABORT",    "CONCAT_NULL_YIELDS_NULL", "XACT_ABORT", "NUMERIC_ROUNDABORT", "ANSI_NULL_DFLT_ON",
      "DEADLOCK_PRIORITY", "DATEFORMAT",    "DATEFIRST",      "LANGUAGE",               "TEXTSIZE"};
  return options;
}

bool IsWord(const Token& t, const char* upperWord) { return t.Kind == TokKind::Word && Upper(t.Text) == upperWord; }
bool IsPunct(const Token& t, const char* p) { return t.Kind == TokKind::Punct && t.Text == p; }

// Transaction statements: SAVE/ROLLBACK/BEGIN/COMMIT TRAN[SACTION] [name].
bool TranslateTransaction(const std::vector<Token>& tokens, const std::vector<size_t>& sig, size_t from,
                          TEmbeddedStatement& out) {
  if (from >= sig.size()) return false;
  const std::string verb = Upper(tokens[sig[from]].Text);
  size_t k = from + 1;
  bool tranWord = false;
  if (k < sig.size() && (IsWord(tokens[sig[k]], "TRAN") || IsWord(tokens[sig[k]], "TRANSACTION") ||
                         ((verb == "COMMIT" || verb == "ROLLBACK") && IsWord(tokens[sig[k]], "WORK")))) {
    tranWord = true;
    ++k;
  }
  std::string name;
  if (k < sig.size() && (tokens[sig[k]].Kind == TokKind::Word || tokens[sig[k]].Kind == TokKind::Ident)) {
    name = NameOf(tokens[sig[k]]);
    ++k;
  }
  while (k < sig.size() && IsPunct(tokens[sig[k]], ";")) ++k;
  if (k != sig.size()) return false;
  if (verb == "SAVE" && tranWord && !name.empty()) {
    out.Kind = TEmbeddedStatement::skSavepoint;
  } else if (verb == "ROLLBACK") {
    out.Kind = name.empty() ? TEmbeddedStatement::skRollbackTran : TEmbeddedStatement::skRollbackTo;
  } else if (verb == "BEGIN" && tranWord) {
    out.Kind = TEmbeddedStatement::skBeginTran;
  } else if (verb == "COMMIT") {
    out.Kind = TEmbeddedStatement::skCommitTran;
  } else {
    return false;
  }
  out.Name = name;
  return true;
}

bool TranslateSet(const std::vector<Token>& tokens, const std::vector<size_t>& sig, TEmbeddedStatement& out) {
  if (sig.empty() || !IsWord(tokens[sig[0]], "SET") || sig.size() < 2) return false;
  const std::string option = Upper(tokens[sig[1]].Text);
  const std::string rest = Normalized(tokens, sig, 1);
  if (option == "TRANSACTION") {
    static const char* const levels[] = {"READ UNCOMMITTED", "READ COMMITTED", "REPEATABLE READ", "SERIALIZABLE",
                                         "SNAPSHOT"};
    for (const char* level : levels) {
      if (rest == std::string("TRANSACTION ISOLATION LEVEL ") + level) {
        out.Kind = TEmbeddedStatement::skIsolation;
        out.Option = level;
        return true;
      }
    }
    Unsupported("SET " + rest);
  }
  if (option == "LOCK_TIMEOUT") {
    size_t k = 2;
    bool negative = false;
    if (k < sig.size() && IsPunct(tokens[sig[k]], "-")) {
      negative = true;
      ++k;
    }
    if (k + 1 != sig.size() || tokens[sig[k]].Kind != TokKind::Number) Unsupported("SET " + rest);
    out.Kind = TEmbeddedStatement::skLockTimeout;
    out.Value = std::strtol(tokens[sig[k]].Text.c_str(), nullptr, 10) * (negative ? -1 : 1);
    return true;
  }
  if (InertSessionOptions().count(option) != 0) {
    out.Kind = TEmbeddedStatement::skNoOp;
    out.Option = option;
    return true;
  }
  // SET on a column list of an UPDATE never starts a statement, so any other
  // SET here is a session option this engine does not know.
  Unsupported("SET " + option);
}

// Date and time types: the embedded engine keeps dates as ISO texts and its
// CAST to such a type makes a number of them, so no conversion to one is
// translated.
bool IsDateTimeType(const std::string& upperName) {
  static const std::set<std::string> names = {"DATETIME", "SMALLDATETIME", "DATE", "TIME", "DATETIME2",
                                              "DATETIMEOFFSET", "TIMESTAMP"};
  return names.count(upperName) != 0;
}

// The index of the next significant token from i on; tokens.size() when none.
size_t SignificantFrom(const std::vector<Token>& tokens, size_t i) {
  while (i < tokens.size() && !Significant(tokens[i])) ++i;
  return i;
}

// CONVERT(type, expression) is CAST(expression AS type) on the server and
// becomes that here; CONVERT with a style (the third argument) and
// conversions to date or time types fail naming them, and so does CAST to a
// date or time type. Nested conversions are rewritten as well.
std::vector<Token> RewriteConversions(const std::vector<Token>& tokens) {
  std::vector<Token> out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const size_t open = SignificantFrom(tokens, i + 1);
    const bool call = t.Kind == TokKind::Word && open < tokens.size() && IsPunct(tokens[open], "(");
    if (call && IsWord(t, "CAST")) {
      // The type follows the AS at the call's own level.
      int depth = 0;
      for (size_t k = open; k < tokens.size(); ++k) {
        if (IsPunct(tokens[k], "(")) ++depth;
        if (IsPunct(tokens[k], ")") && --depth == 0) break;
        if (depth == 1 && IsWord(tokens[k], "AS")) {
          const size_t type = SignificantFrom(tokens, k + 1);
          if (type < tokens.size() && IsDateTimeType(Upper(tokens[type].Text)))
            Unsupported("CAST AS " + Upper(tokens[type].Text));
          break;
        }
      }
    }
    if (!call || !IsWord(t, "CONVERT")) {
      out.push_back(t);
      continue;
    }
    // CONVERT ( type , expression [, style] )
    std::vector<Token> type, expression;
    std::vector<Token>* part = &type;
    int depth = 0;
    size_t k = open + 1;
    for (; k < tokens.size(); ++k) {
      const Token& u = tokens[k];
      if (IsPunct(u, "(")) ++depth;
      if (IsPunct(u, ")") && depth-- == 0) break;
      if (depth == 0 && IsPunct(u, ",")) {
        if (part == &expression) Unsupported("CONVERT() with a style");
        part = &expression;
        continue;
      }
      part->push_back(u);
    }
    const size_t typeName = SignificantFrom(type, 0);
    if (k >= tokens.size() || part != &expression || typeName >= type.size()) Unsupported("CONVERT()");
    if (IsDateTimeType(Upper(type[typeName].Text))) Unsupported("CONVERT() to " + Upper(type[typeName].Text));
    while (!expression.empty() && expression.back().Kind == TokKind::Space) expression.pop_back();
    while (!type.empty() && type.back().Kind == TokKind::Space) type.pop_back();
    const size_t from = SignificantFrom(expression, 0);
    out.push_back({TokKind::Word, "CAST"});
    out.push_back({TokKind::Punct, "("});
    for (Token& u : RewriteConversions(std::vector<Token>(expression.begin() + static_cast<std::ptrdiff_t>(from),
                                                          expression.end())))
      out.push_back(std::move(u));
    out.push_back({TokKind::Space, " "});
    out.push_back({TokKind::Word, "AS"});
    out.push_back({TokKind::Space, " "});
    out.insert(out.end(), type.begin() + static_cast<std::ptrdiff_t>(typeName), type.end());
    out.push_back({TokKind::Punct, ")"});
    i = k;
  }
  return out;
}

// "DELETE T ..." names its table without FROM on the server; here it needs
// the FROM. The server's second FROM (rows of the table picked through a
// join) has no plain form and fails naming it.
void RewriteDelete(std::vector<Token>& tokens) {
  const size_t verb = SignificantFrom(tokens, 0);
  if (verb >= tokens.size() || !IsWord(tokens[verb], "DELETE")) return;
  const size_t next = SignificantFrom(tokens, verb + 1);
  if (next < tokens.size() && !IsWord(tokens[next], "FROM"))
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(verb) + 1,
                  {Token{TokKind::Space, " "}, Token{TokKind::Word, "FROM"}});
  int depth = 0;
  int froms = 0;
  for (const Token& t : tokens) {
    if (IsPunct(t, "(")) ++depth;
    if (IsPunct(t, ")")) --depth;
    if (depth == 0 && IsWord(t, "FROM") && ++froms > 1) Unsupported("DELETE with a second FROM");
  }
}

// The hints that hold back other writers until the transaction ends.
bool IsUpdateLockHint(const std::string& upperWord) {
  return upperWord == "UPDLOCK" || upperWord == "XLOCK" || upperWord == "TABLOCKX";
}

std::string TranslateGeneral(const std::vector<Token>& tokens, bool& updateLock) {
  std::string out;
  std::map<int, std::string> pendingLimit;  // by parenthesis depth
  int depth = 0;
  std::string prevSig;                      // upper text of the previous significant token
  TokKind prevSigKind = TokKind::Space;
  // Trailing semicolons go after a LIMIT that the TOP translation appends.
  size_t end = tokens.size();
  while (end > 0 && (!Significant(tokens[end - 1]) || IsPunct(tokens[end - 1], ";"))) --end;

  auto nextSig = [&](size_t i) {
    size_t j = i + 1;
    while (j < end && !Significant(tokens[j])) ++j;
    return j;
  };

  for (size_t i = 0; i < end; ++i) {
    const Token& t = tokens[i];
    if (t.Kind == TokKind::Comment) {
      out += ' ';
      continue;
    }
    if (t.Kind == TokKind::Space) {
      out += t.Text;
      continue;
    }
    // The server reads "5ORDER" as a number and a word; here they need a blank.
    if (t.Kind == TokKind::Word && i > 0 && tokens[i - 1].Kind == TokKind::Number) out += ' ';
    const std::string up = Upper(t.Text);
    const size_t n1 = nextSig(i);
    const bool nextIsParen = n1 < end && IsPunct(tokens[n1], "(");

    if (IsPunct(t, "+") && (prevSigKind == TokKind::Literal || (n1 < end && tokens[n1].Kind == TokKind::Literal))) {
      // The server joins texts with "+"; here it would add them as numbers.
      Unsupported("string concatenation with +");
    } else if (t.Kind == TokKind::SysVar) {
      auto it = ServerVariables().find(up);
      if (it == ServerVariables().end()) Unsupported(t.Text);
      out += it->second;
    } else if (t.Kind == TokKind::Var) {
      Unsupported("local variable " + t.Text);
    } else if (IsPunct(t, "#")) {
      Unsupported("temporary table #" + (n1 < end ? tokens[n1].Text : std::string()));
    } else if (t.Kind == TokKind::Word && up == "N" && i + 1 < end && tokens[i + 1].Kind == TokKind::Literal) {
      Unsupported("N'' literal");
    } else if ((t.Kind == TokKind::Word || t.Kind == TokKind::Ident) && n1 + 1 < end && IsPunct(tokens[n1], ".") &&
               IsPunct(tokens[n1 + 1], ".")) {
      const size_t n3 = n1 + 2 < end ? n1 + 2 : n1 + 1;
      Unsupported("cross-database name " + t.Text + ".." + (n3 < end ? tokens[n3].Text : std::string()));
    } else if ((t.Kind == TokKind::Word || t.Kind == TokKind::Ident) && Upper(NameOf(t)) == "DBO" && n1 < end &&
               IsPunct(tokens[n1], ".")) {
      i = n1;  // the schema and its dot go
      continue;
    } else if (t.Kind == TokKind::Word && ServerStatements().count(up) != 0) {
      Unsupported(up);
    } else if (t.Kind == TokKind::Word && nextIsParen && ServerFunctions().count(up) != 0) {
      Unsupported(up + "()");
    } else if (t.Kind == TokKind::Word && up == "GETDATE" && nextIsParen) {
      const size_t n2 = nextSig(n1);
      if (n2 >= end || !IsPunct(tokens[n2], ")")) Unsupported("GETDATE with arguments");
      out += "mirvano_getdate()";
      i = n2;
    } else if (t.Kind == TokKind::Word && up == "ISNULL" && nextIsParen) {
      out += "IFNULL";
    } else if (t.Kind == TokKind::Word && up == "TOP" && (prevSig == "SELECT" || prevSig == "DISTINCT" || prevSig == "ALL")) {
      std::string count;
      size_t last = n1;
      if (n1 < end && tokens[n1].Kind == TokKind::Number) {
        count = tokens[n1].Text;
      } else if (nextIsParen) {
        const size_t n2 = nextSig(n1), n3 = n2 < end ? nextSig(n2) : end;
        if (n2 < end && tokens[n2].Kind == TokKind::Number && n3 < end && IsPunct(tokens[n3], ")")) {
          count = tokens[n2].Text;
          last = n3;
        }
      }
      if (count.empty() || count.find('.') != std::string::npos) Unsupported("TOP without a whole number");
      const size_t after = nextSig(last);
      if (after < end && (IsWord(tokens[after], "PERCENT") || IsWord(tokens[after], "WITH")))
        Unsupported("TOP " + count + " " + Upper(tokens[after].Text));
      if (pendingLimit.count(depth) != 0) Unsupported("TOP twice at one level");
      pendingLimit[depth] = count;
      i = last;
      if (i + 1 < end && tokens[i + 1].Kind == TokKind::Space) ++i;
      prevSig = "TOP";
      prevSigKind = TokKind::Word;
      continue;
    } else if ((t.Kind == TokKind::Word && up == "WITH" && nextIsParen) || IsPunct(t, "(")) {
      // A table hint list: "WITH (h, ...)" or "(h, ...)" of hint words only.
      const size_t open = IsPunct(t, "(") ? i : n1;
      size_t k = nextSig(open);
      bool allHints = false;
      std::string firstWord;
      bool lockHint = false;
      while (k < end && tokens[k].Kind == TokKind::Word) {
        if (firstWord.empty()) firstWord = Upper(tokens[k].Text);
        if (TableHints().count(Upper(tokens[k].Text)) == 0) break;
        lockHint = lockHint || IsUpdateLockHint(Upper(tokens[k].Text));
        k = nextSig(k);
        if (k < end && IsPunct(tokens[k], ")")) {
          allHints = true;
          break;
        }
        if (k < end && IsPunct(tokens[k], ",")) k = nextSig(k);
      }
      if (allHints) {
        updateLock = updateLock || lockHint;
        out += ' ';
        i = k;
        continue;
      }
      if (t.Kind == TokKind::Word && (firstWord == "INDEX" || firstWord == "FORCESEEK" || firstWord == "NOEXPAND"))
        Unsupported("table hint " + firstWord);
      out += t.Text;
      if (IsPunct(t, "(")) ++depth;
    } else if (IsPunct(t, ")")) {
      auto it = pendingLimit.find(depth);
      if (it != pendingLimit.end()) {
        out += " LIMIT " + it->second;
        pendingLimit.erase(it);
      }
      --depth;
      out += t.Text;
    } else {
      out += t.Text;
    }
    prevSig = up;
    prevSigKind = t.Kind;
  }
  auto it = pendingLimit.find(0);
  if (it != pendingLimit.end()) out += " LIMIT " + it->second;
  return out;
}

}  // namespace

TEmbeddedStatement TranslateForEmbedded(const std::string& sql) {
  TEmbeddedStatement out;
  std::vector<Token> tokens = Tokenize(sql);
  std::vector<size_t> sig = SignificantIndexes(tokens);

  // The savepoint list's rollback batch: roll back to the named savepoint
  // while a transaction is open (the embedded engine's transactions stay
  // committable, so the version test has one outcome).
  if (!sig.empty() && IsWord(tokens[sig[0]], "DECLARE") && sig.size() > 1) {
    const std::string name = NameOf(tokens[sig.back()]);
    const std::string un = Upper(name);
    const std::string expected =
        "DECLARE @VERSION VARCHAR ( 60 ) , @IX INT SELECT @VERSION = @@VERSION SELECT @IX = CHARINDEX ( '2000' , "
        "@VERSION ) IF @IX = 0 BEGIN IF ( SELECT @@TRANCOUNT ) >= 1 AND XACT_STATE ( ) <> - 1 ROLLBACK TRANSACTION " +
        un + " END ELSE IF ( SELECT @@TRANCOUNT ) >= 1 ROLLBACK TRANSACTION " + un;
    if (Normalized(tokens, sig) == expected) {
      out.Kind = TEmbeddedStatement::skRollbackTo;
      out.Name = name;
      out.OnlyInTransaction = true;
      return out;
    }
    Unsupported("DECLARE");
  }

  // "IF (SELECT @@trancount) >= 1 <transaction statement>"
  size_t from = 0;
  if (!sig.empty() && IsWord(tokens[sig[0]], "IF")) {
    if (sig.size() > 8 && Normalized(tokens, sig).rfind("IF ( SELECT @@TRANCOUNT ) >= 1 ", 0) == 0) {
      from = 7;
      out.OnlyInTransaction = true;
      if (TranslateTransaction(tokens, sig, from, out)) return out;
    }
    Unsupported("IF");
  }

  if (!sig.empty() && tokens[sig[0]].Kind == TokKind::Word) {
    const std::string first = Upper(tokens[sig[0]].Text);
    if (first == "SAVE" || first == "ROLLBACK" || first == "COMMIT" || first == "BEGIN") {
      if (TranslateTransaction(tokens, sig, 0, out)) return out;
      Unsupported(Normalized(tokens, sig));
    }
    if (first == "SET" && TranslateSet(tokens, sig, out)) return out;
  }

  tokens = RewriteConversions(tokens);
  RewriteDelete(tokens);
  out.Kind = TEmbeddedStatement::skSql;
  out.Sql = TranslateGeneral(tokens, out.UpdateLock);
  return out;
}

}  // namespace mirvano

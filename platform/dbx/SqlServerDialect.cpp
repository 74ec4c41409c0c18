#include "platform/dbx/SqlServerDialect.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/dbx/DbxTypes.h"
#include "platform/dbx/EmbeddedFunctions.h"

namespace mirvano {

namespace {

// Top stands for "TOP n" (Text is n) until the limits are placed.
enum class TokKind { Space, Comment, Word, Literal, Ident, Var, SysVar, Number, Punct, Top };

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

[[noreturn]] void Unsupported(const std::string& construct) { throw UnsupportedConstructError(construct); }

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

// The statement's tokens with the server's own constructs translated: hints
// and "dbo." gone, server variables and getdate() as engine functions, ISNULL
// as IFNULL, comments as blanks; "TOP n" leaves a Top token with n, which
// ApplyTop turns into LIMIT. Trailing semicolons go.
std::vector<Token> TranslateGeneral(const std::vector<Token>& tokens, bool& updateLock) {
  std::vector<Token> out;
  std::string prevSig;  // upper text of the previous significant token
  const size_t first = SignificantFrom(tokens, 0);
  const bool definition = first < tokens.size() && (IsWord(tokens[first], "CREATE") || IsWord(tokens[first], "ALTER"));
  size_t end = tokens.size();
  while (end > 0 && (!Significant(tokens[end - 1]) || IsPunct(tokens[end - 1], ";"))) --end;

  auto nextSig = [&](size_t i) {
    size_t j = i + 1;
    while (j < end && !Significant(tokens[j])) ++j;
    return j;
  };
  auto blank = [&] { out.push_back({TokKind::Space, " "}); };

  for (size_t i = 0; i < end; ++i) {
    const Token& t = tokens[i];
    if (t.Kind == TokKind::Comment) {
      blank();
      continue;
    }
    if (t.Kind == TokKind::Space) {
      out.push_back(t);
      continue;
    }
    // The server reads "5ORDER" as a number and a word; here they need a blank.
    if (t.Kind == TokKind::Word && i > 0 && tokens[i - 1].Kind == TokKind::Number) blank();
    const std::string up = Upper(t.Text);
    const size_t n1 = nextSig(i);
    const bool nextIsParen = n1 < end && IsPunct(tokens[n1], "(");

    if (t.Kind == TokKind::SysVar) {
      auto it = ServerVariables().find(up);
      if (it == ServerVariables().end()) Unsupported(t.Text);
      for (Token& u : Tokenize(it->second)) out.push_back(std::move(u));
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
    } else if (t.Kind == TokKind::Word && nextIsParen && ServerFunctions().count(up) != 0 && !definition &&
               prevSig != "AS") {
      // (NCHAR(n) after AS or in a table's definition is a type.)
      Unsupported(up + "()");
    } else if (t.Kind == TokKind::Word && up == "GETDATE" && nextIsParen) {
      const size_t n2 = nextSig(n1);
      if (n2 >= end || !IsPunct(tokens[n2], ")")) Unsupported("GETDATE with arguments");
      for (Token& u : Tokenize("mirvano_getdate()")) out.push_back(std::move(u));
      i = n2;
    } else if (t.Kind == TokKind::Word && up == "ISNULL" && nextIsParen) {
      out.push_back({TokKind::Word, "IFNULL"});
    } else if (t.Kind == TokKind::Word && up == "TOP" &&
               (prevSig == "SELECT" || prevSig == "DISTINCT" || prevSig == "ALL")) {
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
      if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos)
        Unsupported("TOP without a whole number");
      const size_t after = nextSig(last);
      if (after < end && (IsWord(tokens[after], "PERCENT") || IsWord(tokens[after], "WITH")))
        Unsupported("TOP " + count + " " + Upper(tokens[after].Text));
      out.push_back({TokKind::Top, count});
      i = last;
      if (i + 1 < end && tokens[i + 1].Kind == TokKind::Space) ++i;
      prevSig = "TOP";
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
        blank();
        i = k;
        continue;
      }
      if (t.Kind == TokKind::Word && (firstWord == "INDEX" || firstWord == "FORCESEEK" || firstWord == "NOEXPAND"))
        Unsupported("table hint " + firstWord);
      out.push_back(t);
    } else if (IsPunct(t, "|") && i + 1 < end && IsPunct(tokens[i + 1], "|")) {
      out.push_back(t);  // SQLite's text join, as it is
      out.push_back(tokens[++i]);
    } else if (t.Kind == TokKind::Punct && (t.Text == "&" || t.Text == "|" || t.Text == "^" || t.Text == "~")) {
      // The server ranks & | ^ with + and -; here they bind otherwise, and ^ is none.
      Unsupported("bitwise operator " + t.Text);
    } else {
      out.push_back(t);
    }
    prevSig = up;
  }
  return out;
}

// The index of the parenthesis that closes the one at `open`; tokens.size()
// when none does.
size_t MatchingParen(const std::vector<Token>& tokens, size_t open) {
  int depth = 0;
  for (size_t k = open; k < tokens.size(); ++k) {
    if (IsPunct(tokens[k], "(")) ++depth;
    if (IsPunct(tokens[k], ")") && --depth == 0) return k;
  }
  return tokens.size();
}

bool IsCompoundWord(const Token& t) {
  return IsWord(t, "UNION") || IsWord(t, "EXCEPT") || IsWord(t, "INTERSECT");
}

// SELECT TOP n: the limit of its own SELECT. A SELECT alone at its level (the
// statement or a parenthesis) takes "LIMIT n" at the level's end, after its
// ORDER BY. In a UNION, EXCEPT or INTERSECT the limit belongs to its member,
// which becomes "SELECT * FROM (member LIMIT n)"; an ORDER BY after the last
// member orders the whole compound, as on the server. A member written in
// parentheses becomes "SELECT * FROM (member)".
class TTopLimits {
 public:
  explicit TTopLimits(const std::vector<Token>& tokens) : T(tokens) {}

  std::vector<Token> Apply() {
    Level(0, T.size());
    std::vector<Token> out;
    for (size_t i = 0; i <= T.size(); ++i) {
      auto it = FBefore.find(i);
      if (it != FBefore.end())
        for (Token& u : Tokenize(it->second)) out.push_back(std::move(u));
      if (i < T.size() && T[i].Kind != TokKind::Top) out.push_back(T[i]);
    }
    return out;
  }

 private:
  struct TMember {
    size_t Start = std::string::npos, End = 0;
    std::string Top;
    bool Parenthesized = false;
  };

  void Level(size_t from, size_t to) {
    std::vector<TMember> members(1);
    size_t orderBy = std::string::npos;
    bool memberBegins = true;
    for (size_t i = from; i < to; ++i) {
      const Token& t = T[i];
      if (!Significant(t)) continue;
      TMember& m = members.back();
      if (IsPunct(t, "(")) {
        const size_t close = std::min(MatchingParen(T, i), to);
        if (memberBegins) {
          m.Start = i;
          m.Parenthesized = true;
        }
        Level(i + 1, close);
        i = close;
        memberBegins = false;
        continue;
      }
      if (IsCompoundWord(t)) {
        m.End = i;
        members.emplace_back();
        memberBegins = true;
        size_t k = i + 1;
        while (k < to && !Significant(T[k])) ++k;
        if (k < to && (IsWord(T[k], "ALL") || IsWord(T[k], "DISTINCT"))) i = k;
        continue;
      }
      if (IsWord(t, "SELECT") && m.Start == std::string::npos) m.Start = i;
      if (t.Kind == TokKind::Top) {
        if (!m.Top.empty()) Unsupported("TOP twice in one SELECT");
        m.Top = t.Text;
      }
      if (IsWord(t, "ORDER")) orderBy = i;
      memberBegins = false;
    }
    TMember& last = members.back();
    last.End = members.size() > 1 && orderBy != std::string::npos && orderBy > last.Start ? orderBy : to;
    if (members.size() == 1) {
      if (!last.Top.empty()) FBefore[to] += " LIMIT " + last.Top;
      return;
    }
    for (const TMember& m : members) {
      if (m.Start == std::string::npos) continue;
      if (m.Parenthesized) {
        FBefore[m.Start] += "SELECT * FROM ";
      } else if (!m.Top.empty()) {
        FBefore[m.Start] += "SELECT * FROM (";
        FBefore[m.End] = " LIMIT " + m.Top + ") " + FBefore[m.End];
      }
    }
  }

  const std::vector<Token>& T;
  std::map<size_t, std::string> FBefore;  // text that goes before the token
};

// ---- Expressions by the server's types ---------------------------------------
//
// The operators + - * / % do on the server what the operands' types say:
// texts join, a datetime moves by days, whole numbers divide whole. SQLite's
// operators decide by the values alone, so each arithmetic expression is
// parsed (with the server's precedence: unary sign, then * / %, then + -,
// left to right), its operands typed (literals, parameters, the declared
// types of columns with the FROM clause's aliases, engine functions,
// conversions), and written as SQLite's own operator where that gives the
// server's answer, else through the engine's functions (EmbeddedFunctions.h).
// An operand whose type is not known before the statement runs (a column of
// a derived table, a function the engine does not know) is refused where its
// type matters. Names are looked up only where a type is asked for.

const std::set<std::string>& Keywords() {
  static const std::set<std::string> words = {
      "SELECT", "FROM",    "WHERE",  "AND",    "OR",     "NOT",    "AS",        "ON",    "JOIN",    "INNER",
      "LEFT",   "RIGHT",   "FULL",   "OUTER",  "CROSS",  "IN",     "IS",        "LIKE",  "ESCAPE",  "BETWEEN",
      "WHEN",   "THEN",    "ELSE",   "END",    "ORDER",  "BY",     "GROUP",     "HAVING", "UNION",  "ALL",
      "DISTINCT", "EXISTS", "INSERT", "INTO",  "VALUES", "UPDATE", "SET",       "DELETE", "LIMIT",  "OFFSET",
      "ASC",    "DESC",    "COLLATE", "WITH",  "EXCEPT", "INTERSECT", "ANY",    "SOME",  "GLOB",    "NATURAL",
      "USING",  "CASE",    "NULL",   "CAST",   "TOP",    "DEFAULT"};
  return words;
}

bool IsKeyword(const Token& t) { return t.Kind == TokKind::Word && Keywords().count(Upper(t.Text)) != 0; }

bool EndsSelectList(const Token& t) {
  static const std::set<std::string> words = {"FROM",  "INTO",   "WHERE",     "GROUP",  "HAVING", "ORDER",
                                              "LIMIT", "UNION",  "EXCEPT",    "INTERSECT", "OFFSET"};
  return t.Kind == TokKind::Word && words.count(Upper(t.Text)) != 0;
}

// The server's type of an operand.
struct TType {
  TSqlKind Kind = TSqlKind::Unknown;
  int Scale = -1;              // decimals (-1: not known); the sort of a date
  int Precision = 0;           // digits of a decimal
  int Parameter = 0;           // the position of a parameter (Kind Dynamic)
  TEmbeddedColumnType Column;  // how a result column of this type reads
};

TType TypeOfKind(TSqlKind kind, int scale = -1, int precision = 38) {
  TType t;
  t.Kind = kind;
  t.Scale = scale;
  TEmbeddedColumnType& c = t.Column;
  switch (kind) {
    case TSqlKind::Bit: c.DataType = ftBoolean; break;
    case TSqlKind::Int: c.DataType = ftInteger; break;
    case TSqlKind::BigInt: c.DataType = ftLargeint; break;
    case TSqlKind::Money: c = EmbeddedDeclaredType("MONEY"); break;
    case TSqlKind::Decimal:
      t.Precision = scale < 0 ? 0 : precision;
      c.DataType = precision <= 19 && scale >= 0 && scale <= 4 ? ftBCD : ftFMTBcd;
      c.Precision = precision;
      c.Scale = scale < 0 ? 0 : scale;
      c.Decimals = scale;
      break;
    case TSqlKind::Float: c.DataType = ftFloat; break;
    case TSqlKind::Text: c.DataType = ftString; break;
    case TSqlKind::Date:
      c.DataType = scale == kSqlDateOnly ? ftDate : scale == kSqlTimeOnly ? ftTime : ftDateTime;
      break;
    case TSqlKind::Binary: c.DataType = ftBlob; break;
    default: break;
  }
  return t;
}

TType TypeOfColumn(const TEmbeddedColumnType& c) {
  TType t;
  switch (c.DataType) {
    case ftBoolean: t = TypeOfKind(TSqlKind::Bit); break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftByte:
    case ftShortint: t = TypeOfKind(TSqlKind::Int); break;
    case ftLargeint: t = TypeOfKind(TSqlKind::BigInt); break;
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency:
      t = c.Money ? TypeOfKind(TSqlKind::Money) : TypeOfKind(TSqlKind::Decimal, c.Decimals, c.Precision);
      break;
    case ftFloat: t = TypeOfKind(TSqlKind::Float); break;
    case ftString:
    case ftMemo:
    case ftFixedChar:
    case ftWideString: t = TypeOfKind(TSqlKind::Text); break;
    case ftDate: t = TypeOfKind(TSqlKind::Date, kSqlDateOnly); break;
    case ftTime: t = TypeOfKind(TSqlKind::Date, kSqlTimeOnly); break;
    case ftDateTime: t = TypeOfKind(TSqlKind::Date); break;
    case ftBlob: t = TypeOfKind(TSqlKind::Binary); break;
    default: return t;
  }
  t.Column = c;
  return t;
}


// The server's name of a type, for refusals.
std::string KindName(const TType& t) {
  switch (t.Kind) {
    case TSqlKind::Null: return "NULL";
    case TSqlKind::Decimal: return "decimal";
    case TSqlKind::Unknown:
    case TSqlKind::Dynamic: return "an operand of unknown type";
    default: return SqlKindName(t.Kind, t.Scale);
  }
}

// The kind code an engine function takes for an operand of this type.
int KindCode(const TType& t) {
  return t.Parameter > 0 ? SqlParameterKindCode(t.Parameter) : SqlKindCode(t.Kind, t.Scale, t.Precision);
}

// A parsed expression: its tokens [From, To), its translation and its type.
struct TExpr {
  size_t From = 0, To = 0;
  std::string Text;
  bool Changed = false;        // Text differs from the tokens
  bool Operation = false;      // an operator's result, parenthesized as an operand once rewritten
  bool NonZeroNumber = false;  // a number literal other than 0
  bool Star = false;           // "*" or "t.*"
  std::string Qualifier, Name; // a column: [Qualifier.]Name, typed when asked
  // The type: known (Typed), a column's, or by Rule from the expressions in
  // Of: the first one's, the one all of them agree on (CASE), or that of a
  // sum of the first.
  bool Typed = false;
  TType Type;
  std::vector<TExpr> Of;
  enum { First, Agree, Sum } Rule = First;
  bool Column = false;         // a column reference (Name)
  bool IsColumn() const { return Column && !Star; }
};

TExpr Known(size_t from, size_t to, std::string text, const TType& type) {
  TExpr e;
  e.From = from;
  e.To = to;
  e.Text = std::move(text);
  e.Typed = true;
  e.Type = type;
  return e;
}

class TExpressions {
 public:
  TExpressions(const std::vector<Token>& tokens, IEmbeddedSchema* schema) : T(tokens), FSchema(schema) {
    NumberParameters();
    CollectTables();
  }

  std::string Run(TEmbeddedStatement& out) {
    TSelectList select;
    const std::string sql = Sequence(0, T.size(), &select);
    ResultColumns(select, out.LeadingColumns, &out.TrailingColumns);
    return sql;
  }

 private:
  struct TSelectList;
  struct TItem {
    bool Star = false;
    std::vector<TExpr> First;  // the expression the item begins with, when it does
  };
  struct TSelectList {
    std::vector<TItem> Items;
    std::shared_ptr<TSelectList> Derived;  // of "SELECT * FROM (SELECT ...)"
  };

  // The types of a select list's expression columns: up to the first "*"
  // from the front, after the last one from the back.
  void ResultColumns(TSelectList& select, std::vector<TEmbeddedColumnType>& leading,
                     std::vector<TEmbeddedColumnType>* trailing) {
    const size_t n = select.Items.size();
    if (n == 1 && select.Items[0].Star && select.Derived != nullptr) {
      ResultColumns(*select.Derived, leading, nullptr);
      return;
    }
    size_t firstStar = n, lastStar = n;
    for (size_t k = 0; k < n; ++k)
      if (select.Items[k].Star) {
        if (firstStar == n) firstStar = k;
        lastStar = k;
      }
    for (size_t k = 0; k < firstStar; ++k) leading.push_back(ItemColumn(select.Items[k]));
    if (trailing != nullptr && firstStar < n)
      for (size_t k = n; k > lastStar + 1; --k) trailing->push_back(ItemColumn(select.Items[k - 1]));
  }

  // A table's column reads with its declared type; anything else with the
  // type the server gives it.
  TEmbeddedColumnType ItemColumn(TItem& item) {
    if (item.First.empty() || item.First[0].IsColumn()) return {};
    return TypeOf(item.First[0]).Column;
  }

  // "?" marks and ":name" parameters by their position, as SQLite numbers them.
  void NumberParameters() {
    std::map<std::string, int> named;
    int next = 0;
    for (size_t i = 0; i < T.size(); ++i) {
      if (IsPunct(T[i], "?")) {
        FParameters[i] = ++next;
      } else if (IsPunct(T[i], ":") && i + 1 < T.size() && T[i + 1].Kind == TokKind::Word) {
        auto found = named.find(Upper(T[i + 1].Text));
        FParameters[i] = found != named.end() ? found->second : (named[Upper(T[i + 1].Text)] = ++next);
      }
    }
  }

  size_t Sig(size_t i, size_t end) const {
    while (i < end && !Significant(T[i])) ++i;
    return i;
  }

  bool IsName(size_t k, size_t end) const {
    return k < end && (T[k].Kind == TokKind::Ident || (T[k].Kind == TokKind::Word && !IsKeyword(T[k])));
  }

  // The tables of the statement and their aliases, from FROM, JOIN, UPDATE
  // and INTO. One scope for the whole statement: an alias that names two
  // tables names none.
  void CollectTables() {
    const size_t end = T.size();
    for (size_t i = 0; i < end; ++i) {
      if (!(IsWord(T[i], "FROM") || IsWord(T[i], "JOIN") || IsWord(T[i], "UPDATE") || IsWord(T[i], "INTO"))) continue;
      const bool list = IsWord(T[i], "FROM");
      size_t k = Sig(i + 1, end);
      for (;;) {
        std::string table;
        if (k < end && IsPunct(T[k], "(")) {
          k = Sig(MatchingParen(T, k) + 1, end);
        } else if (IsName(k, end)) {
          table = NameOf(T[k]);
          k = Sig(k + 1, end);
          while (k + 1 < end && IsPunct(T[k], ".") && IsName(k + 1, end)) {
            table = NameOf(T[k + 1]);
            k = Sig(k + 2, end);
          }
          Bind(table, table);
          FTables.push_back(table);
        } else {
          break;
        }
        if (k < end && IsWord(T[k], "AS")) k = Sig(k + 1, end);
        if (IsName(k, end)) {
          Bind(NameOf(T[k]), table);
          k = Sig(k + 1, end);
        }
        if (!(list && k < end && IsPunct(T[k], ","))) break;
        k = Sig(k + 1, end);
      }
    }
  }

  void Bind(const std::string& alias, const std::string& table) {
    auto [it, added] = FAliases.emplace(Upper(alias), table);
    if (!added && Upper(it->second) != Upper(table)) it->second.clear();
  }

  // The declared type of a column, by its qualifier (alias or table) or else
  // by the one type it has in the statement's tables.
  TType ColumnType(const std::string& qualifier, const std::string& name) {
    if (FSchema == nullptr) return {};
    std::vector<std::string> tables;
    if (!qualifier.empty()) {
      auto found = FAliases.find(Upper(qualifier));
      if (found == FAliases.end() || found->second.empty()) return {};
      tables.push_back(found->second);
    } else {
      tables = FTables;
    }
    TType type;
    bool any = false;
    for (const std::string& table : tables) {
      const std::string declared = FSchema->DeclaredType(table, name);
      if (declared.empty()) continue;
      const TType t = TypeOfColumn(EmbeddedDeclaredType(declared.c_str()));
      if (any && (t.Kind != type.Kind || t.Scale != type.Scale || t.Precision != type.Precision)) return {};
      type = t;
      any = true;
    }
    return type;
  }

  const TType& TypeOf(TExpr& e) {
    if (e.Typed) return e.Type;
    if (!e.Of.empty()) {
      e.Type = TypeOf(e.Of[0]);
      for (TExpr& other : e.Of) {
        if (e.Rule != TExpr::Agree) break;
        const TType& t = TypeOf(other);
        if (e.Type.Kind == TSqlKind::Null) e.Type = t;
        if (t.Kind != TSqlKind::Null && (t.Kind != e.Type.Kind || t.Scale != e.Type.Scale || t.Parameter != 0))
          e.Type = TType{};
      }
      // The results of a CASE are padded where they are CHAR(n) values (see
      // Sequence), and the CASE's own type is of variable length.
      if (e.Rule == TExpr::Agree) e.Type.Column.Fixed = false;
      // A sum of decimals is a decimal(38, s); the server sums no bits.
      if (e.Rule == TExpr::Sum && e.Type.Kind == TSqlKind::Decimal) e.Type = TypeOfKind(TSqlKind::Decimal, e.Type.Scale);
      if (e.Rule == TExpr::Sum && e.Type.Kind == TSqlKind::Bit) e.Type = TType{};
    } else if (!e.Star) {
      e.Type = ColumnType(e.Qualifier, e.Name);
    }
    e.Typed = true;
    return e.Type;
  }

  std::string Source(size_t from, size_t to) const {
    std::string s;
    for (size_t i = from; i < to; ++i) s += T[i].Text;
    return s;
  }

  // ---- parsing -----------------------------------------------------------------

  bool StartsOperand(size_t i, size_t end) const {
    if (i >= end) return false;
    const Token& t = T[i];
    switch (t.Kind) {
      case TokKind::Literal:
      case TokKind::Number:
      case TokKind::Ident: return true;
      case TokKind::Word: return !IsKeyword(t) || IsWord(t, "NULL") || IsWord(t, "CASE") || IsWord(t, "CAST");
      case TokKind::Punct:
        if (t.Text == "(" || FParameters.count(i) != 0) return true;
        return (t.Text == "-" || t.Text == "+") && StartsOperand(Sig(i + 1, end), end);
      default: return false;
    }
  }

  TExpr Additive(size_t i, size_t end) {
    TExpr left = Multiplicative(i, end);
    for (;;) {
      const size_t op = Sig(left.To, end);
      if (op >= end || !(IsPunct(T[op], "+") || IsPunct(T[op], "-"))) return left;
      const size_t k = Sig(op + 1, end);
      if (!StartsOperand(k, end)) return left;
      TExpr right = Multiplicative(k, end);
      left = Combine(left, op, right);
    }
  }

  TExpr Multiplicative(size_t i, size_t end) {
    TExpr left = Unary(i, end);
    for (;;) {
      const size_t op = Sig(left.To, end);
      if (op >= end || !(IsPunct(T[op], "*") || IsPunct(T[op], "/") || IsPunct(T[op], "%"))) return left;
      const size_t k = Sig(op + 1, end);
      if (!StartsOperand(k, end)) return left;
      TExpr right = Unary(k, end);
      left = Combine(left, op, right);
    }
  }

  TExpr Unary(size_t i, size_t end) {
    if (!(IsPunct(T[i], "-") || IsPunct(T[i], "+"))) return Primary(i, end);
    TExpr operand = Unary(Sig(i + 1, end), end);
    TExpr e;
    e.From = i;
    e.To = operand.To;
    e.Text = Source(i, operand.From) + operand.Text;
    e.Changed = operand.Changed;
    if (IsPunct(T[i], "+")) {
      e.Of.push_back(std::move(operand));
      return e;
    }
    // Minus: of a number; of a parameter or an engine function's result
    // as the value's kind allows when the statement runs.
    TType type = TypeOf(operand);
    if (type.Kind == TSqlKind::Dynamic) {
      e.Text = "mirvano_arith(" + std::to_string(static_cast<int>(TSqlArith::Negate)) + ", " + operand.Text + ", " +
               std::to_string(KindCode(type)) + ", NULL, 0)";
      e.Changed = true;
      type = TypeOfKind(TSqlKind::Dynamic);
    } else if (!IsNumericSqlKind(type.Kind) && type.Kind != TSqlKind::Null) {
      Unsupported("unary minus on " + KindName(type));
    }
    e.Typed = true;
    e.Type = type;
    return e;
  }

  TExpr Primary(size_t i, size_t end) {
    const Token& t = T[i];
    if (t.Kind == TokKind::Literal) return Known(i, i + 1, t.Text, TypeOfKind(TSqlKind::Text));
    if (t.Kind == TokKind::Number) {
      TExpr e = Known(i, i + 1, t.Text, NumberType(t.Text));
      e.NonZeroNumber = t.Text.find_first_of("123456789") != std::string::npos;
      return e;
    }
    if (FParameters.count(i) != 0) {
      TType type;
      type.Kind = TSqlKind::Dynamic;
      type.Parameter = FParameters.at(i);
      const size_t to = IsPunct(t, ":") ? i + 2 : i + 1;
      return Known(i, to, Source(i, to), type);
    }
    if (IsWord(t, "NULL")) return Known(i, i + 1, t.Text, TypeOfKind(TSqlKind::Null));
    if (IsWord(t, "CASE")) return Case(i, end);
    const size_t next = Sig(i + 1, end);
    const bool call = next < end && IsPunct(T[next], "(");
    if (IsWord(t, "CAST") && call) return Cast(i, next, end);
    if (IsPunct(t, "(")) return Group(i, end);
    if (t.Kind == TokKind::Word && call) return Call(i, next, end);
    // A column: [qualifier.]name, or qualifier.*
    TExpr e;
    e.From = i;
    e.To = i + 1;
    e.Name = NameOf(t);
    e.Column = true;
    size_t k = next;
    while (k + 1 < end && IsPunct(T[k], ".") && (IsName(k + 1, end) || IsPunct(T[k + 1], "*"))) {
      e.Qualifier = e.Name;
      e.Name = NameOf(T[k + 1]);
      e.Star = IsPunct(T[k + 1], "*");
      e.To = k + 2;
      k = Sig(k + 2, end);
    }
    e.Text = Source(i, e.To);
    return e;
  }

  static TType NumberType(const std::string& text) {
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) return TypeOfKind(TSqlKind::Binary);
    if (text.find_first_of("eE") != std::string::npos) return TypeOfKind(TSqlKind::Float);
    // A number with a point is a decimal of its digits; a whole number beyond
    // int a decimal of scale 0.
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const size_t lead = whole.find_first_not_of('0');
    const int wholeDigits = lead == std::string::npos ? 0 : static_cast<int>(whole.size() - lead);
    if (point != std::string::npos) {
      const int scale = static_cast<int>(text.size() - point - 1);
      return TypeOfKind(TSqlKind::Decimal, scale, std::max(wholeDigits + scale, 1));
    }
    const bool fits = text.size() < 10 || (text.size() == 10 && text <= "2147483647");
    return fits ? TypeOfKind(TSqlKind::Int) : TypeOfKind(TSqlKind::Decimal, 0, std::max(wholeDigits, 1));
  }

  // ( expression ), ( subquery ) or ( list ).
  TExpr Group(size_t open, size_t end) {
    const size_t close = std::min(MatchingParen(T, open), end);
    auto select = std::make_shared<TSelectList>();
    std::vector<TExpr> items;
    const std::string inner = Sequence(open + 1, close, select.get(), &items);
    TExpr e;
    e.From = open;
    e.To = close < end ? close + 1 : end;
    e.Text = "(" + inner + (close < end ? ")" : "");
    e.Changed = e.Text != Source(open, e.To);
    if (!select->Items.empty()) {
      if (select->Items.size() == 1 && !select->Items[0].First.empty()) e.Of = select->Items[0].First;
    } else if (items.size() == 1) {
      e.Of = std::move(items);
    }
    e.Typed = e.Of.empty();  // a list, or a subquery of several columns
    return e;
  }

  // CASE ... END: of its results' type when they agree.
  TExpr Case(size_t start, size_t end) {
    size_t close = start + 1;
    for (int depth = 1; close < end; ++close) {
      if (IsPunct(T[close], "(")) close = MatchingParen(T, close);
      if (close >= end) break;
      if (IsWord(T[close], "CASE")) ++depth;
      if (IsWord(T[close], "END") && --depth == 0) break;
    }
    TExpr e;
    e.From = start;
    e.To = close < end ? close + 1 : end;
    const std::string inner = Sequence(start + 1, close, nullptr, nullptr, &e.Of);
    e.Text = T[start].Text + inner + (close < end ? T[close].Text : "");
    e.Changed = e.Text != Source(start, e.To);
    e.Rule = TExpr::Agree;
    e.Typed = e.Of.empty();
    return e;
  }

  // name(arguments): SQLite's functions and the engine's by their result type.
  TExpr Call(size_t name, size_t open, size_t end) {
    const size_t close = std::min(MatchingParen(T, open), end);
    std::vector<TExpr> args;
    const std::string inner = Sequence(open + 1, close, nullptr, &args);
    TExpr e;
    e.From = name;
    e.To = close < end ? close + 1 : end;
    e.Text = Source(name, open) + "(" + inner + (close < end ? ")" : "");
    e.Typed = true;
    const std::string fn = Upper(T[name].Text);
    if (fn == "IFNULL") {
      // ISNULL has the type of its first argument on the server.
      if (!args.empty()) e.Type = TypeOf(args[0]).Kind == TSqlKind::Null && args.size() > 1 ? TypeOf(args[1]) : TypeOf(args[0]);
      if (e.Type.Parameter > 0) e.Type = TType{};
      if (e.Type.Kind == TSqlKind::Text) e.Text += " COLLATE NOCASE";  // compares as the server's texts do
    } else if (fn == "COUNT") {
      e.Type = TypeOfKind(TSqlKind::Int);
    } else if (fn == "AVG") {
      // The average of whole numbers is whole (cut toward zero), of money
      // money, of a decimal a decimal of at least six decimals.
      const TType first = args.empty() ? TType{} : TypeOf(args[0]);
      if (IsWholeSqlKind(first.Kind)) {
        e.Text = "CAST(" + e.Text + " AS INTEGER)";
        e.Type = TypeOfKind(first.Kind == TSqlKind::BigInt ? TSqlKind::BigInt : TSqlKind::Int);
      } else if (first.Kind == TSqlKind::Money || first.Kind == TSqlKind::Float) {
        e.Type = first;
      } else if (first.Kind == TSqlKind::Decimal) {
        e.Type = TypeOfKind(TSqlKind::Decimal, first.Scale < 0 ? -1 : std::max(first.Scale, 6));
      }
    } else if ((fn == "SUM" || fn == "MIN" || fn == "MAX" || fn == "ABS" || fn == "ROUND") && !args.empty()) {
      e.Of.push_back(std::move(args[0]));
      e.Rule = fn == "SUM" ? TExpr::Sum : TExpr::First;
      e.Typed = false;
    } else if (fn == "UPPER" || fn == "LOWER" || fn == "LTRIM" || fn == "RTRIM" || fn == "TRIM" ||
               fn == "SUBSTRING" || fn == "SUBSTR" || fn == "REPLACE") {
      // Of CHAR(n) arguments the values with their blanks; the result
      // compares as the server's texts do.
      // (An argument that is more than one expression leaves the call as written.)
      const bool single = std::all_of(args.begin(), args.end(), [](const TExpr& a) { return a.To > a.From; });
      bool padded = false;
      for (TExpr& arg : args)
        if (single && PadFixed(arg)) padded = true;
      if (padded) {
        e.Text = Source(name, open) + "(";
        for (size_t k = 0; k < args.size(); ++k) e.Text += (k > 0 ? ", " : "") + args[k].Text;
        e.Text += close < end ? ")" : "";
      }
      e.Text += " COLLATE NOCASE";
      e.Type = TypeOfKind(TSqlKind::Text);
    } else if (fn == "MIRVANO_GETDATE") {
      e.Type = TypeOfKind(TSqlKind::Date);
    } else if (fn.rfind("MIRVANO_", 0) == 0) {
      e.Type = TypeOfKind(TSqlKind::Int);
    }
    e.Changed = e.Text != Source(name, e.To);
    return e;
  }

  // CAST(expression AS type): the engine's conversion by the server's rules.
  TExpr Cast(size_t name, size_t open, size_t end) {
    const size_t close = std::min(MatchingParen(T, open), end);
    const size_t first = Sig(open + 1, close);
    if (!StartsOperand(first, close)) Unsupported("CAST");
    TExpr value = Additive(first, close);
    const size_t as = Sig(value.To, close);
    if (as >= close || !IsWord(T[as], "AS")) Unsupported("CAST");
    const size_t typeAt = Sig(as + 1, close);
    if (typeAt >= close) Unsupported("CAST");
    const std::string type = Upper(T[typeAt].Text);
    // ( length [, scale] ) or ( MAX )
    std::vector<std::string> sizes;
    size_t k = Sig(typeAt + 1, close);
    if (k < close && IsPunct(T[k], "(")) {
      const size_t sizeClose = MatchingParen(T, k);
      for (size_t j = k + 1; j < sizeClose; ++j)
        if (T[j].Kind == TokKind::Number || T[j].Kind == TokKind::Word) sizes.push_back(Upper(T[j].Text));
      k = Sig(sizeClose + 1, close);
    }
    const std::string written = Source(typeAt, k);
    if (k != close) Unsupported("CAST AS " + written);
    auto size = [&](size_t n, int fallback) {
      if (sizes.size() <= n) return fallback;
      return sizes[n] == "MAX" ? -1 : std::atoi(sizes[n].c_str());
    };

    static const std::map<std::string, TSqlCastTarget> targets = {
        {"BIT", TSqlCastTarget::Bit},         {"TINYINT", TSqlCastTarget::TinyInt},
        {"SMALLINT", TSqlCastTarget::SmallInt}, {"INT", TSqlCastTarget::Int},
        {"INTEGER", TSqlCastTarget::Int},     {"BIGINT", TSqlCastTarget::BigInt},
        {"DECIMAL", TSqlCastTarget::Decimal}, {"NUMERIC", TSqlCastTarget::Decimal},
        {"DEC", TSqlCastTarget::Decimal},     {"MONEY", TSqlCastTarget::Money},
        {"SMALLMONEY", TSqlCastTarget::SmallMoney}, {"FLOAT", TSqlCastTarget::Float},
        {"REAL", TSqlCastTarget::Real},       {"CHAR", TSqlCastTarget::Char},
        {"CHARACTER", TSqlCastTarget::Char},  {"VARCHAR", TSqlCastTarget::VarChar},
        {"NCHAR", TSqlCastTarget::NChar},     {"NVARCHAR", TSqlCastTarget::NVarChar}};
    const auto found = targets.find(type);
    if (found == targets.end()) Unsupported("CAST AS " + type);
    TSqlCastTarget target = found->second;
    int length = 0, scale = 0;
    TType result;
    switch (target) {
      case TSqlCastTarget::Bit: result = TypeOfKind(TSqlKind::Bit); break;
      case TSqlCastTarget::TinyInt:
      case TSqlCastTarget::SmallInt:
      case TSqlCastTarget::Int:
        result = TypeOfKind(TSqlKind::Int);
        if (target == TSqlCastTarget::TinyInt) result.Column.DataType = ftByte;
        if (target == TSqlCastTarget::SmallInt) result.Column.DataType = ftSmallint;
        break;
      case TSqlCastTarget::BigInt: result = TypeOfKind(TSqlKind::BigInt); break;
      case TSqlCastTarget::Decimal:
        length = size(0, 18);
        scale = size(1, 0);
        if (length < 1 || length > 38 || scale < 0 || scale > length) Unsupported("CAST AS " + written);
        result = TypeOfKind(TSqlKind::Decimal, scale, length);
        break;
      case TSqlCastTarget::Money:
      case TSqlCastTarget::SmallMoney: result = TypeOfKind(TSqlKind::Money); break;
      case TSqlCastTarget::Float:
      case TSqlCastTarget::Real:
        if (target == TSqlCastTarget::Float && size(0, 53) >= 1 && size(0, 53) <= 24) target = TSqlCastTarget::Real;
        result = TypeOfKind(TSqlKind::Float);
        break;
      default:
        length = size(0, 30);  // CAST and CONVERT's default length
        if (length == 0 || length < -1) Unsupported("CAST AS " + written);
        result = TypeOfKind(TSqlKind::Text);
        result.Column.Size = length < 0 ? 0 : length;
        break;
    }
    const TType from = TypeOf(value);
    if (from.Kind == TSqlKind::Unknown) Unsupported("CAST of " + KindName(from) + " (" + Source(value.From, value.To) + ")");
    PadFixed(value);
    if (from.Kind == TSqlKind::Binary || (from.Kind == TSqlKind::Date && result.Kind != TSqlKind::Text))
      Unsupported("CAST of " + KindName(from) + " to " + written);

    TExpr e = Known(name, close < end ? close + 1 : end,
                    "mirvano_cast(" + value.Text + ", " + std::to_string(KindCode(from)) + ", " +
                        std::to_string(static_cast<int>(target)) + ", " + std::to_string(length) + ", " +
                        std::to_string(scale) + ")",
                    result);
    if (result.Kind == TSqlKind::Text) e.Text += " COLLATE NOCASE";
    e.Changed = true;
    return e;
  }

  // ---- operators ---------------------------------------------------------------

  static std::string AsOperand(const TExpr& e) { return e.Operation && e.Changed ? "(" + e.Text + ")" : e.Text; }

  // An operand whose value is used (joined, converted, matched, passed on):
  // a CHAR(n) value with its blanks up to n characters, as the server keeps
  // it. Where texts are compared, grouped or ordered, the blanks never count
  // and the column stays as it is, with its index. True when it was padded.
  bool PadFixed(TExpr& e) {
    const TType& type = TypeOf(e);
    if (type.Kind != TSqlKind::Text || !type.Column.Fixed || type.Column.Size <= 0) return false;
    e.Text = "mirvano_pad(" + e.Text + ", " + std::to_string(type.Column.Size) + ")";
    e.Changed = true;
    e.Operation = false;
    e.Type.Column.Fixed = false;
    return true;
  }

  TExpr Combine(TExpr& left, size_t op, TExpr& right) {
    const std::string sign = T[op].Text;
    const TType a = TypeOf(left), b = TypeOf(right);
    if (a.Kind == TSqlKind::Unknown) Unsupported(sign + " on " + KindName(a) + " (" + Source(left.From, left.To) + ")");
    if (b.Kind == TSqlKind::Unknown) Unsupported(sign + " on " + KindName(b) + " (" + Source(right.From, right.To) + ")");

    PadFixed(left);
    PadFixed(right);
    TExpr e;
    e.From = left.From;
    e.To = right.To;
    e.Typed = true;
    e.Operation = true;
    e.Text = AsOperand(left) + Source(left.To, right.From) + AsOperand(right);
    e.Changed = left.Changed || right.Changed;
    const TSqlArith arith = sign == "+"   ? TSqlArith::Add
                            : sign == "-" ? TSqlArith::Subtract
                            : sign == "*" ? TSqlArith::Multiply
                            : sign == "/" ? TSqlArith::Divide
                                          : TSqlArith::Modulo;
    auto refuse = [&] { Unsupported(KindName(a) + " " + sign + " " + KindName(b)); };
    auto engine = [&](const TType& result, int cutScale = -1) {
      e.Text = "mirvano_arith(" + std::to_string(static_cast<int>(arith)) + ", " + left.Text + ", " +
               std::to_string(KindCode(a)) + ", " + right.Text + ", " + std::to_string(KindCode(b)) +
               (cutScale >= 0 ? ", " + std::to_string(cutScale) : std::string()) + ")";
      e.Changed = true;
      e.Operation = false;
      e.Type = result;
      if (result.Kind == TSqlKind::Text) e.Text += " COLLATE NOCASE";
    };
    const bool dateA = a.Kind == TSqlKind::Date, dateB = b.Kind == TSqlKind::Date;
    if (a.Kind == TSqlKind::Binary || b.Kind == TSqlKind::Binary) refuse();

    if (a.Kind == TSqlKind::Dynamic || b.Kind == TSqlKind::Dynamic) {
      // A parameter's kind or an engine function's result decides when the
      // statement runs.
      if ((dateA && a.Scale != -1) || (dateB && b.Scale != -1)) refuse();
      engine(dateA || dateB ? TypeOfKind(TSqlKind::Date) : TypeOfKind(TSqlKind::Dynamic));
      return e;
    }
    if (a.Kind == TSqlKind::Null || b.Kind == TSqlKind::Null) {
      e.Type = a.Kind == TSqlKind::Null ? b : a;  // NULL, whatever it meets
      return e;
    }
    if (dateA || dateB) {
      // A datetime moves by days: plus a number, or minus one.
      const TType& date = dateA ? a : b;
      const TType& days = dateA ? b : a;
      if (date.Scale != -1 || !IsNumericSqlKind(days.Kind) ||
          !(arith == TSqlArith::Add || (arith == TSqlArith::Subtract && dateA)))
        refuse();
      engine(TypeOfKind(TSqlKind::Date));
      return e;
    }
    if (a.Kind == TSqlKind::Text && b.Kind == TSqlKind::Text) {
      if (arith != TSqlArith::Add) refuse();
      e.Text = "(" + AsOperand(left) + " || " + AsOperand(right) + ") COLLATE NOCASE";
      e.Changed = true;
      e.Operation = false;
      e.Type = TypeOfKind(TSqlKind::Text);
      return e;
    }
    if (a.Kind == TSqlKind::Text || b.Kind == TSqlKind::Text) {
      // The text converts to the number's type, or fails as on the server.
      const TType& number = a.Kind == TSqlKind::Text ? b : a;
      engine(TypeOfKind(number.Kind, number.Scale));
      return e;
    }
    // Numbers: SQLite's operator, where its answer is the server's.
    e.Type = NumericType(a, b, arith);
    const bool whole = IsWholeSqlKind(a.Kind) && IsWholeSqlKind(b.Kind);
    if (arith == TSqlArith::Divide || arith == TSqlArith::Modulo) {
      // A quotient of decimals is cut toward zero to its type's scale.
      const bool cut = arith == TSqlArith::Divide && e.Type.Kind == TSqlKind::Decimal && e.Type.Scale >= 0;
      if (!right.NonZeroNumber || (arith == TSqlArith::Modulo && !whole) || e.Type.Kind == TSqlKind::Money || cut) {
        // a zero divisor is the server's error; money keeps four decimals
        engine(e.Type, cut ? e.Type.Scale : -1);
      } else if (arith == TSqlArith::Divide && !whole && a.Kind != TSqlKind::Float) {
        // A decimal divides exactly, also when its value is stored whole.
        e.Text = "CAST(" + left.Text + " AS REAL)" + Source(left.To, right.From) + AsOperand(right);
        e.Changed = true;
      }
    } else if (arith == TSqlArith::Multiply && a.Kind == TSqlKind::Money && b.Kind == TSqlKind::Money) {
      engine(e.Type);  // money keeps four decimals
    }
    return e;
  }

  // The server's result type of numbers: the type of the higher precedence
  // (float, decimal, money, bigint, int); for decimals the precision and
  // scale by the server's rules (whole numbers and money taking part as the
  // decimals they convert to), at most 38 digits.
  static TType NumericType(const TType& a, const TType& b, TSqlArith op) {
    for (TSqlKind k : {TSqlKind::Float, TSqlKind::Decimal, TSqlKind::Money, TSqlKind::BigInt}) {
      if (a.Kind != k && b.Kind != k) continue;
      if (k != TSqlKind::Decimal) return TypeOfKind(k);
      int p1, s1, p2, s2;
      AsDecimal(a, p1, s1);
      AsDecimal(b, p2, s2);
      if (s1 < 0 || s2 < 0) return TypeOfKind(TSqlKind::Decimal);
      int p = 0, s = 0;
      SqlDecimalResult(op, p1, s1, p2, s2, p, s);
      return TypeOfKind(TSqlKind::Decimal, s, p);
    }
    return TypeOfKind(TSqlKind::Int);
  }

  // The precision and scale a number takes part with in decimal arithmetic.
  static void AsDecimal(const TType& t, int& precision, int& scale) {
    if (!SqlDecimalShape(t.Kind, precision, scale)) precision = t.Precision, scale = t.Scale;
  }

  // ---- sequences -----------------------------------------------------------------

  // A text literal compared with a datetime: the server reads it as a date
  // (the forms that read the same in every language setting, and
  // YYYY-MM-DD); here the dates are ISO texts, so the literal becomes the
  // same ISO text with its time and milliseconds. Another text is refused.
  void CompareWithDate(TExpr& left, std::string& out, size_t leftAt, TExpr& right, size_t rightAt) {
    auto literal = [&](const TExpr& e) { return e.To == e.From + 1 && T[e.From].Kind == TokKind::Literal; };
    TExpr* text = literal(right) ? &right : literal(left) ? &left : nullptr;
    if (text == nullptr) return;
    TExpr& other = text == &right ? left : right;
    if (literal(other) || TypeOf(other).Kind != TSqlKind::Date) return;
    std::string value = T[text->From].Text.substr(1, T[text->From].Text.size() - 2);
    const size_t digits = std::min(value.find_first_not_of("0123456789"), value.size());
    if (digits == 8 && (value.size() == 8 || value[8] == ' '))  // YYYYMMDD [time]
      value = value.substr(0, 4) + "-" + value.substr(4, 2) + "-" + value.substr(6, 2) + value.substr(8);
    if (value.size() > 12 && IsDigit(value[11]) && value[12] == ':') value.insert(11, "0");  // an hour of one digit
    double v = 0;
    if (value.size() < 10 || value[4] != '-' || !DbxTryIsoToDateTime(value, v))
      Unsupported("comparison of a datetime with the text " + T[text->From].Text);
    const std::string iso = "'" + DbxDateTimeToIso(v) + "'";
    const size_t at = text == &right ? rightAt : leftAt;
    out.replace(at, text->Text.size(), iso);
    text->Text = iso;
  }

  static bool IsComparison(const Token& t) {
    static const std::set<std::string> signs = {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>"};
    return t.Kind == TokKind::Punct && signs.count(t.Text) != 0;
  }

  // Translates the tokens [from, to): each expression among them, and groups
  // within them. `items` receives for each comma-separated item the
  // expression it is (or one of unknown type when it is more); `select` the
  // items of the first SELECT list; `results` the expressions after THEN and
  // ELSE.
  std::string Sequence(size_t from, size_t to, TSelectList* select, std::vector<TExpr>* items = nullptr,
                       std::vector<TExpr>* results = nullptr) {
    std::string out;
    bool inSelect = false, recording = false, selectSeen = false;
    TItem item;
    bool itemStarted = false;
    std::vector<TExpr> itemExprs;
    int itemOthers = 0;
    bool result = false;  // the next expression is a CASE result
    // The expression before a comparison (or BETWEEN) and where its text is.
    std::vector<TExpr> compared;
    size_t comparedAt = 0;
    bool comparing = false;  // a comparison sign, BETWEEN or its AND came after it
    int between = 0;         // 2: BETWEEN's lower bound comes next, 1: its upper one
    bool afterExpression = false;
    auto closeItem = [&] {
      if (items != nullptr) {
        if (itemExprs.size() == 1 && itemOthers == 0)
          items->push_back(std::move(itemExprs[0]));
        else
          items->push_back(Known(0, 0, "", TType{}));
      }
      if (recording && select != nullptr) select->Items.push_back(std::move(item));
      item = TItem{};
      itemStarted = false;
      itemExprs.clear();
      itemOthers = 0;
    };
    // An expression of the sequence, translated.
    auto expression = [&](TExpr e, const std::string& alias) {
      // What follows the expression tells how its value is used.
      size_t next = Sig(e.To, to);
      if (next < to && IsWord(T[next], "NOT")) next = Sig(next + 1, to);
      // A CHAR(n) value matched by LIKE or given as a CASE result keeps its
      // blanks, as the server keeps them.
      if ((next < to && IsWord(T[next], "LIKE")) || (results != nullptr && result)) PadFixed(e);
      // Texts in a list compare as the server's (a column brings its own).
      if (next < to && IsWord(T[next], "IN") && !e.IsColumn()) e.Text = AsOperand(e) + " COLLATE NOCASE";
      const size_t at = out.size();
      out += e.Text + alias;
      if (comparing && !compared.empty()) {
        CompareWithDate(compared[0], out, comparedAt, e, at);
        // Two texts of which neither is a column compare as the server's
        // (a column brings its own comparison, and its index).
        if (!compared[0].IsColumn() && !e.IsColumn()) out += " COLLATE NOCASE";
      }
      comparing = false;
      if (between == 2) {
        between = 1;  // the upper bound compares with the same expression
      } else {
        between = 0;
        compared.assign(1, e);
        comparedAt = at;
      }
      if (inSelect && !itemStarted) item.First.push_back(e);
      itemStarted = true;
      if (results != nullptr && result) results->push_back(e);
      result = false;
      if (items != nullptr) itemExprs.push_back(std::move(e));
      afterExpression = true;
    };
    for (size_t i = from; i < to;) {
      const Token& t = T[i];
      if (!Significant(t)) {
        out += t.Text;
        ++i;
        continue;
      }
      const bool follows = afterExpression;
      afterExpression = false;
      if ((follows && (IsComparison(t) || IsWord(t, "BETWEEN"))) || (between == 1 && IsWord(t, "AND"))) {
        comparing = true;
        if (IsWord(t, "BETWEEN")) between = 2;
        ++itemOthers;
        itemStarted = true;
        out += t.Text;
        ++i;
        continue;
      }
      if (!StartsOperand(i, to)) compared.clear(), comparing = false, between = 0;
      if (IsPunct(t, ",")) {
        closeItem();
        out += t.Text;
        ++i;
        continue;
      }
      if (IsWord(t, "SELECT")) {
        // Every select list reads its column aliases; the first one's
        // items are the result's columns.
        if (inSelect) closeItem();
        item = TItem{};
        itemStarted = false;
        inSelect = true;
        recording = !selectSeen;
        selectSeen = true;
        out += t.Text;
        ++i;
        continue;
      }
      if (!itemStarted && (IsWord(t, "DISTINCT") || IsWord(t, "ALL"))) {
        out += t.Text;
        ++i;
        continue;
      }
      if (inSelect && !itemStarted && IsPunct(t, "*")) {
        item.Star = itemStarted = true;
        out += t.Text;
        ++i;
        continue;
      }
      const size_t assign = Sig(i + 1, to);
      if (inSelect && !itemStarted && (t.Kind == TokKind::Literal || IsName(i, to)) && assign < to &&
          IsPunct(T[assign], "=") && StartsOperand(Sig(assign + 1, to), to)) {
        // The server's column alias 'Name' = expression: expression AS 'Name'.
        TExpr e = Additive(Sig(assign + 1, to), to);
        i = e.To;
        expression(std::move(e), " AS " + t.Text);
        continue;
      }
      if (inSelect && EndsSelectList(t)) {
        closeItem();
        inSelect = recording = false;
        const size_t k = Sig(i + 1, to);
        if (IsWord(t, "FROM") && select != nullptr && select->Items.size() == 1 && select->Items[0].Star && k < to &&
            IsPunct(T[k], "(")) {
          const size_t close = MatchingParen(T, k);
          const size_t after = Sig(close + 1, to);
          if (close < to && (after >= to || !IsPunct(T[after], ","))) {
            // SELECT * FROM (SELECT ...): the derived table's columns.
            select->Derived = std::make_shared<TSelectList>();
            out += Source(i, k) + "(" + Sequence(k + 1, close, select->Derived.get()) + ")";
            i = close + 1;
            continue;
          }
        }
      }
      if (StartsOperand(i, to)) {
        TExpr e = Additive(i, to);
        i = e.To;
        expression(std::move(e), "");
        continue;
      }
      result = IsWord(t, "THEN") || IsWord(t, "ELSE");
      if (!IsWord(t, "AS")) ++itemOthers;
      itemStarted = true;
      out += t.Text;
      ++i;
    }
    if (items != nullptr || inSelect) closeItem();
    return out;
  }

  const std::vector<Token>& T;
  IEmbeddedSchema* FSchema;
  std::map<size_t, int> FParameters;            // token index -> parameter position
  std::map<std::string, std::string> FAliases;  // upper alias or table -> table ("" when ambiguous)
  std::vector<std::string> FTables;
};

}  // namespace

TEmbeddedStatement TranslateForEmbedded(const std::string& sql, IEmbeddedSchema* schema) {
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
  const std::vector<Token> general = TranslateGeneral(tokens, out.UpdateLock);
  tokens = TTopLimits(general).Apply();
  // Definitions of tables and views keep their expressions as written.
  const size_t first = SignificantFrom(tokens, 0);
  if (first < tokens.size() && (IsWord(tokens[first], "CREATE") || IsWord(tokens[first], "ALTER") ||
                                IsWord(tokens[first], "DROP") || IsWord(tokens[first], "PRAGMA"))) {
    for (const Token& t : tokens) out.Sql += t.Text;
    return out;
  }
  out.Sql = TExpressions(tokens, schema).Run(out);
  return out;
}

TDbxError UnsupportedConstructError(const std::string& construct) {
  return TDbxError("The embedded database does not support the SQL Server construct " + construct, "42000", 0);
}

TEmbeddedColumnType EmbeddedDeclaredType(const char* declaration) {
  TEmbeddedColumnType t;
  if (declaration == nullptr) return t;
  const std::string d = Upper(declaration);
  const size_t open = d.find('(');
  bool scaleGiven = false;
  if (open != std::string::npos) {
    t.Size = std::atoi(d.c_str() + open + 1);
    t.Precision = t.Size;
    const size_t comma = d.find(',', open);
    if (comma != std::string::npos) t.Scale = std::atoi(d.c_str() + comma + 1);
    scaleGiven = true;
  }
  const std::string base = d.substr(0, open);
  auto has = [&](const char* s) { return base.find(s) != std::string::npos; };
  if (has("BIGINT")) t.DataType = ftLargeint;
  else if (has("SMALLINT")) t.DataType = ftSmallint;
  else if (has("TINYINT")) t.DataType = ftByte;
  else if (has("BIT") || has("BOOL")) t.DataType = ftBoolean;
  else if (has("INT")) t.DataType = ftInteger;
  else if (has("MONEY")) {
    t.Precision = 19, t.Scale = 4, t.Decimals = 4, t.Money = true;
    t.DataType = ftBCD;
  } else if (has("DEC") || has("NUMERIC")) {
    // DECIMAL(p) has no decimals; a DECIMAL without its size keeps the value as stored.
    t.DataType = (t.Precision <= 19 && t.Scale <= 4) ? ftBCD : ftFMTBcd;
    if (scaleGiven) t.Decimals = t.Scale;
  }
  else if (has("DATETIME") || has("TIMESTAMP")) t.DataType = ftDateTime;
  else if (has("DATE")) t.DataType = ftDate;
  else if (has("TIME")) t.DataType = ftTime;
  else if (has("REAL") || has("FLOA") || has("DOUB")) t.DataType = ftFloat;
  else if (has("TEXT") || has("CLOB")) t.DataType = ftMemo;
  else if (has("BINARY") || has("BLOB") || has("IMAGE")) t.DataType = ftBlob;
  else if (has("CHAR") || has("GUID") || has("UNIQUEIDENTIFIER")) t.DataType = ftString;
  // CHAR(n), NCHAR(n), CHARACTER(n): of fixed length, one character without a size.
  if (t.DataType == ftString && has("CHAR") && !has("VARCHAR") && !has("VARYING")) {
    t.Fixed = true;
    if (t.Size <= 0) t.Size = 1;
  }
  return t;
}

}  // namespace mirvano

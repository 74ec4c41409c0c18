#include "platform/dataset/FilterExpr.h"

#include "platform/dataset/Fields.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

enum class TFilterOp { Eq, Ne, Lt, Gt, Le, Ge, And, Or, Not, Field, Literal };

struct TFilterExpr::TNode {
  TFilterOp Op;
  String Name;     // a field
  TDbxValue Value;  // a literal
  std::shared_ptr<const TNode> Left, Right;
};

namespace {

using TNodePtr = std::shared_ptr<const TFilterExpr::TNode>;

struct TToken {
  enum TKind { End, Name, Text, Number, Symbol, LParen, RParen } Kind = End;
  String Text_;
};

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class TParser {
 public:
  TParser(const String& text, std::vector<String>& names) : FText(text), FNames(names) { Advance(); }

  TNodePtr ParseAll() {
    TNodePtr root = ParseOr();
    if (FTok.Kind != TToken::End) Fail("unexpected '" + FTok.Text_ + "'");
    return root;
  }

 private:
  [[noreturn]] void Fail(const String& reason) const { DatabaseError("Invalid filter expression: " + reason); }

  bool IsKeyword(const char* word) const { return FTok.Kind == TToken::Name && SameText(FTok.Text_, word); }

  void Advance() {
    const size_t n = FText.size();
    while (FPos < n && static_cast<unsigned char>(FText[FPos]) <= ' ') ++FPos;
    FTok = TToken();
    if (FPos >= n) return;
    const char c = FText[FPos];
    if (c == '(' || c == ')') {
      FTok.Kind = c == '(' ? TToken::LParen : TToken::RParen;
      FTok.Text_ = String(1, c);
      ++FPos;
    } else if (c == '\'') {
      String value;
      ++FPos;
      for (;;) {
        if (FPos >= n) Fail("unterminated text");
        if (FText[FPos] == '\'') {
          if (FPos + 1 < n && FText[FPos + 1] == '\'') {
            value += '\'';
            FPos += 2;
            continue;
          }
          ++FPos;
          break;
        }
        value += FText[FPos++];
      }
      FTok.Kind = TToken::Text;
      FTok.Text_ = value;
    } else if (c == '[') {
      const size_t end = FText.find(']', FPos);
      if (end == String::npos) Fail("unterminated name");
      FTok.Kind = TToken::Name;
      FTok.Text_ = FText.substr(FPos + 1, end - FPos - 1);
      FBracketed = true;
      FPos = end + 1;
      return;
    } else if (IsDigit(c) || (c == '-' && FPos + 1 < n && IsDigit(FText[FPos + 1]))) {
      const size_t start = FPos++;
      while (FPos < n && IsDigit(FText[FPos])) ++FPos;
      if (FPos + 1 < n && FText[FPos] == '.' && IsDigit(FText[FPos + 1])) {
        ++FPos;
        while (FPos < n && IsDigit(FText[FPos])) ++FPos;
      }
      FTok.Kind = TToken::Number;
      FTok.Text_ = FText.substr(start, FPos - start);
    } else if (IsNameStart(c)) {
      const size_t start = FPos;
      while (FPos < n && (IsNameStart(FText[FPos]) || IsDigit(FText[FPos]))) ++FPos;
      FTok.Kind = TToken::Name;
      FTok.Text_ = FText.substr(start, FPos - start);
    } else if (c == '<' || c == '>' || c == '=') {
      String op(1, c);
      ++FPos;
      if (FPos < n && ((c == '<' && (FText[FPos] == '>' || FText[FPos] == '=')) || (c == '>' && FText[FPos] == '=')))
        op += FText[FPos++];
      FTok.Kind = TToken::Symbol;
      FTok.Text_ = op;
    } else {
      Fail("unexpected '" + String(1, c) + "'");
    }
    FBracketed = false;
  }

  TNodePtr Binary(TFilterOp op, TNodePtr left, TNodePtr right) {
    auto node = std::make_shared<TFilterExpr::TNode>();
    node->Op = op;
    node->Left = std::move(left);
    node->Right = std::move(right);
    return node;
  }

  TNodePtr ParseOr() {
    TNodePtr left = ParseAnd();
    while (IsKeyword("OR")) {
      Advance();
      left = Binary(TFilterOp::Or, left, ParseAnd());
    }
    return left;
  }

  TNodePtr ParseAnd() {
    TNodePtr left = ParseNot();
    while (IsKeyword("AND")) {
      Advance();
      left = Binary(TFilterOp::And, left, ParseNot());
    }
    return left;
  }

  TNodePtr ParseNot() {
    if (IsKeyword("NOT")) {
      Advance();
      return Binary(TFilterOp::Not, ParseNot(), nullptr);
    }
    if (FTok.Kind == TToken::LParen) {
      Advance();
      TNodePtr inner = ParseOr();
      if (FTok.Kind != TToken::RParen) Fail("')' expected");
      Advance();
      return inner;
    }
    TNodePtr left = ParseOperand();
    if (FTok.Kind != TToken::Symbol) Fail("comparison expected");
    const String op = FTok.Text_;
    Advance();
    TNodePtr right = ParseOperand();
    TFilterOp kind = op == "=" ? TFilterOp::Eq : op == "<>" ? TFilterOp::Ne : op == "<" ? TFilterOp::Lt
                   : op == ">" ? TFilterOp::Gt : op == "<=" ? TFilterOp::Le : TFilterOp::Ge;
    return Binary(kind, left, right);
  }

  TNodePtr ParseOperand() {
    auto node = std::make_shared<TFilterExpr::TNode>();
    switch (FTok.Kind) {
      case TToken::Name:
        if (!FBracketed && (IsKeyword("AND") || IsKeyword("OR") || IsKeyword("NOT"))) Fail("operand expected");
        node->Op = TFilterOp::Field;
        node->Name = FTok.Text_;
        FNames.push_back(FTok.Text_);
        break;
      case TToken::Text:
        node->Op = TFilterOp::Literal;
        node->Value = TDbxValue::FromText(FTok.Text_);
        break;
      case TToken::Number: {
        node->Op = TFilterOp::Literal;
        String digits = FTok.Text_;
        // Canonical decimal text: no leading zeros.
        const bool negative = digits[0] == '-';
        if (negative) digits.erase(0, 1);
        while (digits.size() > 1 && digits[0] == '0' && digits[1] != '.') digits.erase(0, 1);
        if (digits.find('.') == String::npos)
          node->Value = TDbxValue::FromInt(StrToInt64((negative ? "-" : "") + digits));
        else
          node->Value = TDbxValue::FromDecimal((negative && digits.find_first_not_of("0.") != String::npos ? "-" : "") +
                                               digits);
        break;
      }
      default:
        Fail("operand expected");
    }
    Advance();
    return node;
  }

  const String& FText;
  std::vector<String>& FNames;
  size_t FPos = 0;
  TToken FTok;
  bool FBracketed = false;
};

TDbxValue Operand(const TFilterExpr::TNode& node, const TFilterExpr::TFieldValue& fieldValue) {
  return node.Op == TFilterOp::Field ? fieldValue(node.Name) : node.Value;
}

bool Eval(const TFilterExpr::TNode& node, const TFilterExpr::TFieldValue& fieldValue, bool ci) {
  switch (node.Op) {
    case TFilterOp::And:
      return Eval(*node.Left, fieldValue, ci) && Eval(*node.Right, fieldValue, ci);
    case TFilterOp::Or:
      return Eval(*node.Left, fieldValue, ci) || Eval(*node.Right, fieldValue, ci);
    case TFilterOp::Not:
      return !Eval(*node.Left, fieldValue, ci);
    default:
      break;
  }
  const TDbxValue a = Operand(*node.Left, fieldValue);
  const TDbxValue b = Operand(*node.Right, fieldValue);
  if (a.IsNull() || b.IsNull()) return node.Op == TFilterOp::Eq && a.IsNull() && b.IsNull();
  const int c = CompareDbxValues(a, b, ci);
  switch (node.Op) {
    case TFilterOp::Eq: return c == 0;
    case TFilterOp::Ne: return c != 0;
    case TFilterOp::Lt: return c < 0;
    case TFilterOp::Gt: return c > 0;
    case TFilterOp::Le: return c <= 0;
    default: return c >= 0;
  }
}

}  // namespace

std::shared_ptr<const TFilterExpr> TFilterExpr::Parse(const String& AText) {
  auto expr = std::make_shared<TFilterExpr>();
  expr->FRoot = TParser(AText, expr->FFieldNames).ParseAll();
  return expr;
}

bool TFilterExpr::Evaluate(const TFieldValue& AFieldValue, bool ACaseInsensitive) const {
  return Eval(*FRoot, AFieldValue, ACaseInsensitive);
}

}  // namespace mirvano

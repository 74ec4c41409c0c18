// The filter texts of datasets.
//
// Grammar: comparisons "operand op operand" with the operators = <> < > <=
// >=, joined by AND and OR (AND binds closer), negated by NOT, grouped by
// parentheses. An operand is a field name (or [name]), a text in single
// quotes ('' stands for one quote) or a number (with an optional "-" and
// decimals after "."). Keywords ignore case.
//
// A text compared with a number or a date is read as one. A comparison with
// a Null value is false, except that Null = Null holds.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/dbx/DbxTypes.h"

namespace mirvano {

class TFilterExpr {
 public:
  // Fails with EDatabaseError "Invalid filter expression: <reason>".
  static std::shared_ptr<const TFilterExpr> Parse(const String& AText);

  // The value of a field by name (the callback fails for an unknown name).
  using TFieldValue = std::function<TDbxValue(const String& AName)>;
  bool Evaluate(const TFieldValue& AFieldValue, bool ACaseInsensitive) const;
  // The field names the text refers to.
  const std::vector<String>& FieldNames() const { return FFieldNames; }

  struct TNode;

 private:
  std::shared_ptr<const TNode> FRoot;
  std::vector<String> FFieldNames;
};

}  // namespace mirvano

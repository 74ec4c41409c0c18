// What a dataset provider asks of its source dataset to write changes back:
// statements with parameters and a transaction, on the source's connection.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dataset/FieldTypes.h"
#include "platform/dbx/DbxTypes.h"

namespace mirvano {

// A statement parameter by name (":name" in the text).
struct TPSParam {
  String Name;
  TFieldType DataType = ftUnknown;
  TDbxValue Value;
};

class IProviderSupport {
 public:
  virtual bool PSInTransaction() = 0;
  virtual void PSStartTransaction() = 0;
  virtual void PSEndTransaction(bool ACommit) = 0;
  // Runs a statement; answers the rows affected (-1 when unknown).
  virtual int64_t PSExecuteStatement(const String& ASQL, const std::vector<TPSParam>& AParams) = 0;

 protected:
  ~IProviderSupport() = default;
};

}  // namespace mirvano

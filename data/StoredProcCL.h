// Whether a stored procedure, or a parameter of one, exists in the database
// of a connection state. The names go to the server as statement parameters.
#pragma once

#include "data/BaseX.h"

namespace mirvano {

class TStoredProcCL {
 public:
  // True when the database's object list holds a stored procedure named
  // AStoredProcName. An empty name answers False without a query. Failures
  // reach the caller (after the query's own recovery of a lost connection).
  static bool StoredProcExists(TXState* AState, const String& AStoredProcName);
  // True when the stored procedure AStoredProcName has the parameter
  // AParameterName, given with or without its leading "@". False without a
  // query when either name is empty.
  static bool CheckIfParameterExists(TXState* AState, const String& AStoredProcName, const String& AParameterName);
};

}  // namespace mirvano

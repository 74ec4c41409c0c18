#include "data/StoredProcCL.h"

#include <memory>

#include "data/DataComponents.h"
#include "data/SQLTL.h"

namespace mirvano {

namespace {

// Opens the counting statement on a query of its own on AState (freed in
// every case) and answers whether the count is above 0.
bool CountAboveZero(TXState* AState, const String& ASQL,
                    const std::vector<std::pair<String, String>>& AParams) {
  auto query = std::make_unique<TExtSQLQuery>(nullptr, AState);
  query->SQL().Add(ASQL);
  for (const auto& [name, value] : AParams) query->ParamByName(name).SetAsString(value);
  query->Open();
  return !query->IsEmpty() && query->Fields(0).AsInteger() > 0;
}

}  // namespace

bool TStoredProcCL::StoredProcExists(TXState* AState, const String& AStoredProcName) {
  if (AStoredProcName.empty()) return false;
  return CountAboveZero(AState,
                        "/*TStoredProcCL.StoredProcExists*/SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) "
                        "WHERE name = :Name AND xtype = :XType",
                        {{"Name", AStoredProcName}, {"XType", SQLObjectTypeCodes[sotStoredProcedure]}});
}

bool TStoredProcCL::CheckIfParameterExists(TXState* AState, const String& AStoredProcName,
                                           const String& AParameterName) {
  if (AStoredProcName.empty() || AParameterName.empty()) return false;
  // The server names parameters with their "@"; a name that already has it
  // is not given a second one.
  const String parameter = AParameterName[0] == '@' ? AParameterName : "@" + AParameterName;
  return CountAboveZero(AState,
                        "/*TStoredProcCL.CheckIfParameterExists*/SELECT COUNT(*) FROM syscolumns c WITH (NOLOCK) "
                        "JOIN sysobjects o WITH (NOLOCK) ON o.id = c.id WHERE o.name = :ProcName AND c.name = :ParamName",
                        {{"ProcName", AStoredProcName}, {"ParamName", parameter}});
}

}  // namespace mirvano

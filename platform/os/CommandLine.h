// The program's command line, as parameters numbered from 0 (the program).
//
// On Windows the parameters come from the process's command line, split the
// way the platform's runtime splits it for ParamStr: blanks and tabs separate
// parameters, a double quote starts or ends a quoted stretch (in which blanks
// belong to the parameter) and is itself dropped, so /Password:"a b" and
// "/Password:a b" both read /Password:a b. On Linux they come from
// /proc/self/cmdline (the parameters as the program was started with them).
// Tests set the parameters with SetCommandLineParams.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mirvano {

// The number of parameters after the program's name.
int ParamCount();
// Parameter Index (0 the program's name); "" when Index is out of range.
std::string ParamStr(int Index);

// A command line split into parameters by the rule above.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);

// Test seam: the parameters after the program's name, in place of the
// process's; nullopt gives the process's back.
void SetCommandLineParams(std::optional<std::vector<std::string>> Params);

}  // namespace mirvano

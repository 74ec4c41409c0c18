// The one flag that keeps the login singleton from being created.
#pragma once

namespace mirvano {

// False after start-up. While it is true the login singleton's accessor
// creates no singleton. Nothing in the framework sets it.
extern bool LoginSMXCreationBlocked;

namespace LoginSMXCreation {
// Clears LoginSMXCreationBlocked. The unit has nothing to shut down.
void StartUp();
}  // namespace LoginSMXCreation

}  // namespace mirvano

#include "entities/LoginSMXCreation.h"

namespace mirvano {

bool LoginSMXCreationBlocked = false;

namespace LoginSMXCreation {
void StartUp() { LoginSMXCreationBlocked = false; }
}  // namespace LoginSMXCreation

}  // namespace mirvano

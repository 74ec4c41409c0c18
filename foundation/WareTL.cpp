/*
 * Defines the credit-card prefix table and the unit's single module-wide ware record, which its
 * start-up resets and its shut-down clears.
 */
#include "foundation/WareTL.h"

namespace mirvano {

// Each longer prefix stands before the shorter one it begins with (361480 before 36, 4571 and
// 417500 before 4, 541303 before 54), so a reader taking the first match in order gets the more
// specific name.
const TCreditCardRecord CreditCardPrefixTable[CreditCardPrefixCount] = {
    {"2014", "enRoute"},
    {"2149", "enRoute"},
    {"300", "Diners Club/Carte Blanche"},
    {"301", "Diners Club/Carte Blanche"},
    {"302", "Diners Club/Carte Blanche"},
    {"303", "Diners Club/Carte Blanche"},
    {"304", "Diners Club/Carte Blanche"},
    {"305", "Diners Club/Carte Blanche"},
    {"34", "American Express"},
    {"361480", "Diners Club (DK)"},
    {"36", "Diners Club/Carte Blanche"},
    {"3747", "American Express (DK)"},
    {"37", "American Express"},
    {"38", "Diners Club/Carte Blanche"},
    {"4571", "VISA/Dankort"},
    {"417500", "VISA Electron (DK)"},
    {"4", "VISA"},
    {"5019", "Dankort"},
    {"5100", "Mastercard/Eurocard"},
    {"51", "Mastercard"},
    {"52", "Mastercard"},
    {"53", "Mastercard"},
    {"541303", "Mastercard/Eurocard"},
    {"54", "Mastercard"},
    {"55", "Mastercard"},
    {"6011", "Discover"},
    {"6304", "Irish laser"},
    {"6706", "Irish laser"},
    {"6771", "Irish laser"},
    {"6709", "Irish laser"},
};

namespace {
TSubWareGroup gSubWareGroup;
}

TSubWareGroup& SubWareGroup() { return gSubWareGroup; }

namespace WareTL {
void StartUp() { gSubWareGroup.WareNumber = 0; }
// Clears only the three strings; the numbers and currencies keep their values.
void ShutDown() {
  gSubWareGroup.Text.clear();
  gSubWareGroup.Department.clear();
  gSubWareGroup.DepartmentService.clear();
}
}  // namespace WareTL

}  // namespace mirvano

// Secrets kept for the current user of the computer (a remembered password).
//
// On Windows a secret is protected with the system's per-user data
// protection: only the same user on the same computer can read it back. The
// protected form is a text, "dpapi:" followed by the protected data in hex,
// so that it fits a text value of the registry. Elsewhere the secret is kept
// as it stands, and what protects it is where it is stored: the registry's
// file store keeps its folder 0700 and its files 0600 (platform/registry).
#pragma once

#include <string>

namespace mirvano {

// The form to store Secret in (see above).
std::string ProtectUserSecret(const std::string& Secret);

// The secret back from a stored form. A text that is not in the protected
// form is taken as it stands (a value written in clear before protection
// was used). A protected form that cannot be read back (another user's,
// damaged) fails with Exception "The stored secret cannot be read" (the
// text never holds the secret).
std::string UnprotectUserSecret(const std::string& Stored);

}  // namespace mirvano

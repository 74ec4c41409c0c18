// Documents and the shell: the program associated with a document, printing a
// document, and the folder-browse dialog.
//
// Linux meanings, chosen once here:
// - The program associated with any document is "xdg-open" (found on PATH),
//   which hands the document to the desktop's program for its type.
// - Printing goes to the print spooler: "lp -d <printer> -- <document>" when
//   "lpstat -e" lists a destination of that name, otherwise "lp -- <document>"
//   (the default printer). Both programs are started apart from their
//   arguments and found on PATH.
// - The folder-browse dialog: a library that runs inside the host's night
//   audit has no screen to show one on. The dialog goes to a replaceable
//   picker; on Linux the default picker answers that nothing was picked.
#pragma once

#include <functional>
#include <string>

namespace mirvano::os {

// The executable of the program that opens `document` (looked up by the
// document's name in its folder), read into a buffer of `bufferChars`
// characters. False when there is none or it does not fit.
bool AssociatedProgram(const std::string& document, std::size_t bufferChars, std::string& program);

// Hands `document` to the printer named `printer` (the default printer when no
// printer has that name), window hidden. True only when the print request was
// accepted.
bool PrintDocumentTo(const std::string& document, const std::string& printer);

// Shows the folder-browse dialog titled `caption` with `folder` selected at
// start. True, with `folder` set, when a folder with a file-system path was
// picked.
using TFolderPicker = std::function<bool(const std::string& caption, std::string& folder)>;
bool BrowseForFolder(const std::string& caption, std::string& folder);
// Installs `picker` (empty: the system's dialog) and answers the one it
// replaces.
TFolderPicker SetFolderPicker(TFolderPicker picker);

}  // namespace mirvano::os

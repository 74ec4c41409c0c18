// Parts of file paths: folder, name, extension, trailing delimiters and the
// full form of a relative path.
//
// Delimiters: on Windows "\" and "/" separate folders and the colon of a drive
// ends one ("C:x.txt"); on Linux only "/" does. The delimiters are ASCII, so
// the byte positions found here never fall inside a multi-byte character.
#pragma once

#include <string>

namespace mirvano {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// The folder part of `fileName`: up to and including its last delimiter
// (or drive colon); empty when it has none.
std::string ExtractFilePath(const std::string& fileName);
// The part after the last delimiter (or drive colon).
std::string ExtractFileName(const std::string& fileName);
// The extension of the file name part, from its last "." on ("." included);
// empty when the name has none.
std::string ExtractFileExt(const std::string& fileName);
// `fileName` with its extension replaced by `extension` (which brings its own
// "."); appended when the name has none; an empty `extension` removes it.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
// The full form of `fileName`: a relative path is taken from the current
// folder, "." and ".." steps are resolved and repeated delimiters merged (on
// Linux without asking the file system: links are not followed). A trailing
// delimiter stays. Empty gives empty.
std::string ExpandFileName(const std::string& fileName);
// `path` ending with PathDelim (one is added when it does not; "" gives the
// delimiter alone).
std::string IncludeTrailingPathDelimiter(const std::string& path);
// `path` without its trailing PathDelim (one is removed when present).
std::string ExcludeTrailingPathDelimiter(const std::string& path);

}  // namespace mirvano

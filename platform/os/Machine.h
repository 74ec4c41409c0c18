// The machine, the user and the session the process runs in.
//
// Small stand-ins for the operating-system queries of the Windows tools. Each
// query that Windows answers through a caller's buffer takes the buffer size in
// characters (UTF-16 code units, terminator included) and fails, as Windows
// does, when the answer does not fit.
//
// Linux meanings, chosen once here:
// - Computer name: the host name up to its first "." (the short name, the
//   counterpart of the Windows computer name).
// - User name: the login name of the effective user id (passwd entry).
// - Session: Linux has no session ids. A process counts as running in a remote
//   session when its environment holds CLIENTNAME (set by remote-desktop
//   servers for the programs of a session, as Windows remote desktop does) or
//   SSH_CONNECTION (a secure-shell login); it then answers session id 2,
//   otherwise 1 (the console).
// - Remote client name: the environment variable CLIENTNAME, which is where
//   the host's session launcher puts the client terminal's name on Linux. An
//   ssh session without it has no client name.
// - Colour depth: Linux programs of this system run without a display; the
//   depth answers 32 bits per pixel (a true-colour screen).
#pragma once

#include <cstdint>
#include <string>

namespace mirvano::os {

// The computer name; false when it cannot be read or needs more than
// `bufferChars - 1` characters.
bool ComputerName(std::size_t bufferChars, std::string& name);

// The name of the user the process runs as; false as ComputerName.
bool UserName(std::size_t bufferChars, std::string& name);

// The id of the session the current process runs in; false when it cannot be
// asked. Ids above 1 are remote sessions.
bool CurrentSessionId(std::uint32_t& id);

// The name of the client terminal of the current remote session. Answers
// false when the session has no client or the query is not available. The
// name is passed on as the system reports it (not trimmed).
bool RemoteClientName(std::string& name);

// Bits per pixel of the display. Tests may replace the source.
int DisplayColorDepth();
using TColorDepthSource = int (*)();
// Installs `source` (null restores the system's) and answers the former one.
TColorDepthSource SetColorDepthSource(TColorDepthSource source);

// Whether a debugger is attached to the process (Linux: a tracer in
// /proc/self/status).
bool DebuggerAttached();

// Number of UTF-16 code units in a UTF-8 text (buffer sizes of the Windows
// calls are counted in these).
std::size_t Utf16Length(const std::string& utf8);

}  // namespace mirvano::os

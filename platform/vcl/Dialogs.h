// Message boxes without a screen.
//
// A library that runs inside a host's night audit must never stop and wait
// for a click: every message box goes to a replaceable sink. The default
// sink writes the text as one line to the standard error stream; a host or a
// test installs its own.
#pragma once

#include <functional>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

using TMessageSink = std::function<void(const String& Text)>;

// Installs `ASink` (empty: the default sink) and answers the one it replaces.
TMessageSink SetMessageSink(TMessageSink ASink);

// The simple message dialog: hands `Msg` to the sink and returns at once.
void ShowMessage(const String& Msg);

}  // namespace mirvano

// Paths of the shell's special folders, by their Windows identifiers (CSIDL).
//
// Linux meanings, chosen once here. "~" is HOME; XDG_CONFIG_HOME, XDG_DATA_HOME
// and XDG_CACHE_HOME default to ~/.config, ~/.local/share and ~/.cache as the
// XDG base-directory rules say. The folders are not created when missing.
//
//   id  Windows folder              Linux path
//    0  desktop                     ~/Desktop
//    2  start menu programs         $XDG_DATA_HOME/applications
//    5  documents                   ~/Documents
//    7  start-up programs           $XDG_CONFIG_HOME/autostart
//   13  music                       ~/Music
//   14  videos                      ~/Videos
//   16  desktop folder              ~/Desktop
//   20  fonts                       $XDG_DATA_HOME/fonts
//   21  templates                   ~/Templates
//   23  programs of all users       /usr/share/applications
//   24  start-up of all users       /etc/xdg/autostart
//   26  roaming application data    $XDG_CONFIG_HOME
//   28  local application data      $XDG_DATA_HOME
//   32  internet cache              $XDG_CACHE_HOME
//   35  application data, all users /var/lib
//   37  system folder               /usr/bin
//   38  program files               /opt
//   39  pictures                    ~/Pictures
//   40  user profile                ~
//   42  program files (x86)         /opt
//   46  documents of all users      /srv
//
// Every other identifier (the Windows folder, favourites, recent files,
// cookies, history, network and printer folders, ...) has no Linux
// counterpart and no path. A folder that needs HOME has no path when HOME is
// not set. The flag bits of an identifier (0xFF00) are ignored on Linux.
#pragma once

#include <cstddef>
#include <string>

namespace mirvano::os {

// The path of the shell folder `csidl`, without a trailing delimiter. False
// when the folder has no path or the path needs more than `bufferChars - 1`
// characters (it is never cut).
bool SpecialFolderPath(int csidl, std::size_t bufferChars, std::string& path);

}  // namespace mirvano::os

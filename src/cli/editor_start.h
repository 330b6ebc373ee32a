// The file named on the command line as the file dialog would hand it to File > Open.
#pragma once

#include <string>

#include "dialogs/dialog_services.h"

namespace cli {

// Its directory (made absolute) and its name in upper case, as if typed into the name box.
dialogs::FileChoice openChoiceFor(const std::string& path);

// The same for the editor's start, which may change the current directory: a folder too deep
// to be named in one path (PATH_MAX) is entered one component at a time, and the choice then
// names the file in the current folder.
dialogs::FileChoice startChoiceFor(const std::string& path);

}  // namespace cli

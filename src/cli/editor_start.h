// The file named on the command line as the file dialog would hand it to File > Open.
#pragma once

#include <string>

#include "dialogs/dialog_services.h"

namespace cli {

// Its directory (made absolute) and its name in upper case, as if typed into the name box.
dialogs::FileChoice openChoiceFor(const std::string& path);

}  // namespace cli

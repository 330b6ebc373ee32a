// Telling the user what opening a file did about a save of it that never finished.
#pragma once

#include <string>

#include "forms/host.h"
#include "shipdata/patch_transaction.h"

namespace dialogs {

// A message box (OK) with the recovery's words, the file named by `name` (code page 437);
// nothing when there was nothing to recover.
void tellRecovery(forms::Prompter& prompter, const shipdata::Recovery& recovery,
                  const std::string& name, const std::string& title);

}  // namespace dialogs

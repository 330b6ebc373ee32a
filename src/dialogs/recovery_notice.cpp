/*
 * Joins the lines of a recovery notice with carriage returns into one OK box, and shows nothing
 * when there are no lines.
 */
#include "dialogs/recovery_notice.h"

namespace dialogs {

void tellRecovery(forms::Prompter& prompter, const shipdata::Recovery& recovery,
                  const std::string& name, const std::string& title) {
  std::string text;
  for (const std::string& line : shipdata::recoveryNotice(recovery, name))
    text += (text.empty() ? "" : "\r") + line;
  if (!text.empty()) prompter.messageBox(text, title, forms::kOkBox);
}

}  // namespace dialogs

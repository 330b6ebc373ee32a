#include "cli/editor_start.h"

#include "platform/file_system.h"

namespace cli {

dialogs::FileChoice openChoiceFor(const std::string& path) {
  dialogs::FileChoice choice;
  const std::string absolute = platform::absolutePath(path);
  choice.directory = platform::parentDirectory(absolute);
  // A path ending in a slash names a directory: no name, so the open finds no file.
  const bool endsInSlash = !path.empty() && path.back() == '/';
  const size_t slash = absolute.find_last_of('/');
  if (!endsInSlash && absolute != "/")
    choice.nameBoxText = platform::toUpper(absolute.substr(slash + 1));
  return choice;
}

}  // namespace cli

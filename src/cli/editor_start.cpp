#include "cli/editor_start.h"

#include "platform/file_system.h"

namespace cli {

dialogs::FileChoice openChoiceFor(const std::string& path) {
  dialogs::FileChoice choice;
  std::string absolute = platform::absolutePath(path);
  // Where the current folder cannot be told, the name is looked for there, and the open says
  // why it cannot be; never in another folder.
  if (absolute.empty())
    absolute = path;
  else
    choice.directory = platform::parentDirectory(absolute);
  // A path ending in a slash names a directory: no name, so the open finds no file.
  const bool endsInSlash = !path.empty() && path.back() == '/';
  const size_t slash = absolute.find_last_of('/');
  if (!endsInSlash && absolute != "/")
    choice.nameBoxText = platform::toUpper(absolute.substr(slash + 1));
  return choice;
}

}  // namespace cli

#include "cli/editor_start.h"

#include <algorithm>
#include <climits>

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

dialogs::FileChoice startChoiceFor(const std::string& path) {
  dialogs::FileChoice choice = openChoiceFor(path);
  if (choice.directory.size() + path.size() < PATH_MAX || path.back() == '/') return choice;
  // Each step is a short relative change of folder; a step that fails leaves the open to try
  // the whole path and say why it cannot.
  if (const size_t slash = path.find_last_of('/'); slash != std::string::npos) {
    if (path[0] == '/' && !platform::setCurrentDirectory("/")) return choice;
    for (size_t at = 0; at < slash;) {
      const size_t end = std::min(path.find('/', at), slash);
      if (end > at && !platform::setCurrentDirectory(path.substr(at, end - at))) return choice;
      at = end + 1;
    }
  }
  choice.directory.clear();
  return choice;
}

}  // namespace cli

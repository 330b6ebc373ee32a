/*
 * Reads each regular file whole, keyed by its path relative to the directory; folders get no entry
 * of their own.
 */
#include "support/file_tree.h"

#include <filesystem>

#include "support/ship_fixture.h"

namespace testsupport {

FileTree fileTree(const std::string& dir) {
  namespace fs = std::filesystem;
  FileTree tree;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      tree[fs::relative(e.path(), dir).string()] = readFile(e.path().string());
  return tree;
}

}  // namespace testsupport

// Every file below a directory with its bytes, for tests that must show no file changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Relative path to bytes, hidden files included.
using FileTree = std::map<std::string, std::vector<uint8_t>>;

FileTree fileTree(const std::string& dir);

}  // namespace testsupport

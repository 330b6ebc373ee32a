// Folder chains deeper than one path may name (PATH_MAX), made and removed one relative step
// at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Makes `depth` nested folders below `top`, level i named `stem` followed by i, and writes
// `bytes` to `fileName` in the deepest one when a name is given. Returns the deepest folder's
// path, which may be too long to be used as one. Throws std::runtime_error on failure.
std::string makeFolderChain(const std::string& top, int depth, const std::string& stem,
                            const std::string& fileName = "",
                            const std::vector<uint8_t>& bytes = {});

// Removes `path` and everything below it, however deep; quietly does what it can.
void removeTree(const std::string& path);

}  // namespace testsupport

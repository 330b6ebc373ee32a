// Helpers of the command-line tests: generated ship data files in a temporary directory and
// a command run with its output, errors and status.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "shipdata/releases.h"
#include "support/ship_fixture.h"

namespace clitest {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A file of the release with the sample tables of the seed in every entry.
inline testsupport::FixtureOptions sampleOptions(const shipdata::ReleaseInfo& release,
                                                 uint32_t seed) {
  testsupport::FixtureOptions opt;
  opt.ships = testsupport::sampleShips(release, seed);
  opt.racks = testsupport::sampleRackTable(release, seed);
  return opt;
}

inline const shipdata::ReleaseInfo& rel(const char* code) {
  return *shipdata::releaseByCode(code);
}

// The bytes of a file with `bytes` put at `offset`.
inline std::vector<uint8_t> patched(std::vector<uint8_t> file, uint64_t offset,
                                    const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) file.at(offset + i) = bytes[i];
  return file;
}

}  // namespace clitest

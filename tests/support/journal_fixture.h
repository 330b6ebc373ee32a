// Journals as a save that was killed mid-write leaves them, built from the file's bytes before
// and after that save, for the tests that plant one beside a file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shipdata/rollback_journal.h"

namespace testsupport {

// The journal of a save of ship data file `name` (release `code`) that was turning `before`
// into `after` in each (offset, length) range.
shipdata::Journal shipJournal(const std::string& name, const std::string& code,
                              const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                              const std::vector<std::pair<uint64_t, uint64_t>>& ranges);

// `bytes` with `count` bytes from `at` set to `value`.
std::vector<uint8_t> filled(std::vector<uint8_t> bytes, uint64_t at, uint64_t count, uint8_t value);

}  // namespace testsupport

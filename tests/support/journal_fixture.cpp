/*
 * Builds the journal of an interrupted save from two images of one file: the identifying block
 * comes from the old image, and each range carries its old and new bytes.
 */
#include "support/journal_fixture.h"

#include "support/ship_format.h"

namespace testsupport {
namespace {

// Nothing is bounds checked: `at + n` must not pass the end of `bytes`.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, uint64_t at, uint64_t n) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
          bytes.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

}  // namespace

shipdata::Journal shipJournal(const std::string& name, const std::string& code,
                              const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                              const std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
  const format::Release& layout = format::release(code);
  // The block starts kSignatureLead bytes ahead of the signature, so it includes what precedes it.
  const uint64_t id = layout.signatureOffset - format::kSignatureLead;
  shipdata::Journal j{name, before.size(), {id, slice(before, id, format::kSignatureBlock)}, {}};
  for (const auto& [at, n] : ranges)
    j.ranges.push_back({at, slice(before, at, n), slice(after, at, n)});
  return j;
}

std::vector<uint8_t> filled(std::vector<uint8_t> bytes, uint64_t at, uint64_t count,
                            uint8_t value) {
  for (uint64_t i = 0; i < count; ++i) bytes[at + i] = value;
  return bytes;
}

}  // namespace testsupport

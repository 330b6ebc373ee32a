// The rollback journal of an in-place patch: what identifies the file and the old bytes of
// every range about to be written, with a checksum over the whole. It lies beside the file
// from before the first byte is written until the patch has committed (its removal is the
// commit), so that whatever opens the file next can put back a patch that never finished.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shipdata {

struct JournalRange {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const JournalRange&) const = default;
};

struct Journal {
  std::string fileName;  // the base name of the file it belongs to (bytes as on disk)
  uint64_t fileLength = 0;
  JournalRange identity;             // bytes of the file that no patch writes and that recognise it
  std::vector<JournalRange> ranges;  // the old bytes, in the order they were kept
  bool operator==(const Journal&) const = default;
};

// No journal the editor writes comes near this; a longer file is none of its journals.
inline constexpr uint64_t kJournalLimit = uint64_t{1} << 20;

std::vector<uint8_t> encodeJournal(const Journal& journal);
// The journal the bytes hold, or nothing with the reason when they are not one whole journal
// (cut short, a checksum that does not match, or no journal at all).
std::optional<Journal> decodeJournal(std::span<const uint8_t> bytes, std::string* why = nullptr);

// Where the journal of the file at `path` lies: beside it, hidden, ".NAME-journal".
std::string journalPathFor(const std::string& path);

}  // namespace shipdata

// The rollback journal of an in-place patch: what identifies the file, and for every range about
// to be written its old bytes and the bytes the patch is writing there, with a checksum over the
// whole. It lies beside the file from before the first byte is written until the patch has
// committed (its removal is the commit), so that whatever opens the file next can put back a
// patch that never finished. Knowing both states of every range, the next open can tell a file
// that patch was writing (each byte old or new) from any other file that now has the name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shipdata {

struct JournalRange {
  uint64_t offset = 0;
  std::vector<uint8_t> before;  // the bytes the patch replaces
  std::vector<uint8_t> after;   // the bytes it writes (as long as `before`)
  bool operator==(const JournalRange&) const = default;
};

struct JournalIdentity {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;  // bytes of the file that no patch writes and that recognise it
  bool operator==(const JournalIdentity&) const = default;
};

struct Journal {
  std::string fileName;  // the base name of the file it belongs to (bytes as on disk)
  uint64_t fileLength = 0;
  JournalIdentity identity;
  std::vector<JournalRange> ranges;
  bool operator==(const Journal&) const = default;
};

// No journal the editor writes comes near this; a longer file is none of its journals.
inline constexpr uint64_t kJournalLimit = uint64_t{1} << 20;

std::vector<uint8_t> encodeJournal(const Journal& journal);

// Why bytes are not one whole journal.
enum class JournalFault {
  None,
  Foreign,    // not written by this editor at all
  OlderKind,  // written by an earlier version that did not record what it was writing
  CutShort,   // the editor's own, cut before its end: its file was not written yet
  Damaged,    // whole in length, but its checksum or its fields are wrong
};
// The journal the bytes hold, or nothing with the fault and its reason in words.
std::optional<Journal> decodeJournal(std::span<const uint8_t> bytes, JournalFault* fault = nullptr,
                                     std::string* why = nullptr);

// Where the journal of the file at `path` lies: beside it, hidden, ".NAME-journal"; for a name
// too long for that, the name cut and told apart by a checksum of the whole name.
std::string journalPathFor(const std::string& path);

}  // namespace shipdata

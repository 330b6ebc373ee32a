// An in-place patch that no crash, kill or second writer can tear, in SQLite's way: the old
// bytes of every range about to be written go to a rollback journal beside the file, made
// durable with its folder before the first byte is written; the patch is then written, synced
// and read back, and removing the journal commits it. A patch that fails puts the old bytes
// back; one that never finished is put back by whatever opens the file next (`recoverPatch`).
// The file is held with an exclusive lock throughout, and the signals that ask the program to
// end wait until the patch has committed or rolled back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/durable_file.h"
#include "platform/held_signals.h"
#include "shipdata/rollback_journal.h"

namespace shipdata {

// What a kind of file lets a journal say: the bytes that recognise it (never patched) and the
// ranges its writers patch. A journal that puts back anything else is not played.
struct PatchRules {
  uint64_t identityOffset = 0;
  uint64_t identityLength = 0;
  struct Range {
    uint64_t offset;
    uint64_t length;
  };
  std::vector<Range> writable;  // ascending, not overlapping
  bool allows(uint64_t offset, uint64_t length) const;
};

class PatchTransaction {
 public:
  // `file` is open for writing and exclusively locked; `path` is where it lies.
  PatchTransaction(platform::BinaryFile& file, std::string path, const PatchRules& rules);
  PatchTransaction(const PatchTransaction&) = delete;
  PatchTransaction& operator=(const PatchTransaction&) = delete;

  // Keeps the old bytes of the ranges about to be written (one read for ranges close together).
  platform::IoResult keep(std::span<const PatchRules::Range> ranges);
  // Writes the journal of what was kept and makes it durable. Only then may writes begin.
  platform::IoResult begin();
  // Writes within a kept range and remembers the bytes for the read-back.
  platform::IoResult write(uint64_t offset, std::span<const uint8_t> bytes);
  // Ends the patch whose writes came to `written`: syncs, reads back every written range and
  // removes the journal, then closes the file. When a step failed, the kept bytes are written
  // back first and the first failure is returned.
  platform::IoResult finish(platform::IoResult written);

 private:
  platform::BinaryFile& file_;
  std::string path_;
  const PatchRules& rules_;
  platform::Storage storage_;
  Journal journal_;
  std::vector<JournalRange> written_;
  bool begun_ = false;
  std::optional<platform::HeldSignals> held_;

  platform::IoResult putBack();
  platform::IoResult readBack() const;
  platform::IoResult removeJournal(bool committing);
};

// What opening a file found of a patch that never finished.
struct Recovery {
  enum class Outcome {
    None,        // no journal
    PlayedBack,  // the file was put back as it was before that patch
    LeftAlone,   // a journal that is torn or belongs to another file: not played
    Failed,      // a journal that should be played but could not be: the file may be torn
  };
  Outcome outcome = Outcome::None;
  std::string reason;   // why it was left alone, or could not be played
  std::string journal;  // the journal's file name
};

// Whether a journal lies beside the file at `path` (or the reason it cannot be told).
bool journalPresent(const std::string& path, platform::Storage storage, platform::IoResult* result);

// With `file` open for writing and exclusively locked: plays back the journal beside it, if
// one is there, whole and for this file, and removes it. `rulesFor` tells, from the file as it
// is, what a journal may put back; nothing when the file is no file of that kind.
using RulesFor = std::function<std::optional<PatchRules>(const platform::BinaryFile&)>;
Recovery recoverPatch(platform::BinaryFile& file, const std::string& path,
                      const RulesFor& rulesFor);

// Opens the file for writing, locks it exclusively and recovers it (for a reader that found a
// journal): the recovery, or Failed with the reason.
Recovery recoverPatchAt(const std::string& path, const RulesFor& rulesFor);

// An existing file opened as `mode` and locked, shared to read and exclusive to write, once a
// patch that never finished is put back. A writer recovers with its own handle and refuses a
// journal left alone; a reader that finds a journal (its writer died: a live one holds its
// lock until the journal is gone) recovers the writer's way and opens the file again.
struct RecoveredOpen {
  std::optional<platform::BinaryFile> file;  // open and locked when it could be
  Recovery recovery;
  platform::IoResult io;   // why not ("NAME is being written by another program.", ...)
  bool afterOpen = false;  // the file opened, but its journal could not be looked at or played
};
RecoveredOpen openRecovered(const std::string& path, platform::BinaryFile::Mode mode,
                            const RulesFor& rulesFor);

// The user's words for a recovery that let the file be opened, line by line, the file named by
// `name`: none for None and Failed.
std::vector<std::string> recoveryNotice(const Recovery& recovery, const std::string& name);
// The reason a file cannot be used after its recovery: Failed, and for a writer LeftAlone (its
// journal would be in the way); empty otherwise.
std::string recoveryError(const Recovery& recovery);

}  // namespace shipdata

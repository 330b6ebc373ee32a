// An in-place patch that no crash, kill or second writer can tear, in SQLite's way: the old
// and new bytes of every range about to change go to a rollback journal beside the file (the
// file the path finally names, its links followed), made durable with its folder before the
// first byte is written; the patch is then written, synced and read back, and removing the
// journal commits it. A patch that fails puts the old bytes back; one that never finished is
// put back by whatever opens the file next (`recoverPatch`), but only from a journal that is
// the editor's own (a regular file of the file's owner or of the user, that nobody else may
// write) and only onto a file whose every byte in those ranges is the old or the new one.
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
  // Beside: the journal lies beside the file. None: no name leads to the file yet (a copy on
  // its way to one), so nobody can find it torn and it needs no journal.
  enum class Journaling { Beside, None };
  // `file` is open for writing and exclusively locked; `path` is where it lies.
  // `finalPath`, when known, is the file the path's links lead to.
  PatchTransaction(platform::BinaryFile& file, std::string path, const PatchRules& rules,
                   Journaling journaling = Journaling::Beside, std::string finalPath = {});
  PatchTransaction(const PatchTransaction&) = delete;
  PatchTransaction& operator=(const PatchTransaction&) = delete;

  // The file's length as learned since it was locked, so that it is not asked again.
  void knownLength(uint64_t length) { length_ = length; }
  // Keeps the old bytes of the ranges about to be written (one read for ranges close together).
  platform::IoResult keep(std::span<const PatchRules::Range> ranges);
  // Puts bytes within a kept range; nothing reaches the file before `finish`.
  platform::IoResult write(uint64_t offset, std::span<const uint8_t> bytes);
  // Ends the patch. When the writes were all put (`written` holds no failure), the ranges that
  // change go to the journal with their old and new bytes and the journal is made durable with
  // its folder; only then is the file written, synced and read back, and removing the journal
  // commits it. When a step fails, the old bytes are written back and the first failure is
  // returned. The file is closed either way.
  platform::IoResult finish(platform::IoResult written);
  // The file as the committed patch left it.
  const std::optional<platform::FileIdentity>& identityAfter() const { return after_; }

 private:
  platform::BinaryFile& file_;
  std::string path_;
  std::string finalPath_;
  std::string journalPath_;
  const PatchRules& rules_;
  Journaling journaling_;
  platform::Storage storage_;
  Journal journal_;
  std::optional<uint64_t> length_;
  size_t cursor_ = 0;  // the range the last write went to: writes mostly come in order
  std::optional<platform::HeldSignals> held_;
  std::optional<platform::FileIdentity> after_;

  platform::IoResult commit();
  platform::IoResult begin();
  platform::IoResult readBack() const;
  platform::IoResult putBack();
  platform::IoResult removeJournal(bool committing);
  platform::IoResult close(platform::IoResult result);
};

// What opening a file found beside it of a patch that never finished.
struct Recovery {
  enum class Outcome {
    None,        // no journal
    PlayedBack,  // the file was put back as it was before that patch
    LeftAlone,   // something at the journal's name that is not to be played: the file as it is
    Cleared,     // a journal cut short before its file was touched, removed by a writer
    Failed,      // a journal that should be played but could not be: the file may be torn
    Unknown,     // whether there is a journal cannot be told (its folder cannot be looked at)
  };
  Outcome outcome = Outcome::None;
  std::string reason;   // why it was left alone, or could not be played
  std::string journal;  // the journal's path, as the file's path leads to it
  // Played back, but the journal could not be removed (`reason` says why): it stays in the way
  // of a save until the user removes it.
  bool journalKept = false;
};

// With `file` open for writing and exclusively locked: plays back the journal beside it, if
// one is there, whole, ours and for this file, and removes it. `rulesFor` tells, from the file
// as it is, what a journal may put back; nothing when the file is no file of that kind.
// `finalPath` gets the file the path's links lead to.
using RulesFor = std::function<std::optional<PatchRules>(const platform::BinaryFile&)>;
Recovery recoverPatch(platform::BinaryFile& file, const std::string& path, const RulesFor& rulesFor,
                      std::string* finalPath = nullptr);

// The path of what lies at the journal's name of the file at `path` (beside the name itself,
// or beside the file its links lead to); empty when nothing does, or with the reason in `io`
// when that cannot be told.
std::string journalInTheWay(const std::string& path, platform::IoResult& io);

// An existing file opened as `mode` and locked, shared to read and exclusive to write, once a
// patch that never finished is put back. A writer recovers with its own handle and refuses
// anything left alone at the journal's name. A reader looks at the journal with its own
// handle first: only one that is to be played makes it open the file for writing (its writer
// died: a live one holds its lock until the journal is gone); anything else is left alone,
// also beside a file or on a medium that cannot be written.
struct RecoveredOpen {
  std::optional<platform::BinaryFile> file;  // open and locked when it could be
  Recovery recovery;
  platform::IoResult io;   // why not ("NAME is being written by another program.", ...)
  bool afterOpen = false;  // the file opened, but its journal could not be looked at or played
  std::string finalPath;   // the file the path finally names (its journal lies beside it)
};
RecoveredOpen openRecovered(const std::string& path, platform::BinaryFile::Mode mode,
                            const RulesFor& rulesFor);

// The user's words for a recovery that let the file be opened, line by line, the file named by
// `name`: none for None, Failed and Unknown.
std::vector<std::string> recoveryNotice(const Recovery& recovery, const std::string& name);
// The reason a file cannot be used after its recovery: Failed and Unknown, and for a writer
// LeftAlone or a journal kept (it would be in the way); empty otherwise.
std::string recoveryError(const Recovery& recovery);

}  // namespace shipdata

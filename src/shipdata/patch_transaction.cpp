/*
 * Patches parts of a file in place so that an unfinished save can be undone, even by a later run.
 * A transaction goes keep, begin, write, finish: the old bytes are gathered, stored in a synced
 * journal file, and only then is the file changed. Removing the journal is what commits the save;
 * until then its bytes can be put back. On a later open, openRecovered looks for a leftover
 * journal, and recoverPatch writes it back only if it fits the file and the rules. The same range
 * reading and writing helpers serve the saving and the undoing.
 */
#include "shipdata/patch_transaction.h"

#include <algorithm>
#include <utility>

#include "platform/durable_file.h"

namespace shipdata {
namespace {

using platform::BinaryFile;
using platform::IoResult;
using platform::Storage;

const char* const kNotKept = "Read back after writing, the file did not keep what was written.";
// Ranges with gaps up to this between them are read in one call, up to this span.
constexpr uint64_t kGapReadThrough = 4096;
constexpr uint64_t kOneReadSpan = 64 * 1024;

std::string baseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// The journal is kept in the same kind of storage as the file it protects.
Storage storageOf(const BinaryFile& file) {
  return file.inMemory() ? Storage::Memory : Storage::Disk;
}

// The bytes of each range, in the given order; ranges that lie close together (a ship table,
// a run of sites) are read in one call, gaps included.
IoResult readRanges(const BinaryFile& file, std::span<const PatchRules::Range> ranges,
                    std::vector<JournalRange>& out) {
  // Results go in by index and only the index list is sorted, so out keeps the caller's order;
  // readBack relies on that when it compares whole lists.
  out.assign(ranges.size(), {});
  std::vector<size_t> order(ranges.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return ranges[a].offset < ranges[b].offset; });
  std::vector<uint8_t> span;
  for (size_t first = 0; first < order.size();) {
    const uint64_t low = ranges[order[first]].offset;
    uint64_t high = low + ranges[order[first]].length;
    size_t last = first + 1;
    // Example: ranges 0+100, 200+50 and 10000+10. The second starts within 4096 of 100, so both
    // are read as 0 to 250; the third starts beyond 250 + 4096 = 4346 and begins a new read. The
    // span limit is tested only when a range is added, so a single longer range is still read
    // whole. The maximum keeps high right when a range lies inside an earlier one.
    for (; last < order.size(); ++last) {
      const PatchRules::Range& next = ranges[order[last]];
      const uint64_t end = std::max(high, next.offset + next.length);
      if (next.offset > high + kGapReadThrough || end - low > kOneReadSpan) break;
      high = end;
    }
    span.resize(high - low);
    if (IoResult io = file.read(low, span); !io) return io;
    for (size_t k = first; k < last; ++k) {
      const PatchRules::Range& r = ranges[order[k]];
      const auto from = span.begin() + static_cast<std::ptrdiff_t>(r.offset - low);
      out[order[k]] = {r.offset,
                       std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(r.length))};
    }
    first = last;
  }
  return {};
}

std::vector<PatchRules::Range> rangesOf(const std::vector<JournalRange>& kept) {
  std::vector<PatchRules::Range> ranges;
  ranges.reserve(kept.size());
  for (const JournalRange& r : kept) ranges.push_back({r.offset, r.bytes.size()});
  return ranges;
}

// Writing the same old bytes twice gives the same file, so a playback that was cut short can
// simply be repeated as long as the journal is there.
IoResult writeRanges(BinaryFile& file, const std::vector<JournalRange>& ranges) {
  for (const JournalRange& r : ranges)
    if (IoResult io = file.write(r.offset, r.bytes); !io) return io;
  return file.sync();
}

// A reason as the end of a sentence.
std::string sentence(std::string reason) {
  if (reason.empty() || reason.back() != '.') reason += '.';
  return reason;
}

Recovery leftAlone(std::string journal, std::string reason) {
  return {Recovery::Outcome::LeftAlone, std::move(reason), std::move(journal)};
}

Recovery failed(std::string journal, std::string reason) {
  return {Recovery::Outcome::Failed, std::move(reason), std::move(journal)};
}

// Why the journal may not be played on this file; empty when it may.
std::string whyNotPlayed(const Journal& j, const BinaryFile& file, const std::string& path,
                         const PatchRules& rules, IoResult& io) {
  // Only the last part of the path is compared, so a folder moved together with its journal still
  // matches.
  if (j.fileName != baseName(path)) return "it belongs to another file, " + j.fileName;
  // A failed size or read also returns an empty reason, with the failure in io; the caller must
  // look at io before it takes an empty reason as consent.
  const std::optional<uint64_t> size = file.size(&io);
  if (!size) return {};
  if (*size != j.fileLength) return "it was written for a file of another length";
  if (j.identity.offset != rules.identityOffset || j.identity.bytes.size() != rules.identityLength)
    return "it belongs to another kind of file";
  std::vector<uint8_t> identity(j.identity.bytes.size());
  if (io = file.read(j.identity.offset, identity); !io) return {};
  if (identity != j.identity.bytes) return "it belongs to another file";
  // Every range is checked before the caller writes the first one, so a refused journal leaves the
  // file unchanged.
  for (const JournalRange& r : j.ranges)
    if (!rules.allows(r.offset, r.bytes.size()))
      return "it would write outside the fields the editor writes";
  return {};
}

}  // namespace

// The search needs the writable ranges sorted and not overlapping, so that their ends ascend. A
// span across two adjoining ranges is refused, because one range must hold it all.
bool PatchRules::allows(uint64_t offset, uint64_t length) const {
  // The first writable range ending after `offset` must hold the whole of it.
  const auto it =
      std::upper_bound(writable.begin(), writable.end(), offset,
                       [](uint64_t at, const Range& r) { return at < r.offset + r.length; });
  // With a writable range 100+20, offset 110 allows a length up to 120 - 110 = 10. The found range
  // ends after offset, so the subtraction cannot go below zero, and length is never added to
  // offset, where a huge value would wrap.
  return it != writable.end() && it->offset <= offset && length <= it->offset + it->length - offset;
}

PatchTransaction::PatchTransaction(BinaryFile& file, std::string path, const PatchRules& rules)
    : file_(file), path_(std::move(path)), rules_(rules), storage_(storageOf(file)) {}

// Must come before begin, which encodes the journal once, and so before the writes, while the file
// still holds the old bytes. All ranges are checked first and read into a local list, so a failure
// adds nothing to the journal.
IoResult PatchTransaction::keep(std::span<const PatchRules::Range> ranges) {
  for (const auto& r : ranges)
    if (!rules_.allows(r.offset, r.length))
      return {"A write outside the file's fields was refused."};
  std::vector<JournalRange> kept;
  if (IoResult io = readRanges(file_, ranges, kept); !io) return io;
  journal_.ranges.insert(journal_.ranges.end(), std::make_move_iterator(kept.begin()),
                         std::make_move_iterator(kept.end()));
  return {};
}

IoResult PatchTransaction::begin() {
  // Filled before anything can fail; finish empties it on each of its paths, including the one for
  // a begin that failed.
  held_.emplace();
  IoResult io;
  const std::optional<uint64_t> size = file_.size(&io);
  if (!size) return io;
  journal_.fileName = baseName(path_);
  journal_.fileLength = *size;
  // These bytes tie the journal to this very file: recovery compares them with what the file holds
  // then.
  journal_.identity = {rules_.identityOffset, std::vector<uint8_t>(rules_.identityLength)};
  if (io = file_.read(rules_.identityOffset, journal_.identity.bytes); !io) return io;
  const std::string journal = journalPathFor(path_);
  io = platform::createSyncedFile(journal, encodeJournal(journal_), storage_);
  if (!io) {
    // An existing journal is reported and not overwritten, since it may hold the only copy of the
    // old bytes of an unfinished save.
    if (io.code == EEXIST)
      io.error = "The journal " + baseName(journal) + " of an earlier save is in the way.";
    return io;
  }
  // Syncing the journal does not make its folder entry durable. Without this step a crash after
  // the first write could leave a patched file and no journal.
  if (io = platform::syncFolderOf(journal, storage_); !io) {
    // Nothing has been written to the file yet, so the journal can simply be taken away again.
    if (IoResult removed = platform::removeEntry(journal, storage_); !removed)
      io.error += "; " + baseName(journal) + " could not be removed: " + removed.error;
    return io;
  }
  begun_ = true;
  return {};
}

IoResult PatchTransaction::write(uint64_t offset, std::span<const uint8_t> bytes) {
  // The check is against the rules, not against the kept ranges: the caller has to keep each range
  // it will write, because putBack restores only what was kept.
  if (!begun_ || !rules_.allows(offset, bytes.size()))
    return {"A write outside the file's fields was refused."};
  // The copy is what readBack expects to find at the end, so a later write must not change bytes
  // that an earlier one wrote.
  written_.push_back({offset, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  // The length was learned for the journal, and the lock keeps other writers out since.
  return file_.write(offset, bytes, journal_.fileLength);
}

IoResult PatchTransaction::readBack() const {
  std::vector<JournalRange> stored;
  if (IoResult io = readRanges(file_, rangesOf(written_), stored); !io) return io;
  return stored == written_ ? IoResult{} : IoResult{kNotKept};
}

IoResult PatchTransaction::putBack() {
  return writeRanges(file_, journal_.ranges);
}

IoResult PatchTransaction::removeJournal(bool committing) {
  const std::string journal = journalPathFor(path_);
  // This failure counts when committing too: a journal left behind would be played back at the
  // next open and undo the save.
  if (IoResult io = platform::removeEntry(journal, storage_); !io) {
    io.error = baseName(journal) + " could not be removed: " + io.error;
    return io;
  }
  // Once the journal is gone the write stands; a folder that cannot be synced only leaves the
  // removal to the system's next flush. After a failed write it is said with the failure.
  IoResult synced = platform::syncFolderOf(journal, storage_);
  if (committing || synced) return {};
  synced.error = "the removal of " + baseName(journal) + " could not be synced: " + synced.error;
  return synced;
}

IoResult PatchTransaction::finish(IoResult written) {
  // Without a successful begin no write was let through, so there is nothing to put back; the
  // caller's own result is returned.
  if (!begun_) {
    file_.close();
    held_.reset();
    return written;
  }
  if (written) written = file_.sync();
  if (written) written = readBack();
  // The commit comes last: a crash before it leads to playback at the next open, after it the new
  // bytes stand.
  if (written) written = removeJournal(true);
  if (written) {
    // Synced and read back: a close cannot take anything back from the file now.
    file_.close();
    held_.reset();
    return {};
  }
  // A failed write, sync, comparison or journal removal all end here. The journal goes only after
  // the old bytes are written and synced, so it still serves if putting them back fails.
  if (IoResult restored = putBack(); !restored) {
    written.error += " The old contents could not be put back: " + restored.error +
                     ". They are kept in " + baseName(journalPathFor(path_)) +
                     " and will be put back when the file is next opened.";
  } else if (IoResult removed = removeJournal(false); !removed) {
    written.error += " The old contents were put back, but " + removed.error + ".";
  }
  file_.close();
  held_.reset();
  return written;
}

bool journalPresent(const std::string& path, Storage storage, IoResult* result) {
  return platform::entryExists(journalPathFor(path), storage, result);
}

Recovery recoverPatch(BinaryFile& file, const std::string& path, const RulesFor& rulesFor) {
  const Storage storage = storageOf(file);
  const std::string journalPath = journalPathFor(path);
  const std::string journal = baseName(journalPath);
  IoResult io;
  // A false answer has two meanings: io tells a missing journal, which is the normal case, from
  // one that could not be looked for.
  if (!journalPresent(path, storage, &io)) {
    if (!io) return failed(journal, "its journal cannot be looked at: " + io.error);
    return {};
  }
  std::vector<uint8_t> bytes;
  if (io = platform::readSmallFile(journalPath, kJournalLimit, bytes, storage); !io) {
    if (io.code == EFBIG)
      return leftAlone(journal, "it is too long to be a journal of this editor");
    if (io.code == ENOENT) return {};  // removed meanwhile by the one who wrote it
    return failed(journal, "its journal cannot be read: " + io.error);
  }
  std::string why;
  const std::optional<Journal> j = decodeJournal(bytes, &why);
  if (!j) return leftAlone(journal, why);
  const std::optional<PatchRules> rules = rulesFor(file);
  if (!rules) return leftAlone(journal, "the file is not one it could belong to");
  why = whyNotPlayed(*j, file, path, *rules, io);
  // Checked before the reason, which is empty after a failed read as well.
  if (!io) return failed(journal, io.error);
  if (!why.empty()) return leftAlone(journal, why);

  // The file is synced before the journal is removed; a stop between the two leaves the journal
  // for another, equal playback.
  if (io = writeRanges(file, j->ranges); !io) return failed(journal, io.error);
  if (io = platform::removeEntry(journalPath, storage); !io)
    return failed(journal,
                  "it was put back, but " + journal + " could not be removed: " + io.error);
  platform::syncFolderOf(journalPath, storage);
  return {Recovery::Outcome::PlayedBack, {}, journal};
}

// Opens its own writable handle, so the caller must not still hold a lock on the file.
Recovery recoverPatchAt(const std::string& path, const RulesFor& rulesFor) {
  const std::string journal = baseName(journalPathFor(path));
  IoResult io;
  std::optional<BinaryFile> file = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &io);
  if (!file) return failed(journal, io.error);
  if (io = file->lock(BinaryFile::Lock::Exclusive); !io) return failed(journal, io.error);
  Recovery recovery = recoverPatch(*file, path, rulesFor);
  file->close();
  return recovery;
}

namespace {

// Opens and locks, as `mode` needs.
std::optional<BinaryFile> openLocked(const std::string& path, BinaryFile::Mode mode, IoResult& io) {
  std::optional<BinaryFile> file = BinaryFile::open(path, mode, &io);
  if (!file) return file;
  io = file->lock(mode == BinaryFile::Mode::ReadWrite ? BinaryFile::Lock::Exclusive
                                                      : BinaryFile::Lock::Shared);
  if (io) return file;
  // Another holder of the lock gets a message of its own; returning nullopt drops the handle just
  // opened.
  if (io.code == EWOULDBLOCK) io.error = baseName(path) + " is being written by another program.";
  return std::nullopt;
}

}  // namespace

RecoveredOpen openRecovered(const std::string& path, BinaryFile::Mode mode,
                            const RulesFor& rulesFor) {
  RecoveredOpen out;
  // Moves out away, so each use must return at once. afterOpen tells the caller that the file
  // itself could be opened and the trouble came later.
  const auto failed = [&out](std::string error) {
    out.file.reset();
    out.io = IoResult{std::move(error)};
    out.afterOpen = true;
    return std::move(out);
  };
  out.file = openLocked(path, mode, out.io);
  if (!out.file) return out;
  if (mode == BinaryFile::Mode::ReadWrite) {
    out.recovery = recoverPatch(*out.file, path, rulesFor);
    // For writing, a journal left alone is an error too, since begin could not create its own in
    // that place.
    if (std::string error = recoveryError(out.recovery); !error.empty()) return failed(error);
    return out;
  }
  IoResult looked;
  const bool present = journalPresent(path, storageOf(*out.file), &looked);
  if (!looked) return failed(looked.error);
  if (!present) return out;
  // The shared lock must be given up before recoverPatchAt asks for the exclusive one.
  out.file->close();
  out.recovery = recoverPatchAt(path, rulesFor);
  // For reading, a journal left alone does not matter: the file is opened as it is and
  // recoveryNotice can say so.
  if (out.recovery.outcome == Recovery::Outcome::Failed) return failed(recoveryError(out.recovery));
  // Opened and locked afresh, since the handle from before the recovery is closed; this can fail
  // like the first open, with the reason in out.io.
  out.file = openLocked(path, mode, out.io);
  return out;
}

std::vector<std::string> recoveryNotice(const Recovery& recovery, const std::string& name) {
  switch (recovery.outcome) {
    case Recovery::Outcome::None:
      break;
    case Recovery::Outcome::PlayedBack:
      return {"The last save of " + name + " did not finish.",
              name + " was put back as it was before that save."};
    case Recovery::Outcome::LeftAlone:
      return {"The journal " + recovery.journal + " beside " + name + " was left alone:",
              sentence(recovery.reason), name + " is opened as it is."};
    // A failure gives no notice here; its text comes from recoveryError.
    case Recovery::Outcome::Failed:
      break;
  }
  return {};
}

// An empty text means no error, which covers both no journal and a journal played back.
std::string recoveryError(const Recovery& recovery) {
  if (recovery.outcome == Recovery::Outcome::Failed)
    return "The last save did not finish, and the file could not be put back: " +
           sentence(recovery.reason);
  if (recovery.outcome == Recovery::Outcome::LeftAlone)
    return "The journal " + recovery.journal + " of an unfinished save is in the way (" +
           recovery.reason + ").";
  return {};
}

}  // namespace shipdata

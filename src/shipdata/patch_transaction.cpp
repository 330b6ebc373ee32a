#include "shipdata/patch_transaction.h"

#include <algorithm>
#include <utility>

#include "platform/durable_file.h"
#include "platform/file_system.h"

namespace shipdata {
namespace {

using platform::BinaryFile;
using platform::EntryFacts;
using platform::IoResult;
using platform::Storage;

const char* const kNotKept = "Read back after writing, the file did not keep what was written.";
// Ranges with gaps up to this between them are read in one call, up to this span.
constexpr uint64_t kGapReadThrough = 4096;
constexpr uint64_t kOneReadSpan = 64 * 1024;

// The journal is kept in the same kind of storage as the file it protects.
Storage storageOf(const BinaryFile& file) {
  return file.inMemory() ? Storage::Memory : Storage::Disk;
}

// The file the path finally names and the journal beside it; empty, with the reason, when the
// path's links cannot be followed.
struct JournalPlace {
  std::string file, journal;
};
JournalPlace journalPlaceOf(const std::string& path, Storage storage, IoResult& io) {
  std::string file = platform::followFinalLinks(path, storage, &io);
  if (file.empty()) return {};
  std::string journal = journalPathFor(file);
  return {std::move(file), std::move(journal)};
}

// Reads the ranges, those that lie close together (a ship table, a run of sites) in one call,
// gaps included, and hands each range's bytes with its index to `take`.
template <class Take>
IoResult readRanges(const BinaryFile& file, std::span<const PatchRules::Range> ranges, Take take) {
  std::vector<size_t> order(ranges.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto before = [&](size_t a, size_t b) { return ranges[a].offset < ranges[b].offset; };
  if (!std::is_sorted(order.begin(), order.end(), before))
    std::sort(order.begin(), order.end(), before);
  std::vector<uint8_t> span;
  for (size_t first = 0; first < order.size();) {
    const uint64_t low = ranges[order[first]].offset;
    uint64_t high = low + ranges[order[first]].length;
    size_t last = first + 1;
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
      if (IoResult io = take(order[k], std::span<const uint8_t>(span).subspan(
                                           static_cast<size_t>(r.offset - low), r.length));
          !io)
        return io;
    }
    first = last;
  }
  return {};
}

std::vector<PatchRules::Range> rangesOf(const std::vector<JournalRange>& ranges) {
  std::vector<PatchRules::Range> out;
  out.reserve(ranges.size());
  for (const JournalRange& r : ranges) out.push_back({r.offset, r.before.size()});
  return out;
}

// Writes the old bytes of every range back, then syncs.
IoResult writeBefore(BinaryFile& file, const std::vector<JournalRange>& ranges) {
  for (const JournalRange& r : ranges)
    if (IoResult io = file.write(r.offset, r.before); !io) return io;
  return file.sync();
}

// The folder a journal lies in, as the user knows it: whole where it can be told.
std::string folderNamed(const std::string& journal) {
  std::string folder = platform::parentDirectory(journal);
  return folder.empty() ? platform::folderOf(journal) : folder;
}

// A reason as the end of a sentence.
std::string sentence(std::string reason) {
  if (reason.empty() || reason.back() != '.') reason += '.';
  return reason;
}

Recovery outcome(Recovery::Outcome kind, std::string journal, std::string reason = {}) {
  return {kind, std::move(reason), std::move(journal)};
}

// Why a journal may not be played on this file; empty when it may.
std::string whyNotPlayed(const Journal& j, const BinaryFile& file, const std::string& name,
                         uint64_t size, const PatchRules& rules, IoResult& io) {
  if (j.fileName != name) return "it belongs to another file, " + j.fileName;
  if (size != j.fileLength) return "it was written for a file of another length";
  if (j.identity.offset != rules.identityOffset || j.identity.bytes.size() != rules.identityLength)
    return "it belongs to another kind of file";
  std::vector<uint8_t> identity(j.identity.bytes.size());
  if (io = file.read(j.identity.offset, identity); !io) return {};
  if (identity != j.identity.bytes) return "it belongs to another file";
  for (const JournalRange& r : j.ranges)
    if (r.after.size() != r.before.size() || !rules.allows(r.offset, r.before.size()))
      return "it would write outside the fields the editor writes";
  // Only the file that save was writing holds, byte for byte, what it held before or what the
  // save put there: a copy put in its place since, or a file changed by hand, holds other bytes.
  bool either = true;
  io = readRanges(file, rangesOf(j.ranges), [&](size_t k, std::span<const uint8_t> now) {
    for (size_t i = 0; i < now.size() && either; ++i)
      either = now[i] == j.ranges[k].before[i] || now[i] == j.ranges[k].after[i];
    return IoResult{};
  });
  if (!io || either) return {};
  return "the file now holds other bytes than that save was writing: it is not the file that "
         "was being saved";
}

const char* kindName(EntryFacts::Kind kind) {
  switch (kind) {
    case EntryFacts::Kind::Link:
      return "a symbolic link";
    case EntryFacts::Kind::Folder:
      return "a folder";
    default:
      return "no ordinary file";
  }
}

// Why what is at the journal's name is not the editor's own journal to read; empty when it
// may be. `fileOwner` owns the patched file.
std::string whyNotOurs(const EntryFacts& facts, uint32_t fileOwner) {
  if (facts.kind != EntryFacts::Kind::File)
    return std::string("it is ") + kindName(facts.kind) + ", not a journal";
  if (facts.owner != fileOwner && facts.owner != platform::currentUser())
    return "it belongs to user " + std::to_string(facts.owner) +
           ", neither the file's owner nor you, and was not played";
  if ((facts.mode & 022) != 0)
    return "users other than its owner may write it, so it was not played";
  return {};
}

enum class Role { Reader, Writer };

// Looks at whatever lies at the journal's name of the file at `path`: what a recovery would
// make of it, or, when it is to be played, the journal (outcome None then).
Recovery examine(const BinaryFile& file, const std::string& path, const RulesFor& rulesFor,
                 Role role, std::optional<Journal>& playable, std::string& finalPath) {
  playable.reset();
  const Storage storage = storageOf(file);
  IoResult io;
  const JournalPlace place = journalPlaceOf(path, storage, io);
  finalPath = place.file;
  const std::string& journalPath = place.journal;
  if (journalPath.empty())
    return outcome(Recovery::Outcome::Unknown, journalPathFor(path),
                   "its journal cannot be looked for: " + io.error);
  const EntryFacts there = platform::lookAtEntry(journalPath, storage, &io);
  if (!io)
    return outcome(Recovery::Outcome::Unknown, journalPath,
                   "its journal cannot be looked at: " + io.error);
  if (there.kind == EntryFacts::Kind::None) return {};
  const std::optional<platform::FileIdentity> identity = file.identity(&io);
  if (!identity) return outcome(Recovery::Outcome::Failed, journalPath, io.error);
  // Whose it is, before a byte of it is read: a link, a FIFO or a folder is never opened.
  if (std::string why = whyNotOurs(there, identity->owner); !why.empty())
    return outcome(Recovery::Outcome::LeftAlone, journalPath, why);
  std::vector<uint8_t> bytes;
  EntryFacts read;
  if (io = platform::readSmallFile(journalPath, kJournalLimit, bytes, storage, &read); !io) {
    if (io.code == ENOENT) return {};  // removed meanwhile by the one who wrote it
    if (io.code == EFBIG)
      return outcome(Recovery::Outcome::LeftAlone, journalPath,
                     "it is too long to be a journal of this editor");
    // Put there since it was looked at: a link the open refused to follow, or no file.
    if (io.code == ELOOP)
      return outcome(Recovery::Outcome::LeftAlone, journalPath,
                     "it is a symbolic link, not a journal");
    if (io.code == EINVAL)
      return outcome(Recovery::Outcome::LeftAlone, journalPath, whyNotOurs(read, identity->owner));
    return outcome(Recovery::Outcome::Failed, journalPath,
                   "its journal cannot be read: " + io.error);
  }
  // What was read may have been put there since it was looked at.
  if (std::string why = whyNotOurs(read, identity->owner); !why.empty())
    return outcome(Recovery::Outcome::LeftAlone, journalPath, why);
  JournalFault fault = JournalFault::None;
  std::string why;
  std::optional<Journal> j = decodeJournal(bytes, &fault, &why);
  if (!j) {
    // The journal is made durable before the file is touched: one cut short was never used.
    if (fault == JournalFault::CutShort && role == Role::Writer) {
      if (io = platform::removeEntry(journalPath, storage); !io && io.code != ENOENT)
        return outcome(Recovery::Outcome::Failed, journalPath,
                       "its journal was cut short before the save began, and it cannot be "
                       "removed: " +
                           io.error);
      platform::syncFolderOf(journalPath, storage);
      return outcome(Recovery::Outcome::Cleared, journalPath, why);
    }
    if (fault == JournalFault::CutShort) why += " before its save touched the file";
    return outcome(Recovery::Outcome::LeftAlone, journalPath, why);
  }
  const std::optional<PatchRules> rules = rulesFor(file);
  if (!rules)
    return outcome(Recovery::Outcome::LeftAlone, journalPath,
                   "the file is not one it could belong to");
  why = whyNotPlayed(*j, file, platform::fileNameOf(place.file), identity->size, *rules, io);
  if (!io) return outcome(Recovery::Outcome::Failed, journalPath, io.error);
  if (!why.empty()) return outcome(Recovery::Outcome::LeftAlone, journalPath, why);
  playable = std::move(*j);
  Recovery toPlay;
  toPlay.journal = journalPath;
  return toPlay;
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

PatchTransaction::PatchTransaction(BinaryFile& file, std::string path, const PatchRules& rules,
                                   Journaling journaling, std::string finalPath)
    : file_(file),
      path_(std::move(path)),
      finalPath_(std::move(finalPath)),
      rules_(rules),
      journaling_(journaling),
      storage_(storageOf(file)) {}

IoResult PatchTransaction::keep(std::span<const PatchRules::Range> ranges) {
  for (const auto& r : ranges)
    if (!rules_.allows(r.offset, r.length))
      return {"A write outside the file's fields was refused."};
  const size_t from = journal_.ranges.size();
  journal_.ranges.resize(from + ranges.size());
  IoResult io = readRanges(file_, ranges, [&](size_t k, std::span<const uint8_t> bytes) {
    JournalRange& r = journal_.ranges[from + k];
    r.offset = ranges[k].offset;
    r.before.assign(bytes.begin(), bytes.end());
    r.after = r.before;
    return IoResult{};
  });
  if (!io) journal_.ranges.resize(from);
  return io;
}

IoResult PatchTransaction::write(uint64_t offset, std::span<const uint8_t> bytes) {
  const auto holds = [&](const JournalRange& r) {
    return r.offset <= offset && offset - r.offset <= r.before.size() &&
           bytes.size() <= r.before.size() - (offset - r.offset);
  };
  std::vector<JournalRange>& ranges = journal_.ranges;
  const auto heldAt = [&](size_t i) { return i < ranges.size() && holds(ranges[i]); };
  // Writes mostly come in the order their ranges were kept: the range of the last one, or the
  // next, holds this one; only a write out of that order is searched for.
  if (!heldAt(cursor_)) {
    if (heldAt(cursor_ + 1)) {
      ++cursor_;
    } else {
      const auto found = std::find_if(ranges.begin(), ranges.end(), holds);
      if (found == ranges.end()) return {"A write outside the file's fields was refused."};
      cursor_ = static_cast<size_t>(found - ranges.begin());
    }
  }
  JournalRange& r = ranges[cursor_];
  std::copy(bytes.begin(), bytes.end(),
            r.after.begin() + static_cast<std::ptrdiff_t>(offset - r.offset));
  return {};
}

IoResult PatchTransaction::begin() {
  IoResult io;
  const JournalPlace place = finalPath_.empty()
                                 ? journalPlaceOf(path_, storage_, io)
                                 : JournalPlace{finalPath_, journalPathFor(finalPath_)};
  if (place.journal.empty()) return io;
  journalPath_ = place.journal;
  journal_.fileName = platform::fileNameOf(place.file);
  journal_.identity = {rules_.identityOffset, std::vector<uint8_t>(rules_.identityLength)};
  if (io = file_.read(rules_.identityOffset, journal_.identity.bytes); !io) return io;
  io = platform::createSyncedFile(journalPath_, encodeJournal(journal_), storage_);
  if (!io) {
    if (io.code == EEXIST)
      io.error = "The journal " + journalPath_ + " of an earlier save is in the way.";
    else
      io.error = "The rollback journal of " + platform::fileNameOf(path_) + " cannot be made in " +
                 folderNamed(journalPath_) + ": " + io.error + ".";
    return io;
  }
  if (io = platform::syncFolderOf(journalPath_, storage_); !io) {
    io.error = "The folder " + folderNamed(journalPath_) +
               " cannot record the rollback journal: " + io.error + ".";
    if (IoResult removed = platform::removeEntry(journalPath_, storage_); !removed)
      io.error += " " + platform::fileNameOf(journalPath_) +
                  " could not be removed: " + removed.error + ".";
    return io;
  }
  return {};
}

IoResult PatchTransaction::readBack() const {
  return readRanges(
      file_, rangesOf(journal_.ranges), [&](size_t k, std::span<const uint8_t> stored) {
        const std::vector<uint8_t>& written = journal_.ranges[k].after;
        return std::equal(stored.begin(), stored.end(), written.begin(), written.end())
                   ? IoResult{}
                   : IoResult{kNotKept};
      });
}

IoResult PatchTransaction::putBack() {
  return writeBefore(file_, journal_.ranges);
}

IoResult PatchTransaction::removeJournal(bool committing) {
  if (IoResult io = platform::removeEntry(journalPath_, storage_); !io) {
    io.error = platform::fileNameOf(journalPath_) + " could not be removed: " + io.error;
    return io;
  }
  // Once the journal is gone the write stands; a folder that cannot be synced only leaves the
  // removal to the system's next flush. After a failed write it is said with the failure.
  IoResult synced = platform::syncFolderOf(journalPath_, storage_);
  if (committing || synced) return {};
  synced.error = "the removal of " + platform::fileNameOf(journalPath_) +
                 " could not be synced: " + synced.error;
  return synced;
}

IoResult PatchTransaction::close(IoResult result) {
  if (journaling_ == Journaling::Beside) {
    // Synced and read back where it was written: a close cannot take anything back from it.
    file_.close();
  } else if (result) {
    // A copy is whole only once nothing failed, up to its last close.
    result = file_.close();
  } else {
    file_.discard();
  }
  held_.reset();
  return result;
}

IoResult PatchTransaction::commit() {
  if (journal_.ranges.empty()) {
    IoResult io;
    after_ = file_.identity(&io);
    return close(io);
  }
  held_.emplace();
  if (!length_) {
    IoResult sized;
    length_ = file_.size(&sized);
    if (!length_) return close(sized);
  }
  journal_.fileLength = *length_;
  const bool journaled = journaling_ == Journaling::Beside;
  if (journaled)
    if (IoResult io = begin(); !io) return close(io);
  IoResult written;
  // The length was learned for the journal, and the lock keeps other writers out since.
  for (const JournalRange& r : journal_.ranges)
    if (written = file_.write(r.offset, r.after, journal_.fileLength); !written) break;
  if (written) written = file_.sync();
  if (written) written = readBack();
  if (written) {
    after_ = file_.identity(&written);
    if (!written) after_.reset();
  }
  if (written && journaled) written = removeJournal(true);
  if (written) return close({});
  after_.reset();
  if (!journaled) return close(written);  // the copy is dropped, not mended
  if (IoResult restored = putBack(); !restored) {
    written.error += " The old contents could not be put back: " + restored.error +
                     ". They are kept in " + journalPath_ +
                     " and will be put back when the file is next opened.";
  } else if (IoResult removed = removeJournal(false); !removed) {
    written.error += " The old contents were put back, but " + removed.error + ".";
  }
  return close(written);
}

IoResult PatchTransaction::finish(IoResult written) {
  if (!written) return close(written);
  return commit();
}

namespace {

// Plays a journal that examine found to be played, with the file open for writing and locked.
Recovery play(BinaryFile& file, const Journal& journal, const std::string& journalPath) {
  const Storage storage = storageOf(file);
  if (IoResult io = writeBefore(file, journal.ranges); !io)
    return outcome(Recovery::Outcome::Failed, journalPath, io.error);
  if (IoResult io = platform::removeEntry(journalPath, storage); !io) {
    Recovery kept = outcome(Recovery::Outcome::PlayedBack, journalPath,
                            "its journal " + journalPath + " cannot be removed: " + io.error);
    kept.journalKept = true;
    return kept;
  }
  platform::syncFolderOf(journalPath, storage);
  return outcome(Recovery::Outcome::PlayedBack, journalPath);
}

}  // namespace

Recovery recoverPatch(BinaryFile& file, const std::string& path, const RulesFor& rulesFor,
                      std::string* finalPath) {
  std::optional<Journal> playable;
  std::string followed;
  Recovery found = examine(file, path, rulesFor, Role::Writer, playable, followed);
  if (finalPath) *finalPath = followed;
  if (!playable) return found;
  return play(file, *playable, found.journal);
}

std::string journalInTheWay(const std::string& path, IoResult& io) {
  const JournalPlace place = journalPlaceOf(path, Storage::Disk, io);
  if (!io) return {};
  for (const std::string& journal : {journalPathFor(path), place.journal}) {
    const EntryFacts there = platform::lookAtEntry(journal, Storage::Disk, &io);
    if (!io) return {};
    if (there.kind != EntryFacts::Kind::None) return journal;
  }
  return {};
}

namespace {

// Opens and locks, as `mode` needs.
std::optional<BinaryFile> openLocked(const std::string& path, BinaryFile::Mode mode, IoResult& io) {
  std::optional<BinaryFile> file = BinaryFile::open(path, mode, &io);
  if (!file) return file;
  io = file->lock(mode == BinaryFile::Mode::ReadWrite ? BinaryFile::Lock::Exclusive
                                                      : BinaryFile::Lock::Shared);
  if (io) return file;
  if (io.code == EWOULDBLOCK)
    io.error = platform::fileNameOf(path) + " is being written by another program.";
  return std::nullopt;
}

// A reader opens the file as it is beside anything left alone; it stops only where the file
// may be torn or that cannot be told.
bool stopsReader(const Recovery& recovery) {
  return recovery.outcome == Recovery::Outcome::Failed ||
         recovery.outcome == Recovery::Outcome::Unknown;
}

}  // namespace

RecoveredOpen openRecovered(const std::string& path, BinaryFile::Mode mode,
                            const RulesFor& rulesFor) {
  RecoveredOpen out;
  const auto failed = [&out](std::string error) {
    out.file.reset();
    out.io = IoResult{std::move(error)};
    out.afterOpen = true;
    return std::move(out);
  };
  // A writer that takes the lock from a reader on its way to play a journal plays it itself
  // (or leaves the file as it should be): the reader then waits for it as for any writer.
  for (int round = 0;; ++round) {
    out.file = openLocked(path, mode, out.io);
    if (!out.file) return out;
    if (round == 0 && !out.file->inMemory())
      if (IoResult left = platform::removeLeftoverCopy(path); !left) {
        out.recovery = outcome(Recovery::Outcome::Unknown, journalPathFor(path),
                               "its folder cannot be looked at: " + left.error);
        return failed(recoveryError(out.recovery));
      }
    if (mode == BinaryFile::Mode::ReadWrite) {
      out.recovery = recoverPatch(*out.file, path, rulesFor, &out.finalPath);
      if (std::string error = recoveryError(out.recovery); !error.empty()) return failed(error);
      return out;
    }
    std::optional<Journal> playable;
    out.recovery = examine(*out.file, path, rulesFor, Role::Reader, playable, out.finalPath);
    if (stopsReader(out.recovery)) return failed(recoveryError(out.recovery));
    if (!playable) return out;
    out.file->close();
    IoResult io;
    std::optional<BinaryFile> writable = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &io);
    if (!writable) {
      out.recovery = outcome(Recovery::Outcome::Failed, out.recovery.journal,
                             "it cannot be opened for writing: " + io.error);
      return failed(recoveryError(out.recovery));
    }
    if (io = writable->lock(BinaryFile::Lock::Exclusive); !io) {
      if (io.code == EWOULDBLOCK && round < 2) continue;
      out.recovery = outcome(Recovery::Outcome::Failed, out.recovery.journal, io.error);
      return failed(recoveryError(out.recovery));
    }
    out.recovery = recoverPatch(*writable, path, rulesFor);
    writable->close();
    if (stopsReader(out.recovery)) return failed(recoveryError(out.recovery));
    const Recovery recovery = out.recovery;
    out.file = openLocked(path, mode, out.io);
    out.recovery = recovery;
    return out;
  }
}

std::vector<std::string> recoveryNotice(const Recovery& recovery, const std::string& name) {
  switch (recovery.outcome) {
    case Recovery::Outcome::None:
    case Recovery::Outcome::Failed:
    case Recovery::Outcome::Unknown:
      break;
    case Recovery::Outcome::PlayedBack:
      if (recovery.journalKept)
        return {"The last save of " + name + " did not finish.",
                name + " was put back as it was before that save, but " + sentence(recovery.reason),
                "Remove it before the next save."};
      return {"The last save of " + name + " did not finish.",
              name + " was put back as it was before that save."};
    case Recovery::Outcome::LeftAlone:
      return {"The journal " + platform::fileNameOf(recovery.journal) + " beside " + name +
                  " was left alone:",
              sentence(recovery.reason), name + " is opened as it is."};
    case Recovery::Outcome::Cleared:
      return {"The journal " + platform::fileNameOf(recovery.journal) + " beside " + name +
                  " was cut short before its save began",
              "and was removed; " + name + " had not been changed."};
  }
  return {};
}

std::string recoveryError(const Recovery& recovery) {
  if (recovery.outcome == Recovery::Outcome::Unknown)
    return "Whether an earlier save of the file finished cannot be told: " +
           sentence(recovery.reason);
  if (recovery.outcome == Recovery::Outcome::Failed)
    return "The last save did not finish, and the file could not be put back: " +
           sentence(recovery.reason);
  if (recovery.outcome == Recovery::Outcome::LeftAlone)
    return "What lies at the name of this file's journal is in the way of a save: " +
           sentence(recovery.reason) + " Remove " + recovery.journal + " to save this file.";
  if (recovery.journalKept)
    return "The last save did not finish; the file was put back as it was before it, but " +
           sentence(recovery.reason) + " Remove it to save this file.";
  return {};
}

}  // namespace shipdata

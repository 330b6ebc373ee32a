/*
 * Turns a `Journal` into one block of bytes and back. The block is a head of magic, version and
 * whole length, then the file's name, length and identity, then the ranges, and last a CRC-32 over
 * all that precedes it; numbers are little-endian. `decodeJournal` tests magic, version, length
 * and checksum in that order before it parses the fields, so the fault it reports is the first
 * test that failed. A change to the field order in `encodeJournal` needs the same change in
 * `decodeJournal`.
 */
#include "shipdata/rollback_journal.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "platform/file_system.h"

namespace shipdata {
namespace {

// "VARKELJ" and the layout's version. Version 1 kept the old bytes alone.
constexpr std::array<uint8_t, 7> kMagic{'V', 'A', 'R', 'K', 'E', 'L', 'J'};
constexpr uint8_t kVersion = 2;
// 7 + 1 + 8 = 16 bytes: the version is at index 7 and the length at index 8.
constexpr size_t kHeadSize = kMagic.size() + 1 + 8;  // magic, version, whole length
constexpr size_t kChecksumSize = 4;

uint32_t checksum(std::span<const uint8_t> bytes) {
  // With a null buffer zlib returns the starting value for a new CRC.
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt; a journal is far below its limit.
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}

// Appends fields to a growing buffer, lowest byte first: `number(300, 4)` adds 2C 01 00 00.
// `numberAt` overwrites bytes that must already be there, as it neither grows the buffer nor
// checks the position.
class Writer {
 public:
  void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void number(uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void numberAt(size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
      out_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  }
  std::vector<uint8_t>& out() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// Reads little-endian fields and byte strings; any read past the end fails for good.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool number(uint64_t& value, int width) {
    // Compares with what is left, not with `at_ + width`. As `at_` never passes the end, the
    // subtraction cannot wrap.
    if (in_.size() - at_ < static_cast<size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= uint64_t{in_[at_ + static_cast<size_t>(i)]} << (8 * i);
    at_ += static_cast<size_t>(width);
    return true;
  }
  bool bytes(uint64_t count, std::vector<uint8_t>& out) {
    // `count` comes from the journal itself, so it is tested before anything is allocated or added
    // to `at_`; a huge value fails here without overflowing.
    if (in_.size() - at_ < count) return false;
    out.assign(in_.begin() + static_cast<std::ptrdiff_t>(at_),
               in_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += static_cast<size_t>(count);
    return true;
  }
  bool atEnd() const { return at_ == in_.size(); }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// Compares only the bytes present, so empty input or a lone "VAR" passes and is then reported as
// cut short, not as foreign.
bool startsAsJournal(std::span<const uint8_t> bytes) {
  const size_t n = std::min(bytes.size(), kMagic.size());
  return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), kMagic.begin());
}

}  // namespace

std::vector<uint8_t> encodeJournal(const Journal& journal) {
  Writer w;
  w.bytes(kMagic);
  w.number(kVersion, 1);
  w.number(0, 8);  // the whole length, known at the end
  w.number(journal.fileName.size(), 4);
  w.bytes(std::span(reinterpret_cast<const uint8_t*>(journal.fileName.data()),
                    journal.fileName.size()));
  w.number(journal.fileLength, 8);
  w.number(journal.identity.offset, 8);
  w.number(journal.identity.bytes.size(), 4);
  w.bytes(journal.identity.bytes);
  w.number(journal.ranges.size(), 4);
  for (const JournalRange& r : journal.ranges) {
    w.number(r.offset, 8);
    // One length serves both byte strings, so `after` must be as long as `before`; otherwise the
    // decoder would split them at the wrong place.
    w.number(r.before.size(), 4);
    w.bytes(r.before);
    w.bytes(r.after);
  }
  // Filled in before the checksum is taken, so that the checksum covers it, and counting the 4
  // checksum bytes still to come. With no name, identity bytes or ranges it is 16 + 28 + 4 = 48.
  w.numberAt(kMagic.size() + 1, w.out().size() + kChecksumSize, 8);
  w.number(checksum(w.out()), kChecksumSize);
  return std::move(w.out());
}

std::optional<Journal> decodeJournal(std::span<const uint8_t> bytes, JournalFault* fault,
                                     std::string* why) {
  const auto fail = [fault, why](JournalFault kind, const char* reason) -> std::optional<Journal> {
    if (fault) *fault = kind;
    if (why) *why = reason;
    return std::nullopt;
  };
  // Cleared up front so that success reports `None`; `why` is left untouched then.
  if (fault) *fault = JournalFault::None;
  if (!startsAsJournal(bytes))
    return fail(JournalFault::Foreign, "it is no journal of this editor");
  // Empty or a part of the head: a journal whose writing stopped at its start.
  if (bytes.size() < kHeadSize)
    return fail(JournalFault::CutShort, "it was cut short while it was being written");
  // Tested before the length because the rest is read by the layout of version 2 alone.
  if (bytes[kMagic.size()] != kVersion)
    return fail(bytes[kMagic.size()] < kVersion ? JournalFault::OlderKind : JournalFault::Foreign,
                bytes[kMagic.size()] < kVersion
                    ? "an earlier version of the editor wrote it, which did not record what the "
                      "save was writing"
                    : "a later version of the editor wrote it");
  // Fewer bytes than the stated length mean a write that stopped; more bytes mean damage.
  uint64_t length = 0;
  Reader(bytes.subspan(kMagic.size() + 1, 8)).number(length, 8);
  if (bytes.size() < length)
    return fail(JournalFault::CutShort, "it was cut short while it was being written");
  // The lower bound of 16 + 4 = 20 keeps the cuts below inside the data: the body left after
  // removing the checksum still holds the whole head.
  if (bytes.size() > length || length < kHeadSize + kChecksumSize)
    return fail(JournalFault::Damaged, "it is damaged (its length is wrong)");
  const auto body = bytes.first(bytes.size() - kChecksumSize);
  uint64_t stored = 0;
  Reader(bytes.last(kChecksumSize)).number(stored, kChecksumSize);
  if (stored != checksum(body))
    return fail(JournalFault::Damaged, "it is damaged (its checksum is wrong)");

  // A matching checksum does not replace the bounds checks: each length read here is still held
  // against the bytes left.
  Reader r(body.subspan(kHeadSize));
  Journal j;
  uint64_t nameLength = 0, count = 0, identityLength = 0;
  std::vector<uint8_t> name;
  if (!r.number(nameLength, 4) || !r.bytes(nameLength, name) || !r.number(j.fileLength, 8) ||
      !r.number(j.identity.offset, 8) || !r.number(identityLength, 4) ||
      !r.bytes(identityLength, j.identity.bytes) || !r.number(count, 4))
    return fail(JournalFault::Damaged, "it is damaged");
  j.fileName.assign(name.begin(), name.end());
  for (uint64_t i = 0; i < count; ++i) {
    JournalRange range;
    uint64_t rangeLength = 0;
    if (!r.number(range.offset, 8) || !r.number(rangeLength, 4) ||
        !r.bytes(rangeLength, range.before) || !r.bytes(rangeLength, range.after))
      return fail(JournalFault::Damaged, "it is damaged");
    j.ranges.push_back(std::move(range));
  }
  // The fields must use up the body exactly; bytes left after the last range count as damage.
  if (!r.atEnd()) return fail(JournalFault::Damaged, "it is damaged");
  return j;
}

std::string journalPathFor(const std::string& path) {
  return platform::hiddenSibling(path, "-journal");
}

}  // namespace shipdata

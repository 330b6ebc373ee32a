/*
 * Turns a rollback journal into bytes and back, and names the file it is kept in. The layout is
 * the magic, the file name with its length, the patched file's length, the identity range, a count
 * with that many ranges, and a CRC-32 of everything before it. Decoding tests the magic and the
 * checksum before it reads any field, so a torn journal is turned down as a whole. Writer and
 * Reader must agree on every width and on the order of the fields.
 */
#include "shipdata/rollback_journal.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace shipdata {
namespace {

// "VARKELJ" and the layout's version.
constexpr std::array<uint8_t, 8> kMagic{'V', 'A', 'R', 'K', 'E', 'L', 'J', 1};
constexpr size_t kChecksumSize = 4;

uint32_t checksum(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt; a journal is far below its limit.
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}

class Writer {
 public:
  void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // Lowest byte first: 300 in width 4 becomes 2C 01 00 00. Bytes of the value beyond `width` are
  // dropped.
  void number(uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void range(const JournalRange& r) {
    number(r.offset, 8);
    number(r.bytes.size(), 4);
    bytes(r.bytes);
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
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + count could for a
    // huge count. A failed read does not move at_.
    if (in_.size() - at_ < static_cast<size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= uint64_t{in_[at_ + static_cast<size_t>(i)]} << (8 * i);
    at_ += static_cast<size_t>(width);
    return true;
  }
  bool bytes(uint64_t count, std::vector<uint8_t>& out) {
    if (in_.size() - at_ < count) return false;
    out.assign(in_.begin() + static_cast<std::ptrdiff_t>(at_),
               in_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += static_cast<size_t>(count);
    return true;
  }
  bool range(JournalRange& r) {
    uint64_t length = 0;
    return number(r.offset, 8) && number(length, 4) && bytes(length, r.bytes);
  }
  bool atEnd() const { return at_ == in_.size(); }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> encodeJournal(const Journal& journal) {
  Writer w;
  w.bytes(kMagic);
  w.number(journal.fileName.size(), 4);
  w.bytes(std::span(reinterpret_cast<const uint8_t*>(journal.fileName.data()),
                    journal.fileName.size()));
  w.number(journal.fileLength, 8);
  w.range(journal.identity);
  w.number(journal.ranges.size(), 4);
  for (const JournalRange& r : journal.ranges) w.range(r);
  // The checksum is computed before number() appends it, so it covers everything up to here, the
  // magic included.
  w.number(checksum(w.out()), kChecksumSize);
  return std::move(w.out());
}

std::optional<Journal> decodeJournal(std::span<const uint8_t> bytes, std::string* why) {
  const auto fail = [why](const char* reason) -> std::optional<Journal> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return fail("it is not a journal of this editor");
  // Needed before the split below: with fewer than 12 bytes the checksum would overlap the magic.
  if (bytes.size() < kMagic.size() + kChecksumSize) return fail("it is cut short");
  const auto body = bytes.first(bytes.size() - kChecksumSize);
  Reader tail(bytes.last(kChecksumSize));
  uint64_t stored = 0;
  tail.number(stored, kChecksumSize);
  if (stored != checksum(body)) return fail("it is cut short or damaged (its checksum is wrong)");

  Reader r(body.subspan(kMagic.size()));
  Journal j;
  uint64_t nameLength = 0, count = 0;
  std::vector<uint8_t> name;
  if (!r.number(nameLength, 4) || !r.bytes(nameLength, name) || !r.number(j.fileLength, 8) ||
      !r.range(j.identity) || !r.number(count, 4))
    return fail("it is damaged");
  j.fileName.assign(name.begin(), name.end());
  // The count is not used to reserve memory. Each range takes at least 12 bytes, so a count that
  // is too large fails where the data ends.
  for (uint64_t i = 0; i < count; ++i) {
    JournalRange range;
    if (!r.range(range)) return fail("it is damaged");
    j.ranges.push_back(std::move(range));
  }
  if (!r.atEnd()) return fail("it is damaged");
  return j;
}

// "/games/A.PLT" gives "/games/.A.PLT-journal", and a bare "A.PLT" gives ".A.PLT-journal". Only
// '/' separates folders here.
std::string journalPathFor(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameAt) + "." + path.substr(nameAt) + "-journal";
}

}  // namespace shipdata

/*
 * Reads and writes bytes 1-9 of a pilot file and translates rank, rating and score between stored
 * values and shown texts. Reading and writing both start in `openPilotFile`, which gets a locked
 * file with an unfinished patch already put back, and checks its length. A read also returns a
 * snapshot of the raw bytes and the file's identity; handed to a later write, it makes that write
 * refuse a file that changed in between. The write goes through a `PatchTransaction` in the order
 * keep, write, finish. The rank and rating functions work from two constant tables.
 */
#include "shipdata/pilot_file.h"

#include <array>
#include <optional>
#include <span>
#include <utility>

#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "shipdata/number_text.h"
#include "shipdata/patch_transaction.h"

namespace shipdata {
namespace {

using platform::BinaryFile;
using platform::IoResult;

constexpr uint64_t kKilledOffset = 1;
constexpr uint64_t kCapturedOffset = 2;
constexpr uint64_t kRankOffset = 3;
constexpr uint64_t kScoreOffset = 4;
constexpr uint64_t kRatingOffset = 8;

// A band runs from `lowest` up to just below the `lowest` of the band listed before it. "Ace" is
// read for 48536-65534, while choosing it stores 49535.
struct RatingBand {
  const char* text;
  uint16_t lowest;   // smallest value read as this rating
  uint16_t written;  // value stored when this rating is chosen
};

// Highest first, as listed.
constexpr std::array<RatingBand, 5> kRatingBands{{
    {"Top Ace", 65535, 65535},
    {"Ace", 48536, 49535},
    {"Veteran", 32536, 33535},
    {"Officer", 15536, 16535},
    {"Rookie", 1, 0},
}};

// Indexed by rank code.
constexpr std::array<const char*, 6> kRankByCode{"Flight Cadet", "Flight Officer", "Lieutenant",
                                                 "Captain",      "Commander",      "General"};

// What a pilot write patches (bytes 1-9) and what tells a pilot file: its first byte, which
// belongs to the game.
const PatchRules& pilotPatchRules() {
  // The identity is `kKilledOffset` = 1 byte long, the one byte before the first field; the single
  // writable range starts at 1 and is 10 - 1 = 9 bytes long. The object is static because
  // `PatchTransaction` holds its rules by reference.
  static const PatchRules rules{0, kKilledOffset, {{kKilledOffset, kPilotFileMinLength - 1}}};
  return rules;
}

// Called by `openRecovered` before a journal is played; a file whose size is unknown or below 10
// bytes gets no rules, so nothing is put back onto it.
std::optional<PatchRules> pilotRulesFor(const BinaryFile& file) {
  const std::optional<uint64_t> size = file.size();
  if (!size || *size < kPilotFileMinLength) return std::nullopt;
  return pilotPatchRules();
}

// The pilot file opened as `mode` and locked (shared to read, exclusive to write), once it is
// there and long enough and any write that never finished is put back; otherwise nothing,
// with the status and the words for the user in `failed`.
std::optional<BinaryFile> openPilotFile(const std::string& path, BinaryFile::Mode mode,
                                        PilotReadResult& failed) {
  using Status = PilotReadResult::Status;
  const auto fail = [&failed](Status status, std::string error) {
    failed.status = status;
    failed.error = std::move(error);
    return std::nullopt;
  };
  // A false answer with a reason means that the file could not be looked for, which must not be
  // reported to the user as a missing file.
  std::string unseen;
  if (!platform::fileExists(path, &unseen)) {
    if (!unseen.empty()) return fail(Status::IoError, "Cannot open pilot file: " + unseen);
    return fail(Status::Missing, "Pilot file not found");
  }
  RecoveredOpen opened = openRecovered(path, mode, pilotRulesFor);
  // Copied before the open is judged, so that the caller learns what the recovery found even when
  // no file comes back.
  failed.recovery = opened.recovery;
  if (!opened.file) return fail(Status::IoError, "Cannot open pilot file: " + opened.io.error);
  std::optional<BinaryFile> file = std::move(opened.file);
  IoResult io;
  // Asked with the lock held and after any recovery, so the length is that of the file about to be
  // used. 9 bytes are too short, 10 are enough.
  const std::optional<uint64_t> size = file->size(&io);
  if (!size) return fail(Status::IoError, "Cannot read pilot file: " + io.error);
  if (*size < kPilotFileMinLength) return fail(Status::TooShort, "Pilot file is too short");
  return file;
}

}  // namespace

PilotReadResult readPilotFile(const std::string& path) {
  // The status starts as `IoError`, so the early returns below need only set the words; `Ok` is
  // set at the very end.
  PilotReadResult result;
  std::optional<BinaryFile> file = openPilotFile(path, BinaryFile::Mode::Read, result);
  if (!file) return result;
  std::array<uint8_t, 9> bytes{};  // offsets 1-9
  IoResult io = file->read(kKilledOffset, bytes);
  // Taken while the file is still locked, so that the identity and the bytes in the snapshot
  // describe the same state.
  std::optional<platform::FileIdentity> identity;
  if (io) identity = file->identity(&io);
  if (!io) {
    result.error = "Cannot read pilot file: " + io.error;
    return result;
  }
  result.seen = {*identity, bytes};
  io = file->close();
  if (!io) {
    result.error = "Cannot read pilot file: " + io.error;
    return result;
  }
  // Turns a file offset into an index: offset 4 is `bytes[3]`. It widens to unsigned 32 bits
  // because a plain byte would be promoted to int, and shifting it by 24 could reach the sign bit.
  auto at = [&](uint64_t offset) -> uint32_t { return bytes[offset - kKilledOffset]; };
  // Only the value 1 counts as set; 0 and 2-255 all read as false.
  result.data.killed = at(kKilledOffset) == 1;
  result.data.captured = at(kCapturedOffset) == 1;
  result.data.rankCode = static_cast<uint8_t>(at(kRankOffset));
  // Lowest byte first: 2C 01 00 00 gives 0x12C = 300, and FB FF FF FF gives 0xFFFFFFFB, which the
  // cast below turns into -5.
  const uint32_t score = at(kScoreOffset) | at(kScoreOffset + 1) << 8 | at(kScoreOffset + 2) << 16 |
                         at(kScoreOffset + 3) << 24;
  result.data.tourOfDutyScore = static_cast<int32_t>(score);
  result.data.ratingValue = static_cast<uint16_t>(at(kRatingOffset) | at(kRatingOffset + 1) << 8);
  result.status = PilotReadResult::Status::Ok;
  return result;
}

PilotWriteResult writePilotFile(const std::string& path, const PilotData& data,
                                const PilotSnapshot* expected) {
  PilotWriteResult result;
  const auto fail = [&result](std::string error) {
    result.io = IoResult{std::move(error)};
    return result;
  };
  PilotReadResult failed;
  std::optional<BinaryFile> file = openPilotFile(path, BinaryFile::Mode::ReadWrite, failed);
  if (!file) return fail(failed.error);
  // Compared under the exclusive lock that the patch then runs under, so no program that honours
  // the lock can change the file between this check and the write.
  if (expected) {
    PilotSnapshot now;
    IoResult io;
    const std::optional<platform::FileIdentity> identity = file->identity(&io);
    if (identity) {
      now.identity = *identity;
      io = file->read(kKilledOffset, now.bytes);
    }
    if (!io || !(now == *expected)) {
      file->close();
      // Two cases meet here: when identity and bytes were read but differ, `io` is good and the
      // refusal is told by `changedOnDisk` alone; when reading failed, the flag stays false and
      // the error is returned.
      result.changedOnDisk = io.ok();
      return io ? result : fail("Cannot read pilot file: " + io.error);
    }
  }

  const uint8_t killed = data.killed ? 1 : 0;
  const uint8_t captured = data.captured ? 1 : 0;
  // Shifted as unsigned so that the bytes of a negative score are well defined: -5 becomes FB FF
  // FF FF.
  const auto score = static_cast<uint32_t>(data.tourOfDutyScore);
  const std::array<uint8_t, 4> scoreBytes{
      static_cast<uint8_t>(score), static_cast<uint8_t>(score >> 8),
      static_cast<uint8_t>(score >> 16), static_cast<uint8_t>(score >> 24)};
  const std::array<uint8_t, 2> ratingBytes{static_cast<uint8_t>(data.ratingValue),
                                           static_cast<uint8_t>(data.ratingValue >> 8)};
  // The spans point at the locals above and into `data`, which must stay alive until the writes
  // are put. The lengths 1 + 1 + 1 + 4 + 2 fill the kept range of nine bytes without a gap, in
  // ascending order.
  const std::array<std::pair<uint64_t, std::span<const uint8_t>>, 5> fields{{
      {kKilledOffset, {&killed, 1}},
      {kCapturedOffset, {&captured, 1}},
      {kRankOffset, {&data.rankCode, 1}},
      {kScoreOffset, scoreBytes},
      {kRatingOffset, ratingBytes},
  }};
  // The old fields go to the journal first, so that a failure or a kill at any step leaves
  // the file whole.
  PatchTransaction patch(*file, path, pilotPatchRules());
  IoResult io = patch.keep(pilotPatchRules().writable);
  if (!io) {
    // Called although nothing was written, because `finish` is what closes the file. Its result is
    // dropped in favour of the first failure.
    patch.finish(io);
    return fail("Cannot read pilot file: " + io.error);
  }
  for (const auto& [offset, bytes] : fields) {
    if (!io) break;
    io = patch.write(offset, bytes);
  }
  // Also reached after a failed `write`, whose failure is passed on; the file itself is not
  // written before this call.
  io = patch.finish(std::move(io));
  if (!io) return fail("Cannot write pilot file: " + io.error);
  return result;
}

// Reversed against the codes, so a list position is no rank code: "General" is item 0 here but
// code 5.
const std::vector<std::string>& rankTexts() {
  static const std::vector<std::string> texts(kRankByCode.rbegin(), kRankByCode.rend());
  return texts;
}

std::string rankText(uint8_t code) {
  return code < kRankByCode.size() ? kRankByCode[code] : std::string();
}

// The fallback 0 is also the code of "Flight Cadet", so the result alone does not show whether the
// text was known.
uint8_t rankCodeFromText(std::string_view text) {
  for (size_t code = 0; code < kRankByCode.size(); ++code) {
    if (text == kRankByCode[code]) return static_cast<uint8_t>(code);
  }
  return 0;
}

const std::vector<std::string>& ratingTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> list;
    for (const auto& band : kRatingBands) list.emplace_back(band.text);
    return list;
  }();
  return texts;
}

// Relies on the bands being listed highest first: 40000 is below 65535 and 48536 but reaches
// 32536, so it is "Veteran". 0 misses even the last band, which starts at 1.
std::string ratingTextForValue(uint16_t value) {
  for (const auto& band : kRatingBands) {
    if (value >= band.lowest) return band.text;
  }
  return {};
}

uint16_t ratingValueFromText(std::string_view text) {
  for (const auto& band : kRatingBands) {
    if (text == band.text) return band.written;
  }
  return 0;
}

std::string scoreText(int32_t score) {
  return signedText(score);
}

int32_t scoreFromText(std::string_view text) {
  return toInt32Clamped(leadingNumber(text));
}

}  // namespace shipdata

// The game's pilot file (*.PLT): bytes 1-9 and the texts the pilot editor shows for them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/io_result.h"
#include "shipdata/patch_transaction.h"

namespace shipdata {

// The five fields of a pilot file. Byte 0 and everything from byte 10 on belong to the game.
struct PilotData {
  bool killed = false;
  bool captured = false;
  uint8_t rankCode = 0;
  int32_t tourOfDutyScore = 0;
  uint16_t ratingValue = 0;

  bool operator==(const PilotData&) const = default;
};

constexpr uint64_t kPilotFileMinLength = 10;

// A pilot file as it was read: which file, and its bytes 1-9.
struct PilotSnapshot {
  platform::FileIdentity identity;
  std::array<uint8_t, 9> bytes{};
  bool operator==(const PilotSnapshot&) const = default;
};

struct PilotReadResult {
  enum class Status { Ok, Missing, TooShort, IoError };
  Status status = Status::IoError;
  std::string error;   // reason for the user when not Ok
  PilotData data;      // filled only when Ok
  PilotSnapshot seen;  // likewise
  // A write that never finished, found beside the file when it was opened.
  Recovery recovery;
  bool ok() const { return status == Status::Ok; }
};

// Reads bytes 1-9 of an existing pilot file of at least 10 bytes.
PilotReadResult readPilotFile(const std::string& path);

struct PilotWriteResult {
  platform::IoResult io;
  bool changedOnDisk = false;  // refused: the file is no longer as `expected` saw it
  bool ok() const { return io.ok() && !changedOnDisk; }
};

// Writes killed (1), captured (2), rank (3), score (4-7) and rating (8-9) into an existing
// pilot file of at least 10 bytes; a missing or shorter file is refused and left as it is.
// With `expected`, a file that another program replaced or changed since it was read is left
// as it is too.
PilotWriteResult writePilotFile(const std::string& path, const PilotData& data,
                                const PilotSnapshot* expected = nullptr);

// Rank texts in list order, highest rank first ("General" ... "Flight Cadet").
const std::vector<std::string>& rankTexts();
// The text of rank codes 0-5; empty for any other code.
std::string rankText(uint8_t code);
// The code whose text matches exactly (case included); 0 otherwise.
uint8_t rankCodeFromText(std::string_view text);

// Rating texts in list order ("Top Ace" ... "Rookie").
const std::vector<std::string>& ratingTexts();
// The rating whose band holds the value; empty for 0.
std::string ratingTextForValue(uint16_t value);
// The fixed value stored for a rating text (exact match); 0 for "Rookie" and any other text.
uint16_t ratingValueFromText(std::string_view text);

// The score as shown: " 120" for zero or positive, "-5" for negative.
std::string scoreText(int32_t score);
// The leading number of the text, rounded halves to even and clamped to 32 bits; 0 if none.
int32_t scoreFromText(std::string_view text);

}  // namespace shipdata

// Pilot file reading and writing, and the texts of its fields.
// Input: the pilot file itself (any length), so short files are tried as well.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "shipdata/pilot_file.h"

using namespace fuzzsupport;
using shipdata::PilotData;

namespace {

// The pilot file bytes 1-9 as `d` would be written.
void expectFields(const std::vector<uint8_t>& file, const PilotData& d) {
  FUZZ_CHECK(file[1] == (d.killed ? 1 : 0));
  FUZZ_CHECK(file[2] == (d.captured ? 1 : 0));
  FUZZ_CHECK(file[3] == d.rankCode);
  uint32_t score = 0;
  for (int i = 0; i < 4; ++i) score |= static_cast<uint32_t>(file[4 + i]) << (8 * i);
  FUZZ_CHECK(static_cast<int32_t>(score) == d.tourOfDutyScore);
  FUZZ_CHECK((file[8] | file[9] << 8) == d.ratingValue);
}

void checkTexts(const PilotData& d, std::string_view text) {
  // Score text round trip, and the leading number of arbitrary text stays in range.
  FUZZ_CHECK(shipdata::scoreFromText(shipdata::scoreText(d.tourOfDutyScore)) == d.tourOfDutyScore);
  (void)shipdata::scoreFromText(text);

  const std::string rating = shipdata::ratingTextForValue(d.ratingValue);
  FUZZ_CHECK(rating.empty() == (d.ratingValue == 0));
  if (!rating.empty()) {
    // The written value lies in the band it was read from ("Rookie" is written as 0).
    const uint16_t back = shipdata::ratingValueFromText(rating);
    FUZZ_CHECK(rating == "Rookie" ? back == 0 : shipdata::ratingTextForValue(back) == rating);
  }
  (void)shipdata::ratingValueFromText(text);

  const std::string rank = shipdata::rankText(d.rankCode);
  FUZZ_CHECK(rank.empty() == (d.rankCode > 5));
  if (!rank.empty()) FUZZ_CHECK(shipdata::rankCodeFromText(rank) == d.rankCode);
  FUZZ_CHECK(shipdata::rankCodeFromText(text) <= 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const std::string path = writeFile("PILOT.PLT", file);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto read = shipdata::readPilotFile(path);
  if (size < shipdata::kPilotFileMinLength) {
    FUZZ_CHECK(!read.ok());
    FUZZ_CHECK(!read.error.empty());
    FUZZ_CHECK(!shipdata::writePilotFile(path, PilotData{}).ok());
    FUZZ_CHECK(readFile(path) == file);  // refused without a trace
    checkTexts(PilotData{}, text);
    return 0;
  }

  FUZZ_CHECK(read.ok());
  const PilotData& d = read.data;
  FUZZ_CHECK(d.killed == (file[1] == 1));
  FUZZ_CHECK(d.captured == (file[2] == 1));
  checkTexts(d, text);

  // Writing back what was read changes at most the killed and captured bytes (to 0 or 1).
  FUZZ_CHECK(shipdata::writePilotFile(path, d).ok());
  std::vector<uint8_t> after = readFile(path);
  FUZZ_CHECK(after.size() == file.size());
  expectFields(after, d);
  FUZZ_CHECK(after[0] == file[0]);
  FUZZ_CHECK(std::memcmp(after.data() + 3, file.data() + 3, file.size() - 3) == 0);

  // Other values: only bytes 1-9 change, and reading gives them back.
  PilotData other = d;
  other.killed = !d.killed;
  other.captured = !d.captured;
  other.rankCode = static_cast<uint8_t>(~d.rankCode);
  other.tourOfDutyScore = static_cast<int32_t>(~static_cast<uint32_t>(d.tourOfDutyScore));
  other.ratingValue = static_cast<uint16_t>(~d.ratingValue);
  FUZZ_CHECK(shipdata::writePilotFile(path, other).ok());
  after = readFile(path);
  FUZZ_CHECK(after.size() == file.size());
  expectFields(after, other);
  FUZZ_CHECK(after[0] == file[0]);
  FUZZ_CHECK(std::memcmp(after.data() + 10, file.data() + 10, file.size() - 10) == 0);
  auto again = shipdata::readPilotFile(path);
  FUZZ_CHECK(again.ok() && again.data == other);
  return 0;
}

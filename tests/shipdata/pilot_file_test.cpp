/*
 * Checks the reading and patching of pilot files, and the conversions between stored values and
 * the texts shown for them. The conversion tests walk tables of values around their limits. The
 * file tests put patterned bytes into a temporary directory, go through readPilotFile or
 * writePilotFile, and compare the raw bytes afterwards. The five fields fill bytes 1 to 9, low
 * byte first, so a file needs at least ten bytes, and a write must keep the others as they were.
 */
#include "shipdata/pilot_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/ship_fixture.h"

namespace shipdata {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The rows stand on both sides of each band's edge: 48536 is the lowest Ace and 48535 the highest
// Veteran. Top Ace is the single value 65535, and 0 has no text.
TEST(PilotRating, ValuesReadAsTheirBand) {
  const struct {
    uint16_t value;
    const char* text;
  } cases[] = {
      {65535, "Top Ace"},
      {65534, "Ace"},
      {48536, "Ace"},
      {48535, "Veteran"},
      {40000, "Veteran"},
      {32536, "Veteran"},
      {32535, "Officer"},
      {15536, "Officer"},
      {15535, "Rookie"},
      {1, "Rookie"},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ratingTextForValue(c.value), c.text) << c.value;
}

// The match is exact, so "ace" and "Ace " store 0. Each fixed value but Rookie's lies inside the
// band it reads back as: 49535 falls within Ace, 48536 to 65534.
TEST(PilotRating, TextsStoreTheirFixedValueAndAnythingElseStoresZero) {
  const struct {
    const char* text;
    uint16_t value;
  } cases[] = {
      {"Top Ace", 65535}, {"Ace", 49535}, {"Veteran", 33535}, {"Officer", 16535},
      {"Rookie", 0},      {"ace", 0},     {"Ace ", 0},        {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ratingValueFromText(c.text), c.value) << c.text;

  // Every written value reads back as the same rating, except Rookie's 0 which shows none.
  for (const auto& text : ratingTexts()) {
    const std::string back = ratingTextForValue(ratingValueFromText(text));
    EXPECT_EQ(back, text == "Rookie" ? "" : text);
  }
  EXPECT_EQ(ratingTexts(),
            (std::vector<std::string>{"Top Ace", "Ace", "Veteran", "Officer", "Rookie"}));
}

// The list runs from the highest rank down while codes run up, so a position in it is not a code:
// General comes first but has code 5. An unknown text gives 0, which is also the code of Flight
// Cadet.
TEST(PilotRank, CodesAndTextsMapBothWays) {
  EXPECT_EQ(rankTexts(), (std::vector<std::string>{"General", "Commander", "Captain", "Lieutenant",
                                                   "Flight Officer", "Flight Cadet"}));
  const struct {
    uint8_t code;
    const char* text;
  } cases[] = {{0, "Flight Cadet"}, {1, "Flight Officer"}, {2, "Lieutenant"},
               {3, "Captain"},      {4, "Commander"},      {5, "General"}};
  for (const auto& c : cases) {
    EXPECT_EQ(rankText(c.code), c.text);
    EXPECT_EQ(rankCodeFromText(c.text), c.code);
  }
  EXPECT_EQ(rankText(6), "");
  EXPECT_EQ(rankText(255), "");
  for (const char* other : {"general", "GENERAL", " General", "", "Admiral"}) {
    EXPECT_EQ(rankCodeFromText(other), 0) << other;
  }
}

TEST(PilotScore, TextConversions) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    int32_t score;
    const char* text;
  } shown[] = {
      {0, " 0"}, {1234, " 1234"}, {-5, "-5"}, {kMax, " 2147483647"}, {kMin, "-2147483648"}};
  for (const auto& c : shown) EXPECT_EQ(scoreText(c.score), c.text);

  // The number at the start of the text is rounded with halves going to even, so 12.5 gives 12 and
  // 13.5 gives 14, then held within int32_t: 2147483648 becomes 2147483647.
  const struct {
    const char* text;
    int32_t score;
  } read[] = {
      {"1234.7", 1235}, {" 1234", 1234}, {"abc", 0},           {"", 0},
      {"12.5", 12},     {"13.5", 14},    {"-7.5xyz", -8},      {"  42 points", 42},
      {"1e12", kMax},   {"-1e12", kMin}, {"2147483648", kMax}, {"-2147483649", kMin},
  };
  for (const auto& c : read) EXPECT_EQ(scoreFromText(c.text), c.score) << c.text;
}

// GoogleTest builds a new fixture for each test, so each has its own directory. load reads the raw
// bytes without readPilotFile, which keeps the checks independent of the code they test.
class PilotFileTest : public ::testing::Test {
 protected:
  std::string put(const Bytes& bytes) { return dir_.write("PILOT.PLT", bytes); }
  static Bytes load(const std::string& path) { return testsupport::readFile(path); }
  // A pilot file whose bytes outside 1-9 carry a recognisable pattern.
  static Bytes pilotBytes(size_t length = 64) {
    Bytes bytes(length);
    // Multiplying by 7 makes neighbouring bytes differ: the pattern starts A5, A2, AB. A byte that
    // was moved or overwritten therefore shows.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(0xA5 ^ (i * 7));
    return bytes;
  }

  testsupport::TempDir dir_;
};

TEST_F(PilotFileTest, ReadsTheFiveFields) {
  Bytes bytes = pilotBytes();
  // Low byte first, FE FF FF FF is the score -2 and 40 9C is the rating 0x9C40, or 40000.
  const uint8_t fields[] = {2, 1, 4, 0xFE, 0xFF, 0xFF, 0xFF, 0x40, 0x9C};  // bytes 1-9
  std::copy(std::begin(fields), std::end(fields), bytes.begin() + 1);
  const std::string path = put(bytes);

  const PilotReadResult result = readPilotFile(path);

  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(result.data.killed);  // only 1 means killed
  EXPECT_TRUE(result.data.captured);
  EXPECT_EQ(result.data.rankCode, 4);
  EXPECT_EQ(result.data.tourOfDutyScore, -2);
  EXPECT_EQ(result.data.ratingValue, 40000);
  // Reading a file without a journal beside it must leave its bytes as they were.
  EXPECT_EQ(load(path), bytes);
}

TEST_F(PilotFileTest, WriteChangesOnlyBytesOneToNine) {
  Bytes bytes = pilotBytes();
  // It reads as not killed, so the write stores a plain 0 here, although the test never sets the
  // flag.
  bytes[1] = 2;  // a killed byte that is not 1
  const std::string path = put(bytes);

  PilotReadResult read = readPilotFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  PilotData data = read.data;
  data.captured = true;
  data.rankCode = 5;
  data.tourOfDutyScore = -123456789;  // 0xF8A432EB
  // Going through the text loses the exact value: 40000 reads as Veteran, which stores 33535, or
  // 0x82FF, hence the bytes FF 82 below.
  data.ratingValue = ratingValueFromText(ratingTextForValue(40000));

  ASSERT_TRUE(writePilotFile(path, data).ok());

  Bytes expected = bytes;
  const uint8_t fields[] = {0, 1, 5, 0xEB, 0x32, 0xA4, 0xF8, 0xFF, 0x82};
  std::copy(std::begin(fields), std::end(fields), expected.begin() + 1);
  EXPECT_EQ(load(path), expected);
  read = readPilotFile(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.data, data);
}

// The rating ends at byte 9, so ten bytes hold all the fields, and the write must not make the
// file longer.
TEST_F(PilotFileTest, ExactlyTenBytesIsEnough) {
  const Bytes bytes = pilotBytes(10);
  const std::string path = put(bytes);
  const PilotData data{true, false, 0, 7, 65535};
  ASSERT_TRUE(writePilotFile(path, data).ok());
  const Bytes after = load(path);
  ASSERT_EQ(after.size(), 10u);
  EXPECT_EQ(after[0], bytes[0]);
  EXPECT_EQ(readPilotFile(path).data, data);
}

TEST_F(PilotFileTest, ShortFileIsRefusedAndLeftAlone) {
  // With nine bytes the high byte of the rating is missing; both calls must refuse, and the write
  // must do so before it changes anything.
  const Bytes bytes = pilotBytes(9);
  const std::string path = put(bytes);

  const PilotReadResult read = readPilotFile(path);
  EXPECT_EQ(read.status, PilotReadResult::Status::TooShort);
  EXPECT_FALSE(read.error.empty());

  EXPECT_FALSE(writePilotFile(path, PilotData{true, true, 3, 99, 65535}).ok());
  EXPECT_EQ(load(path), bytes);
}

TEST_F(PilotFileTest, MissingFileIsReportedAndNotCreated) {
  const std::string path = dir_.file("NOBODY.PLT");

  const PilotReadResult read = readPilotFile(path);
  EXPECT_EQ(read.status, PilotReadResult::Status::Missing);
  EXPECT_FALSE(read.error.empty());

  // A write patches a file that is already there, so a wrong name must give an error and not a new
  // file.
  EXPECT_FALSE(writePilotFile(path, PilotData{}).ok());
  EXPECT_FALSE(fs::exists(path));

  EXPECT_FALSE(readPilotFile(dir_.path()).ok());  // a directory is no pilot file
  EXPECT_FALSE(writePilotFile(dir_.path(), PilotData{}).ok());
}

}  // namespace
}  // namespace shipdata

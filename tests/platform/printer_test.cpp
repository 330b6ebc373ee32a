#include "platform/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A scratch directory that is also the current directory while the test runs, so relative
// destination names land in it.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varkel_printer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    devices_ = dir_ / "dev";
    fs::create_directory(devices_);
    oldCwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(oldCwd_);
    fs::remove_all(dir_);
  }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string print(const std::string& destination, const std::string& text) {
    return printText(destination, text, devices_.string()).error;
  }

  fs::path dir_;
  fs::path devices_;
  fs::path oldCwd_;
};

TEST(PrintTarget, ResolvesPortsAndFileNames) {
  struct Case {
    const char* name;
    const char* shown;
    const char* path;
    bool port;
    bool append;
  };
  const Case cases[] = {
      {"", "LPT1", "/d/lp0", true, true},
      {"LPT1", "LPT1", "/d/lp0", true, true},
      {"LPT2", "LPT2", "/d/lp1", true, true},
      {"lpt3", "lpt3", "/d/lp2", true, true},
      {"LPT1:", "LPT1:", "/d/lp0", true, false},
      {"Lpt3:", "Lpt3:", "/d/lp2", true, false},
      // Not one of the three ports: ordinary names, used as given.
      {"LPT4", "LPT4", "LPT4", false, true},
      {"LPT0:", "LPT0:", "LPT0:", false, false},
      {"LPT1.TXT", "LPT1.TXT", "LPT1.TXT", false, true},
      {"LPT1::", "LPT1::", "LPT1::", false, true},
      {"SHIPINFO.OUT", "SHIPINFO.OUT", "SHIPINFO.OUT", false, true},
      {"sub/Report.txt", "sub/Report.txt", "sub/Report.txt", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintTarget t = resolvePrintTarget(c.name, "/d");
    EXPECT_EQ(t.shown, c.shown);
    EXPECT_EQ(t.path, c.path);
    EXPECT_EQ(t.port, c.port);
    EXPECT_EQ(t.append, c.append);
  }
}

TEST_F(PrinterTest, FileIsCreatedThenAppendedTo) {
  ASSERT_EQ(print("SHIPINFO.OUT", "first\r\n"), "");
  ASSERT_EQ(print("SHIPINFO.OUT", "second\r\n"), "");
  EXPECT_EQ(slurp(dir_ / "SHIPINFO.OUT"), "first\r\nsecond\r\n");
}

TEST_F(PrinterTest, ExistingFileKeepsItsContent) {
  put(dir_ / "report.txt", "old report\r\n");
  ASSERT_EQ(print("report.txt", "new\r\n"), "");
  EXPECT_EQ(slurp(dir_ / "report.txt"), "old report\r\nnew\r\n");
}

TEST_F(PrinterTest, ColonNameWritesAtTheStartWithoutTruncating) {
  put(devices_ / "lp1", "0123456789");
  ASSERT_EQ(print("lpt2:", "abc"), "");
  EXPECT_EQ(slurp(devices_ / "lp1"), "abc3456789");
}

TEST_F(PrinterTest, PortWithoutColonAndEmptyDestinationAppendToTheFirstPort) {
  put(devices_ / "lp0", "x");
  ASSERT_EQ(print("LPT1", "a"), "");
  ASSERT_EQ(print("", "b"), "");
  EXPECT_EQ(slurp(devices_ / "lp0"), "xab");
}

TEST_F(PrinterTest, MissingPortIsAnErrorAndNothingIsCreated) {
  for (const char* name : {"LPT1:", "LPT1", "", "lpt3"}) {
    SCOPED_TRACE(name);
    std::string error = print(name, "text");
    EXPECT_NE(error.find(*name ? name : "LPT1"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_empty(devices_));
  EXPECT_FALSE(fs::exists(dir_ / "LPT1"));
  EXPECT_FALSE(fs::exists(dir_ / "LPT1:"));
}

TEST_F(PrinterTest, OtherColonNameIsNeverCreated) {
  std::string error = print("ABCD:", "text");
  EXPECT_NE(error.find("ABCD:"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir_ / "ABCD:"));
}

TEST_F(PrinterTest, UnopenableDestinationNamesItselfAndTheReason) {
  fs::create_directory(dir_ / "REPORTS");
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"REPORTS", "Is a directory"},
      {"NOSUCHDIR/out.txt", "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = print(c.name, "text");
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(PrinterTest, FailedWriteIsReported) {
  // /dev/full accepts the open and refuses every write, like a full disk.
  fs::create_symlink("/dev/full", devices_ / "lp0");
  std::string error = print("LPT1:", "text");
  EXPECT_NE(error.find("LPT1:"), std::string::npos) << error;
  EXPECT_NE(error.find("Disk full"), std::string::npos) << error;
}

TEST_F(PrinterTest, CharacterDeviceNeedsNoFlushToSucceed) {
  fs::create_symlink("/dev/null", devices_ / "lp2");
  EXPECT_EQ(print("LPT3:", "text"), "");
  EXPECT_EQ(print("LPT3", "text"), "");
}

TEST_F(PrinterTest, ChannelRefusesWritesWhenNotOpen) {
  PrinterChannel channel(devices_.string());
  EXPECT_FALSE(channel.write("x").ok());
  EXPECT_TRUE(channel.close().ok());
}

}  // namespace
}  // namespace platform

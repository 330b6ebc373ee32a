/*
 * Checks three steps in turn: picking a destination in PrintSetup, gathering a ShipReportInput
 * from the program state, and writing the built report out. The file tests run inside a temporary
 * directory, with its dev subdirectory passed as the device directory, and compare the bytes
 * written with buildShipReport for the same input. A fixed clock keeps those two texts equal.
 */
#include "app/print_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cwd_guard.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace app {
namespace {

namespace fs = std::filesystem;

TEST(PrintSetup, PortsAndFileName) {
  PrintSetup setup;
  EXPECT_EQ(setup.destination, "LPT1");
  choosePrintPort(setup, 3);
  EXPECT_EQ(setup.destination, "LPT3");
  choosePrintPort(setup, 2);
  EXPECT_EQ(setup.destination, "LPT2");

  // The box's text is taken unchanged; cancelling gives the empty destination.
  for (const char* answer : {"my report.out", "lpt1:", ""}) {
    SCOPED_TRACE(answer);
    // A fresh prompter for each answer keeps the count of shown boxes at one.
    testsupport::ScriptedPrompter prompter;
    prompter.queueInput(answer);
    choosePrintFile(setup, prompter);
    EXPECT_EQ(setup.destination, answer);
    ASSERT_EQ(prompter.shown().size(), 1u);
    const auto& asked = prompter.shown()[0];
    EXPECT_EQ(asked.kind, testsupport::ScriptedPrompter::Shown::Kind::Input);
    EXPECT_EQ(asked.text + "|" + asked.title + "|" + asked.proposed,
              "Enter name of output file|Print to File|SHIPINFO.OUT");
  }
}

// One ship with a single rack value set: X of rack 3 is -7, which the report test can then look
// for.
shipdata::ProgramState stateWithOneShip() {
  shipdata::ProgramState state;
  state.shipTable.resize(1);
  state.rackTable.resize(1);
  state.shipTable[0].shortName = {'A', 'B', 'C'};
  state.shipTable[0].longName.fill(' ');
  state.rackTable[0][3].x = -7;
  return state;
}

TEST(PrintReport, InputComesFromTheStateAndTheInjectedClock) {
  shipdata::ProgramState state = stateWithOneShip();
  const ReportTimestamp when{2031, 11, 30, 22, 1, 9};
  // The captions follow the order of the settings in the report, so InstaLok takes the sixth, "
  // OFF".
  ShipReportInput in = reportInputFrom(
      state, "SHIPS.OVL", {" ON", " OFF", " ON", " OFF", " ON", " OFF"}, [&] { return when; });
  EXPECT_EQ(in.timestamp, when);
  EXPECT_EQ(in.shipCount, 1);
  ASSERT_EQ(in.ships.size(), 1u);
  EXPECT_EQ(in.racks[0][3].x, -7);
  const std::string report = buildShipReport(in, true);
  EXPECT_NE(report.find("\r\nFile: SHIPS.OVL\r\n"), std::string::npos);
  EXPECT_NE(report.find("at 22:01:09\r\n"), std::string::npos);
  EXPECT_NE(report.find("     InstaLok           OFF\r\n"), std::string::npos);
  EXPECT_NE(report.find("Rack   3:  X: -7  Y:  0"), std::string::npos);
}

class PrintReportFiles : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(dir_ / "dev"); }
  // Binary mode keeps the CR LF pairs as written. A file that cannot be opened reads as an empty
  // string.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Declared first because dir_ and cwd_ take their path from it; it is also destroyed last.
  testsupport::TempDir tmp_;
  fs::path dir_{tmp_.path()};
  testsupport::CwdGuard cwd_{tmp_.path()};
};

TEST_F(PrintReportFiles, SecondReportToAFileFollowsTheFirst) {
  shipdata::ProgramState state = stateWithOneShip();
  ShipReportInput in = reportInputFrom(state, "A.OVL", {}, [] { return ReportTimestamp{}; });
  const std::string dev = (dir_ / "dev").string();
  ASSERT_TRUE(printShipReport("SHIPINFO.OUT", in, false, dev).ok());
  ASSERT_TRUE(printShipReport("SHIPINFO.OUT", in, true, dev).ok());
  // The brief report comes first and the detailed one after it, so the second print appends
  // instead of replacing.
  EXPECT_EQ(slurp(dir_ / "SHIPINFO.OUT"), buildShipReport(in, false) + buildShipReport(in, true));
}

// A device-style name that is an existing longer file holds the report alone afterwards.
TEST_F(PrintReportFiles, DeviceNamedFileHoldsOnlyTheNewReport) {
  shipdata::ProgramState state = stateWithOneShip();
  ShipReportInput in = reportInputFrom(state, "A.OVL", {}, [] { return ReportTimestamp{}; });
  const std::string dev = (dir_ / "dev").string();
  EXPECT_FALSE(printShipReport("OUT1:", in, true, dev).ok());
  EXPECT_FALSE(fs::exists(dir_ / "OUT1:"));  // a device name is never created
  // The temporary stream closes at the end of this statement, so the 20000 bytes are on disk
  // before printing. They outnumber the report, so a write without truncation would leave a tail
  // of x's.
  std::ofstream(dir_ / "OUT1:", std::ios::binary) << std::string(20000, 'x');
  ASSERT_TRUE(printShipReport("OUT1:", in, false, dev).ok());
  EXPECT_EQ(slurp(dir_ / "OUT1:"), buildShipReport(in, false));
}

TEST_F(PrintReportFiles, EmptyDestinationGoesToTheFirstPortAndMissingPortFails) {
  shipdata::ProgramState state = stateWithOneShip();
  ShipReportInput in = reportInputFrom(state, "A.OVL", {}, [] { return ReportTimestamp{}; });
  const std::string dev = (dir_ / "dev").string();

  platform::IoResult missing = printShipReport("", in, false, dev);
  EXPECT_FALSE(missing.ok());
  // The error names LPT1 although the destination passed in was empty.
  EXPECT_NE(missing.error.find("LPT1"), std::string::npos) << missing.error;

  // An empty lp0 is enough for the port to exist: LPT1 maps to lp0, one-based to zero-based.
  std::ofstream(dir_ / "dev" / "lp0").flush();
  ASSERT_TRUE(printShipReport("", in, false, dev).ok());
  EXPECT_EQ(slurp(dir_ / "dev" / "lp0"), buildShipReport(in, false));
}

}  // namespace
}  // namespace app

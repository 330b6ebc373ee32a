/*
 * Prints texts to ports, files, devices and pipes and checks both what arrives and how failures
 * are worded. The fixture passes its own "dev" folder as the device folder, so LPT1 to LPT3 lead
 * to lp0 to lp2 in there, and a test decides what lies behind a port: nothing, a plain file, a
 * link to a real device or a named pipe. Most tests use printText, whose error text is empty on
 * success; two drive a PrinterChannel directly to act between its open, write and close. In the
 * pipe tests that expect a print to get through, the reading end has to be open before the print
 * starts.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/cwd_guard.h"
#include "support/ship_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A scratch directory that is also the current directory while the test runs, so relative
// destination names land in it.
class PrinterTest : public ::testing::Test {
 protected:
  // The device folder starts empty, so a port is missing until a test puts something there.
  void SetUp() override { fs::create_directory(devices_); }

  // A file that cannot be opened also reads as "", so tests that care whether it exists ask
  // fs::exists.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces what the file held. The temporary stream is closed at the end of the statement, so
  // the bytes are in the file on return.
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string print(const std::string& destination, const std::string& text) {
    return printText(destination, text, devices_.string()).error;
  }

  // The order of these members matters: each one below is built from tmp_ or dir_, and cwd_, being
  // last, is destroyed first, before the folder it points to is removed.
  testsupport::TempDir tmp_;
  fs::path dir_{tmp_.path()};
  fs::path devices_{dir_ / "dev"};
  testsupport::CwdGuard cwd_{tmp_.path()};
};

// Port n leads to lp(n-1) in the device folder, and an empty name means LPT1; `shown` otherwise
// keeps the spelling given. Five characters ending in a colon turn appending off even when the
// name is no port: "LPT0:" is not appended to, while "LPT1::" with six characters is.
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

// The first print creates the file and the second adds to it; the relative name lands in the
// scratch folder because that is the current directory.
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

// The port is a plain file here, so the effect is visible: "abc" covers the first three of ten
// bytes and the other seven stay. Names that are no port behave differently, as the regular file
// test further down shows.
TEST_F(PrinterTest, ColonNameWritesAtTheStartWithoutTruncating) {
  put(devices_ / "lp1", "0123456789");
  ASSERT_EQ(print("lpt2:", "abc"), "");
  EXPECT_EQ(slurp(devices_ / "lp1"), "abc3456789");
}

// Both spellings reach lp0, and the "x" already there shows that neither print starts over.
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
    // The message names the destination as it was typed; only the empty name is reported as LPT1.
    EXPECT_NE(error.find(*name ? name : "LPT1"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_empty(devices_));
  // A missing port must not turn into an ordinary file of that name in the current directory
  // either.
  EXPECT_FALSE(fs::exists(dir_ / "LPT1"));
  EXPECT_FALSE(fs::exists(dir_ / "LPT1:"));
}

// Five characters with a colon at the end name a device, which has to exist already; compare
// SHIPINFO.OUT, which is created on demand.
TEST_F(PrinterTest, OtherColonNameIsNeverCreated) {
  std::string error = print("ABCD:", "text");
  EXPECT_NE(error.find("ABCD:"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir_ / "ABCD:"));
}

TEST_F(PrinterTest, UnopenableDestinationNamesItselfAndTheReason) {
  // A destination that exists but cannot be opened for writing.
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
  // The open succeeds, so the error can only come from a later step and still has to name the
  // port.
  std::string error = print("LPT1:", "text");
  EXPECT_NE(error.find("LPT1:"), std::string::npos) << error;
  EXPECT_NE(error.find("Disk full"), std::string::npos) << error;
}

// Syncing /dev/null fails with EINVAL on Linux, because the device has nothing to flush. That must
// not turn a finished print into an error, with or without the colon.
TEST_F(PrinterTest, CharacterDeviceNeedsNoFlushToSucceed) {
  fs::create_symlink("/dev/null", devices_ / "lp2");
  EXPECT_EQ(print("LPT3:", "text"), "");
  EXPECT_EQ(print("LPT3", "text"), "");
}

// The rule hangs on the length: "OLD1:" and "o.t2:" have five characters with a colon at the end
// and are replaced, while "OLD12:" with six and "LD1:" with four are appended to. "NEW1:" does not
// exist and is not created.
TEST_F(PrinterTest, DeviceNameThatIsARegularFileIsReplaced) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no such file
    const char* after;   // nullptr: not created
    bool ok;
  };
  const Case cases[] = {
      // Five characters ending in a colon: the report alone, no old tail.
      {"OLD1:", "0123456789ABCDEF", "abc", true},
      {"o.t2:", "0123456789ABCDEF", "abc", true},
      {"OLD1:", "", "abc", true},
      {"NEW1:", nullptr, nullptr, false},
      // Any other name is appended to.
      {"OLD1", "0123456789", "0123456789abc", true},
      {"OLD12:", "0123456789", "0123456789abc", true},
      {"LD1:", "0123456789", "0123456789abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    // "OLD1:" occurs twice in the table, so each case starts without the file the previous one
    // left.
    fs::remove(path);
    // An empty string still makes an empty file; only nullptr leaves the name missing.
    if (c.before) put(path, c.before);
    const std::string error = print(c.name, "abc");
    EXPECT_EQ(error.empty(), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
    if (c.after) {
      EXPECT_EQ(slurp(path), c.after);
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
}

TEST_F(PrinterTest, DeviceNameThatIsACharacterDeviceIsWrittenNotEmptied) {
  // Neither device can be truncated: an attempt would fail with "Invalid argument".
  fs::create_symlink("/dev/null", dir_ / "NULL:");
  fs::create_symlink("/dev/full", dir_ / "FULL:");
  EXPECT_EQ(print("NULL:", "text"), "");
  // The reason has to be the one from the write, which shows that the print got past opening the
  // device.
  const std::string error = print("FULL:", "text");
  EXPECT_NE(error.find("FULL:"), std::string::npos) << error;
  EXPECT_NE(error.find("Disk full"), std::string::npos) << error;
}

// Reads from a pipe opened without blocking until `want` bytes came or 20 s passed, pausing
// between reads so that the writer has to wait for room.
std::string drain(int fd, size_t want, std::chrono::microseconds pause) {
  std::string got;
  char buffer[4096];
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (got.size() < want && std::chrono::steady_clock::now() < giveUp) {
    // With no data waiting this returns -1, and 0 while no writer has the pipe open. Neither ends
    // the loop, so the reader may start before the writer; only the byte count or the time limit
    // does.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    std::this_thread::sleep_for(pause);
  }
  // Shorter than `want` after a timeout, which the callers notice by comparing with the whole
  // text.
  return got;
}

// A text several times larger than a pipe holds, so that writing it must wait for the reader.
std::string largeText() {
  std::string text;
  // A Linux pipe holds 64 KiB by default, so 300000 bytes fill it more than four times. The line
  // numbers make a lost or repeated stretch visible in the comparison.
  for (int line = 0; text.size() < 300000; ++line) {
    text += "Line " + std::to_string(line) + ": Power:  1200  Hull:  40 \r\n";
  }
  return text;
}

// Opening a pipe for writing normally blocks until a reader comes. Here the print has to give up
// at the open instead, for plain names, device names and ports alike.
TEST_F(PrinterTest, PipeWithoutReaderFailsAtOnceAndCreatesNothing) {
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.OUT").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ / "PIPE:").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((devices_ / "lp0").c_str(), 0600), 0);
  for (const char* name : {"PIPE.OUT", "PIPE:", "LPT1", "LPT1:"}) {
    SCOPED_TRACE(name);
    // The default wait limit: failing must not depend on it.
    const std::string error = printText(name, largeText(), devices_.string()).error;
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find("Nothing is reading from it"), std::string::npos) << error;
  }
  // Lists the scratch folder with its device folder inside, so a stray file in either would add a
  // name.
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(e.path().string());
  // Directory order is unspecified. Sorted by byte, "PIPE.OUT" comes before "PIPE:", and the
  // capitals come before "dev".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{(dir_ / "PIPE.OUT").string(), (dir_ / "PIPE:").string(),
                                      devices_.string(), (devices_ / "lp0").string()}));
}

TEST_F(PrinterTest, PipeWithAReaderGetsTheWholeText) {
  const std::string text = largeText();
  for (const char* name : {"PIPE.OUT", "PIPE:"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0600), 0);
    // Opened without blocking, the reading end is ready at once; a blocking open would wait here
    // for a writer that only starts below.
    const int reader = ::open((dir_ / name).c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string got;
    // The reader needs its own thread because printText waits in this one whenever the pipe is
    // full. `got` is only looked at after the join.
    std::thread thread([&] { got = drain(reader, text.size(), std::chrono::microseconds(200)); });
    const std::string error = printText(name, text, devices_.string()).error;
    thread.join();
    EXPECT_EQ(error, "");
    EXPECT_TRUE(got == text) << got.size() << " of " << text.size() << " bytes";
    char extra;
    // 0 means end of file with no writer left; an end still held open would give -1 instead.
    EXPECT_EQ(::read(reader, &extra, 1), 0);  // the job closed its end, nothing more came
    ::close(reader);
  }
}

TEST_F(PrinterTest, PipeThatStopsTakingTheTextFailsAfterTheWaitLimit) {
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.OUT").c_str(), 0600), 0);
  const int reader = ::open((dir_ / "PIPE.OUT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);  // open, never read
  const auto start = std::chrono::steady_clock::now();
  // The pipe fills up and nobody empties it, so the print can only end through the 100 ms limit
  // passed here.
  const std::string error =
      printText("PIPE.OUT", largeText(), devices_.string(), std::chrono::milliseconds(100)).error;
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_NE(error.find("PIPE.OUT"), std::string::npos) << error;
  EXPECT_NE(error.find("Not ready"), std::string::npos) << error;
  EXPECT_LT(waited, kPrintWaitLimit);  // the limit given, not the default
  ::close(reader);
}

TEST_F(PrinterTest, ReaderThatGoesAwayIsReportedAndDoesNotEndTheProgram) {
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.OUT").c_str(), 0600), 0);
  const int reader = ::open((dir_ / "PIPE.OUT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The channel is driven by hand because the reader has to vanish between open and write, which
  // printText gives no chance to do.
  PrinterChannel channel(devices_.string());
  ASSERT_TRUE(channel.open("PIPE.OUT").ok());
  ::close(reader);
  const IoResult written = channel.write("text");  // SIGPIPE's default would end the test
  EXPECT_NE(written.error.find("PIPE.OUT"), std::string::npos) << written.error;
  EXPECT_NE(written.error.find("Broken pipe"), std::string::npos) << written.error;
  // A SIGPIPE that was merely blocked would still be pending and strike once unblocked, so the
  // write must leave none behind.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  // Closing after a failed write is no second error.
  EXPECT_TRUE(channel.close().ok());
}

// Changed by the signal handler, hence the type that may safely be written there; volatile makes
// the test read the current value.
volatile sig_atomic_t gAlarms = 0;
void countAlarm(int) {
  gAlarms = gAlarms + 1;
}

// A signal that arrives while the job waits for room interrupts the wait; the job goes on.
TEST_F(PrinterTest, InterruptedWaitsAreRetried) {
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.OUT").c_str(), 0600), 0);
  const int reader = ::open((dir_ / "PIPE.OUT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The previous handler is kept in `old` and put back at the end, since signal actions belong to
  // the whole process.
  struct sigaction action {
  }, old{};
  action.sa_handler = countAlarm;  // no SA_RESTART: waits return EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
  gAlarms = 0;

  const std::string text = largeText();
  std::string got;
  // SIGALRM is sent to the process, and any thread that does not block it may receive it. Blocking
  // it in the reader steers the alarms to the thread that prints.
  std::thread thread([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the writer gets them
    // At most 4096 bytes per read with 1 ms between reads: 300000 bytes take at least 74 reads, so
    // the print lasts long enough for dozens of alarms.
    got = drain(reader, text.size(), std::chrono::milliseconds(1));
  });
  // The first pair is the interval and the second the first delay, both in seconds and
  // microseconds.
  const itimerval every2ms{{0, 2000}, {0, 2000}};
  setitimer(ITIMER_REAL, &every2ms, nullptr);
  const std::string error =
      printText("PIPE.OUT", text, devices_.string(), std::chrono::seconds(20)).error;
  const itimerval off{};
  // Stopped before the old handler returns: the default action of a late SIGALRM would end the
  // test program.
  setitimer(ITIMER_REAL, &off, nullptr);
  thread.join();
  sigaction(SIGALRM, &old, nullptr);
  ::close(reader);

  EXPECT_EQ(error, "");
  // Without a single alarm the test would pass and prove nothing about interrupted waits.
  EXPECT_GT(gAlarms, 0);
  EXPECT_TRUE(got == text) << got.size() << " of " << text.size() << " bytes";
}

// A channel that was never opened refuses a write with an error, whereas closing it counts as
// success.
TEST_F(PrinterTest, ChannelRefusesWritesWhenNotOpen) {
  PrinterChannel channel(devices_.string());
  EXPECT_FALSE(channel.write("x").ok());
  EXPECT_TRUE(channel.close().ok());
}

}  // namespace
}  // namespace platform

// The printer channel: a report goes to a parallel port device or is appended to a text file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "platform/io_result.h"

namespace platform {

// How long one print job may wait, in all, for a destination that takes its bytes slowly or
// not at all (a printer off line, a pipe nobody reads).
inline constexpr std::chrono::milliseconds kPrintWaitLimit{5000};

// Where a destination name leads and how it is opened.
struct PrintTarget {
  std::string shown;   // the name as messages show it ("LPT1" for the empty destination)
  std::string path;    // the device or file opened
  bool port = false;   // a parallel port (LPT1-LPT3): never created
  bool append = true;  // false for a device name (five characters ending in a colon)
};

// Resolves a destination name. The empty name is the first parallel port. LPT1-LPT3, with or
// without a trailing colon and in any case, are the devices <deviceDir>/lp0 to lp2; any other
// name is a file path relative to the current directory, used as given.
PrintTarget resolvePrintTarget(const std::string& destination,
                               const std::string& deviceDir = "/dev");

// One print job: open, write, close. Every failure names the destination and the reason. The
// job never blocks for longer than its wait limit.
class PrinterChannel {
 public:
  // deviceDir holds the port devices lp0-lp2; tests point it at a temporary directory.
  explicit PrinterChannel(std::string deviceDir = "/dev",
                          std::chrono::milliseconds waitLimit = kPrintWaitLimit)
      : deviceDir_(std::move(deviceDir)), waitLimit_(waitLimit) {}
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;
  ~PrinterChannel();

  // Opens the destination without waiting; it starts the job's wait limit. A file is opened
  // for appending and created when missing. A five-character name ending in a colon is never
  // created: a port or a character device is written from its start, a regular file is
  // emptied first. A port is never created. A pipe that nobody reads fails at once.
  IoResult open(const std::string& destination);
  // Writes all bytes or reports why not: waits while the destination is not ready, until the
  // job's wait limit has passed.
  IoResult write(std::string_view bytes);
  // Ends the job: flushes a file to disk and closes the destination. When that fails, a
  // file gets back the length it had before the job (one the job created is removed).
  IoResult close();
  // Ends a failed job the same way, without flushing: what it wrote into a file is taken off.
  // Reports, as words to add to the job's failure, when that could not be done.
  IoResult cancel();

  bool isOpen() const { return fd_ >= 0; }

 private:
  std::string deviceDir_;
  std::chrono::milliseconds waitLimit_;
  std::chrono::steady_clock::time_point deadline_{};
  PrintTarget target_;
  int fd_ = -1;
  bool regular_ = false;  // an ordinary file, whose bytes a failed job takes off again
  bool created_ = false;  // the job brought it into being
  off_t startSize_ = 0;

  // Takes the job's bytes off a file again; "" or why they could not be ("; ...").
  std::string undo();
};

// Opens the destination, writes the text and closes it; the first failure is returned.
IoResult printText(const std::string& destination, std::string_view text,
                   const std::string& deviceDir = "/dev",
                   std::chrono::milliseconds waitLimit = kPrintWaitLimit);

}  // namespace platform

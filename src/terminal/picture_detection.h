// Which picture the terminal can show, asked of the terminal itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "terminal/picture_view.h"

namespace terminal {

// A terminal that takes a query and answers on its input.
class QueryChannel {
 public:
  virtual ~QueryChannel() = default;
  virtual bool write(std::string_view bytes) = 0;
  // Waits at most timeoutMs for input and appends what arrived; false when nothing came.
  virtual bool read(std::string& into, int timeoutMs) = 0;
  // Input that answers no query (keys typed meanwhile), given back in order.
  virtual void unread(std::string_view bytes) = 0;
};

struct TerminalAnswers {
  bool answered = false;  // the device attributes came back
  bool sixel = false;
  bool kitty = false;
};

// Asked together: the kitty graphics query, then the primary device attributes that every
// terminal answers, so the answer to the latter ends the wait.
inline constexpr std::string_view kPictureQueries =
    "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c";
inline constexpr int kQueryTimeoutMs = 100;

// Sends the queries and reads the answers for at most timeoutMs in total; every other byte
// that arrives is given back through unread().
TerminalAnswers askTerminal(QueryChannel& channel, int timeoutMs = kQueryTimeoutMs);

// The picture to show from the answers, with the environment as a fallback when the terminal
// did not answer. Inside tmux or screen only what the multiplexer itself answers counts.
using EnvironmentLookup = std::function<const char*(const char* name)>;
PictureMode choosePictureMode(const TerminalAnswers& answers, const EnvironmentLookup& env);

// A query channel on file descriptors (a terminal, or a pty in a test).
class FdQueryChannel : public QueryChannel {
 public:
  FdQueryChannel(int inFd, int outFd, std::function<void(std::string_view)> giveBack)
      : in_(inFd), out_(outFd), giveBack_(std::move(giveBack)) {}
  bool write(std::string_view bytes) override;
  bool read(std::string& into, int timeoutMs) override;
  void unread(std::string_view bytes) override {
    if (giveBack_) giveBack_(bytes);
  }

 private:
  int in_, out_;
  std::function<void(std::string_view)> giveBack_;
};

}  // namespace terminal

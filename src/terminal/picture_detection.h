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
  int areaWidth = 0, areaHeight = 0;          // the text area in pixels (CSI 14 t)
  int cellWidth = 0, cellHeight = 0;          // one cell in pixels (CSI 16 t)
  int graphicsWidth = 0, graphicsHeight = 0;  // the largest sixel (XTSMGRAPHICS)
};

// Inside tmux or GNU screen, which take some queries for other things (a kitty query becomes
// the pane's or the window's title).
using EnvironmentLookup = std::function<const char*(const char* name)>;
bool insideMultiplexer(const EnvironmentLookup& env);

// Asked together, the device attributes that every terminal answers last, so that its answer
// ends the wait: the kitty graphics query, the text area and cell sizes in pixels, the sixel
// limit. Inside a multiplexer only the device attributes.
inline constexpr std::string_view kPictureQueries =
    "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[14t\033[16t\033[?2;1S\033[c";
inline constexpr std::string_view kMultiplexerQueries = "\033[c";
// Long enough for a slow link; a terminal that answers ends the wait at once.
inline constexpr int kQueryTimeoutMs = 500;

// Sends the queries and reads the answers for at most timeoutMs in total; every other byte
// that arrives is given back through unread().
TerminalAnswers askTerminal(QueryChannel& channel, std::string_view queries = kPictureQueries,
                            int timeoutMs = kQueryTimeoutMs);

// The picture to show from the answers, with the environment as a fallback when the terminal
// did not answer. Inside tmux or screen only what the multiplexer itself answers counts.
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

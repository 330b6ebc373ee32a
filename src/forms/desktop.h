// The desktop: every attached form in z-order, the active window, menus, modal boxes, and the
// Surface a front end drives.
//
// Keys go to, in order: an open modal box; an open menu; F6 (next window); Alt+letter and F10
// for the active form's menu bar; then the active form. A click on another window brings it to
// the front (and then acts on it); while a modal box is open, clicks elsewhere are ignored.
// Rendering: desktop background, shown forms bottom to top (the active one with the active title
// colours 16/17), the open menu, then modal boxes. The menus themselves are a MenuTracker.
//
// The bottom row of the screen, below every window, is a line of key help in the desktop's
// colours: a status message for a few seconds after it is shown, else the hint of the active
// form's focused control, else the form's own, else the keys of its buttons; at its right end
// what the application's indicator says (the hint then drops the key groups that no longer
// fit). F1 shows a one-screen key summary (when one is set) until any key or click.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/host.h"
#include "forms/menu_tracker.h"
#include "forms/scheme.h"

namespace forms {

class DesktopPrompter;

class Desktop : public Surface {
 public:
  Desktop();
  ~Desktop() override;

  // Surface
  void key(const KeyEvent& event) override;
  void mouse(const MouseEvent& event) override;
  void paste(std::string_view bytes) override;
  const Screen& render() override;
  bool cursor(int& row, int& col) const override;
  MousePointer pointer() const override { return pointer_; }
  bool quitRequested() const override { return quit_; }
  std::optional<std::chrono::steady_clock::time_point> nextChange() const override;

  void requestQuit() { quit_ = true; }
  void setPointer(MousePointer pointer) { pointer_ = pointer; }

  FrontEnd* frontEnd() const { return frontEnd_; }
  void setFrontEnd(FrontEnd* frontEnd) { frontEnd_ = frontEnd; }
  // The prompter message and input boxes go through: a test's script, or by default the
  // desktop's own boxes (which need a front end to run their modal loop).
  Prompter& prompter();
  void setPrompter(Prompter* prompter) { prompter_ = prompter; }
  // Repaints through the front end, if there is one.
  void refresh();

  ColorScheme& scheme() { return scheme_; }
  const ColorScheme& scheme() const { return scheme_; }
  void setSchemeColor(int entry, uint8_t color) { scheme_.set(entry, color); }
  uint8_t schemeColor(int entry) const { return scheme_.get(entry); }

  // Windows. The active window is the top-most shown form (or the top modal box).
  Form* activeForm() const;
  std::vector<Form*> shownForms() const;  // bottom to top
  void bringToFront(Form& form);
  void nextWindow();
  // Around a picture: nothing but the desktop background is drawn until showAll().
  void hideAll() { allHidden_ = true; }
  void showAll() { allHidden_ = false; }
  bool allHidden() const { return allHidden_; }

  // The help line. The clock is steady time; tests drive their own.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kHintRow = kScreenRows - 1;
  static constexpr std::chrono::seconds kStatusTime{4};
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // Shows what was just done in place of the key help until `duration` has passed.
  void showStatus(std::string text, std::chrono::milliseconds duration = kStatusTime);
  // The text the help line shows now.
  std::string hintLine() const;
  // What the application shows at the right end of the help line, asked at every paint: UTF-8
  // text, "" for nothing. More than half the line is cut at its start, so its end stays.
  using HintIndicator = std::function<std::string()>;
  void setHintIndicator(HintIndicator indicator) { hintIndicator_ = std::move(indicator); }
  std::string hintIndicator() const { return hintIndicator_ ? hintIndicator_() : std::string(); }
  // Whether the application holds work it has not saved: its indicator says something only
  // then. A front end that cannot show the question before quitting goes by it.
  bool unsavedWork() const { return !hintIndicator().empty(); }
  // The lines F1 shows; without any, F1 does nothing.
  void setKeySummary(std::vector<std::string> lines) { keySummary_ = std::move(lines); }
  bool keySummaryShown() const { return keySummaryShown_; }

  // Menus of the active form.
  bool menuOpen() const { return menus_.isOpen(); }
  // Opens the top-level menu at index (-1: highlight the bar only).
  void openMenu(Form& form, int index, bool dropDown = true);
  void closeMenu();
  // The highlighted item of the innermost open menu, or nullptr.
  MenuItem* highlightedMenuItem() const;

  // Modal boxes (message and input boxes) stacked above all forms.
  void pushModal(Form& box);
  void popModal(Form& box);
  bool modalOpen() const { return !modal_.empty(); }
  Form* topModal() const { return modal_.empty() ? nullptr : modal_.back(); }

  // Called by forms.
  void attach(Form& form);
  void detach(Form& form);
  void shown(Form& form);
  void hidden(Form& form);
  // Destroys a discarded form now, or after the outermost event being handled.
  void retire(std::unique_ptr<Form> form);
  // Brackets one event: retired forms are destroyed when the outermost one ends.
  void beginEvent() { ++eventDepth_; }
  void endEvent();
  int eventDepth() const { return eventDepth_; }

 private:
  Screen screen_;
  ColorScheme scheme_;
  std::vector<Form*> forms_;  // attached, bottom to top
  std::vector<Form*> modal_;
  std::vector<std::unique_ptr<Form>> retired_;
  int eventDepth_ = 0;
  bool allHidden_ = false;
  bool quit_ = false;
  MousePointer pointer_ = MousePointer::Default;
  FrontEnd* frontEnd_ = nullptr;
  Prompter* prompter_ = nullptr;
  std::unique_ptr<DesktopPrompter> ownPrompter_;
  MenuTracker menus_;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::string status_;
  std::chrono::steady_clock::time_point statusUntil_{};
  std::vector<std::string> keySummary_;
  bool keySummaryShown_ = false;
  HintIndicator hintIndicator_;
  // Where the last mouse press went: its release goes to the same form and control, or nowhere.
  struct Press {
    Form* form = nullptr;
    int row = 0, col = 0;
  };
  Press press_;
  void release(const MouseEvent& event);
  void paintHintLine();
  void paintKeySummary();
};

// Brackets one event on a desktop (null-safe).
class EventScope {
 public:
  explicit EventScope(Desktop* desktop) : desktop_(desktop) {
    if (desktop_) desktop_->beginEvent();
  }
  ~EventScope() {
    if (desktop_) desktop_->endEvent();
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  Desktop* desktop_;
};

}  // namespace forms

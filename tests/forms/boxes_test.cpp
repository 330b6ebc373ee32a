/*
 * Checks the forms' message and input boxes at three levels: the scripted prompter that stands in
 * for them, the layout of a message box rendered straight onto a Desktop, and real boxes driven by
 * queued keys and clicks. The layout tests push a MessageBoxForm themselves and read back its
 * labels and screen cells. The driven tests go through desktop.prompter(), whose call returns only
 * once the box is answered, so input is queued beforehand or from the onFrame callback. Tables of
 * cases feed the layout and key tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "forms/snapshot.h"
#include "support/scripted_prompter.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;
using testsupport::ScriptedPrompter;

namespace {

// The editor's exit question: Yes/No with the information icon, No the default.
constexpr BoxStyle kExitQuestion{BoxButtons::YesNo, BoxIcon::Information, DefaultButton::Second};

// Message and input answers wait in separate queues, and an empty queue falls back to the style's
// default button or to the proposed text. A queued nullopt stands for a cancelled input box and
// comes back as an empty string. Calls of both kinds share one record in call order: four message
// boxes at 0 to 3, then three input boxes at 4 to 6.
TEST(ScriptedPrompter, RecordsBoxesAndAnswersFromQueuesOrDefaults) {
  ScriptedPrompter p;
  p.queueAnswer(Answer::Yes);
  EXPECT_EQ(p.messageBox("      Are you sure?      ", "  Exit Varkel Editor...  ", kExitQuestion),
            Answer::Yes);
  EXPECT_EQ(p.messageBox("Sure?", "T", kExitQuestion),
            Answer::No);  // queue empty: No is the default
  EXPECT_EQ(p.messageBox("Sure?", "T", kYesNoBox), Answer::Yes);
  EXPECT_EQ(p.messageBox("Done", "T", kOkBox), Answer::Ok);
  p.queueInput(std::nullopt);
  p.queueInput("REPORT.TXT");
  EXPECT_EQ(p.inputBox("File name:", "Print to File", "SHIPINFO.OUT"), "");
  EXPECT_EQ(p.inputBox("File name:", "Print to File", "SHIPINFO.OUT"), "REPORT.TXT");
  EXPECT_EQ(p.inputBox("File name:", "Print to File", "SHIPINFO.OUT"), "SHIPINFO.OUT");
  EXPECT_TRUE(p.allAnswersUsed());
  ASSERT_EQ(p.shown().size(), 7u);
  EXPECT_EQ(p.shown()[0].text, "      Are you sure?      ");
  EXPECT_EQ(p.shown()[0].title, "  Exit Varkel Editor...  ");
  EXPECT_EQ(p.shown()[0].style, kExitQuestion);
  EXPECT_EQ(p.shown()[4].kind, ScriptedPrompter::Shown::Kind::Input);
  EXPECT_EQ(p.shown()[4].proposed, "SHIPINFO.OUT");
  EXPECT_EQ(p.shown()[5].entered, "REPORT.TXT");
}

// A carriage return followed by a line feed is one break, while two carriage returns in a row
// leave an empty line between them. Empty text still gives one line, not none.
TEST(SplitLines, BreaksAtCarriageReturns) {
  std::vector<std::string> want = {"a", "", "b", "c"};
  EXPECT_EQ(splitLines("a\r\rb\r\nc"), want);
  EXPECT_EQ(splitLines(""), std::vector<std::string>{""});
}

// Message box text on the screen: lines wider than the widest box wrap, the rest as before.
struct LayoutCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters and digits.
  const char* name;
  std::string text;
  const char* title;
  BoxStyle style;
  std::vector<std::string> lines;  // the text rows shown
  int width;                       // the box's, borders included
  bool cut;                        // the text has more rows than the screen holds
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

// Wrapping trades blanks for row breaks, so texts are compared without either: what remains must
// be equal if no visible character was lost or doubled.
std::string withoutBlanks(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\r') kept += c;
  return kept;
}

// For text that is all blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
// string is erased as intended.
std::string rightTrimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The last line ends in a carriage return too, so text appended to the result starts on a row of
// its own.
std::string numberedLines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "Line " + std::to_string(i) + "\r";
  return text;
}

const std::string kReason =
    "The rollback journal of GAME.OVL cannot be made in /home/player/games/varkel: Permission "
    "denied.";
const std::string kPath =
    "/home/player/games/varkel/saves/campaign-two/second-attempt/fleet/SHIPDATA.OVL";

class MessageBoxLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MessageBoxLayout, ShowsTheTextWithinTheScreenAboveTheButtons) {
  const LayoutCase& c = GetParam();
  Desktop desktop;
  MessageBoxForm box(c.text, c.title, c.style);
  desktop.pushModal(box);
  const Screen& screen = desktop.render();

  const int n = static_cast<int>(c.lines.size());
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(box.get<Label>("Line" + std::to_string(i)).caption(), c.lines[i]) << "line " << i;
  // Labels are numbered from 0, so the absence of the next one proves that no further text row was
  // made.
  EXPECT_EQ(box.find("Line" + std::to_string(n)), nullptr);
  EXPECT_EQ(box.width(), c.width);

  // The whole box, its bottom border too, stands above the help line.
  ASSERT_GE(box.top(), 0);
  ASSERT_LE(box.top() + box.height(), Desktop::kHintRow);
  ASSERT_GE(box.left(), 0);
  ASSERT_LE(box.left() + box.width(), kScreenCols);
  const int bottom = box.top() + box.height() - 1;
  // The bottom left corner must really be drawn: the bounds above would also hold for a box whose
  // border was painted over.
  EXPECT_EQ(snapshot(screen, bottom, bottom, box.left(), box.left()), "└\n");

  // Text starts after the border and two blanks; the icon takes another four columns.
  const int textCol = box.left() + 3 + (c.style.icon == BoxIcon::Information ? 4 : 0);
  // Stops short of the right border but takes in the padding before it, so text that runs too far
  // shows up in the comparison.
  const int textEnd = box.left() + box.width() - 1;
  std::string shown;
  for (int i = 0; i < n; ++i) {
    const std::string row =
        screen.rowText(box.top() + 2 + i)
            .substr(static_cast<size_t>(textCol), static_cast<size_t>(textEnd - textCol));
    // Both sides are trimmed because the screen row is padded to the box's width and a caption may
    // end in blanks of its own.
    EXPECT_EQ(rightTrimmed(row), rightTrimmed(c.lines[i])) << "row " << i;
    shown += row;
  }
  // A cut text has lost characters on purpose, so only whole texts can be compared with their
  // source.
  if (!c.cut) {
    EXPECT_EQ(withoutBlanks(shown), withoutBlanks(c.text));
  }

  const char* caption = c.style.buttons == BoxButtons::YesNo ? "No" : "OK";
  int buttonRow = -1;
  // The search begins below the last text row, so the caption's letters within the message cannot
  // be taken for the button.
  for (int r = box.top() + 2 + n; r < Desktop::kHintRow && buttonRow < 0; ++r)
    if (screen.rowText(r).find(caption) != std::string::npos) buttonRow = r;
  EXPECT_GE(buttonRow, 0) << caption << " is not on the screen below the text";
  desktop.popModal(box);
}

// A box is its longest row plus 6 columns, plus 4 more with an icon. On 80 columns that leaves 74
// for text, or 70 beside an icon. The 50-column row of the first case gives 56; the centred
// question's 25 give 25 + 6 + 4 = 35. In the widest case 74 columns fit and 75 wrap. The path has
// no blank to break at, so it is split after 74 characters, leaving ".OVL". The last case needs 19
// rows but shows 17, and the last one shown gets "..." for 53 + 6 = 59.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxLayout,
    ::testing::Values(
        LayoutCase{"LongReasonWrapsAtBlanks",
                   "Cannot save SHIP.OVL.\r" + kReason,
                   "Save Error",
                   kOkBox,
                   {"Cannot save SHIP.OVL.", "The rollback journal of GAME.OVL cannot be made in",
                    "/home/player/games/varkel: Permission denied."},
                   56,
                   false},
        LayoutCase{"IconLeavesLessRoomAndBlanksAtTheBreakGo",
                   "  Ship 12 of SHIP.OVL holds a rack that GAME.OVL does not know of:  rack 7, "
                   "launcher.",
                   "Import",
                   {BoxButtons::Ok, BoxIcon::Information},
                   {"  Ship 12 of SHIP.OVL holds a rack that GAME.OVL does not know of:",
                    "rack 7, launcher."},
                   76,
                   false},
        LayoutCase{"CentredQuestionIsUnchanged",
                   "      Are you sure?      ",
                   "  Exit Varkel Editor...  ",
                   kExitQuestion,
                   {"      Are you sure?      "},
                   35,
                   false},
        LayoutCase{
            "WidestLineIsKeptTheNextOneWraps",
            "  Every line of this message fits the box, which grows to the screen edge.\r"
            "Its second line is one cell wider than the box can show, and so is wrapped.",
            "Note",
            kOkBox,
            {"  Every line of this message fits the box, which grows to the screen edge.",
             "Its second line is one cell wider than the box can show, and so is", "wrapped."},
            80,
            false},
        LayoutCase{
            "OverlongWordIsBrokenHard",
            "Not found: " + kPath,
            "Open Error",
            kOkBox,
            {"Not found:",
             "/home/player/games/varkel/saves/campaign-two/second-attempt/fleet/SHIPDATA", ".OVL"},
            80,
            false},
        LayoutCase{"TooManyLinesAreCutAndTheButtonsStay",
                   numberedLines(1, 16) + kReason + "\rLast",
                   "Save Error",
                   kYesNoBox,
                   {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Line 6", "Line 7", "Line 8",
                    "Line 9", "Line 10", "Line 11", "Line 12", "Line 13", "Line 14", "Line 15",
                    "Line 16", "The rollback journal of GAME.OVL cannot be made in..."},
                   59,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// The real boxes, driven by keys and clicks through a front end's modal loop.
struct BoxFixture : ::testing::Test {
  // Declared before the front end and the form, which both refer to it: members are built in this
  // order and destroyed in reverse.
  Desktop desktop;
  ScriptedFrontEnd frontEnd{desktop};
  Form main{"Main", 2, 9, 21, 64, "Main"};
  void SetUp() override {
    main.attach(desktop);
    main.show();
  }
  // Runs the box to its end, so whatever answers it has to be queued before the call.
  Answer ask(BoxStyle style) {
    return desktop.prompter().messageBox("Line one\rLine two", "Title", style);
  }
};

struct AnswerCase {
  const char* name;
  BoxStyle style;
  std::vector<KeyEvent> keys;
  Answer answer;
};

// Takes the parameter through WithParamInterface because BoxFixture already brings in the Test
// base.
class MessageBoxKeys : public BoxFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxKeys, AnswerByKey) {
  for (const KeyEvent& k : GetParam().keys) frontEnd.queue(k);
  EXPECT_EQ(ask(GetParam().style), GetParam().answer);
  // The answering key is the last in each case, so a box that closed on an earlier key would leave
  // some pending.
  EXPECT_EQ(frontEnd.pending(), 0u);
  EXPECT_FALSE(desktop.modalOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxKeys,
    ::testing::Values(
        AnswerCase{
            "EnterTakesNoWhenSecondIsDefault", kExitQuestion, {keyOf(key::kEnter)}, Answer::No},
        AnswerCase{"EnterTakesYesWithoutPlus256", kYesNoBox, {keyOf(key::kEnter)}, Answer::Yes},
        AnswerCase{"YAnswersYes", kExitQuestion, {charKey('y')}, Answer::Yes},
        AnswerCase{"NAnswersNo", kYesNoBox, {charKey('N')}, Answer::No},
        AnswerCase{"EscAnswersNo", kYesNoBox, {keyOf(key::kEscape)}, Answer::No},
        AnswerCase{"TabThenEnterTakesTheOtherButton",
                   kExitQuestion,
                   {keyOf(key::kTab), keyOf(key::kEnter)},
                   Answer::Yes},
        AnswerCase{"OAnswersOk", kOkBox, {charKey('o')}, Answer::Ok},
        AnswerCase{"EscAnswersOk",
                   {BoxButtons::Ok, BoxIcon::Information},
                   {keyOf(key::kEscape)},
                   Answer::Ok},
        AnswerCase{"OtherKeysAreIgnored",
                   kExitQuestion,
                   {charKey('y' + 1), charKey('x'), charKey('y')},
                   Answer::Yes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxFixture, MessageBoxIsDrawnCentredAboveTheFormsAndAnsweredByClick) {
  std::string seen;
  int yesCol = -1, buttonRow = -1;
  frontEnd.queue(KeyEvent{});  // a key that does nothing, so a frame is drawn before the click
  frontEnd.onFrame = [&](const Screen& screen) {
    // The callback runs for each frame, but the picture is taken and the click queued only for the
    // first.
    if (!seen.empty()) return;
    seen = snapshot(screen, 8, 16, 20, 59);
    for (int r = 0; r < kScreenRows && yesCol < 0; ++r) {
      // A row's text has one byte per cell, so the offset found is also the screen column to
      // click.
      size_t at = screen.rowText(r).find("Yes");
      if (at != std::string::npos) {
        yesCol = static_cast<int>(at);
        buttonRow = r;
      }
    }
    frontEnd.queue(MouseEvent{MouseEvent::Kind::Press, buttonRow, yesCol});
    frontEnd.queue(MouseEvent{MouseEvent::Kind::Release, buttonRow, yesCol});
  };
  EXPECT_EQ(ask(kExitQuestion), Answer::Yes);
  // The double frame marks the default button, here No, though the click goes to Yes. The buttons
  // set the width: two of 10 columns, three gaps of 2 and two borders make 28, more than the 18
  // that the text and icon need.
  const char* want =
      "                 Title                  \n"
      "      │                          │      \n"
      "      │   i  Line one            │      \n"
      "      │      Line two            │      \n"
      "      │                          │      \n"
      "      │  ┌────────┐  ╔════════╗  │      \n"
      "      │  │  Yes   │  ║   No   ║  │      \n"
      "      │  └────────┘  ╚════════╝  │      \n"
      "      └──────────────────────────┘      \n";
  EXPECT_EQ(seen, want);
}

TEST_F(BoxFixture, KeysGoToTheBoxNotTheFormBehindIt) {
  TextBox& box = main.add<TextBox>("tb", {1, 25, 3, 8});
  // With the focus here, any character that slipped past the box would end up in this text.
  box.setFocus();
  CommandButton& ask = main.add<CommandButton>("cbAsk", {5, 25, 3, 10}, "&Ask");
  std::optional<Answer> answer;
  ask.onClick = [&] { answer = desktop.prompter().messageBox("Sure?", "Q", kExitQuestion); };
  // None of these three letters answers the box, so they must vanish there before the y closes it.
  frontEnd.queueText("abc");
  frontEnd.queue(charKey('y'));
  ask.click();
  EXPECT_EQ(answer, Answer::Yes);  // returned to the handler that asked
  EXPECT_EQ(box.text(), "");
}

TEST_F(BoxFixture, InputBoxProposesSelectedTextAndReturnsWhatWasEntered) {
  frontEnd.queueText("LPT.TXT");  // replaces the selected proposal
  frontEnd.queueKey(key::kEnter);
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "SHIPINFO.OUT"), "LPT.TXT");

  // End drops the selection, so the X is added after the proposed A instead of replacing it.
  frontEnd.queueKey(key::kEnd);
  frontEnd.queueText("X");
  frontEnd.queueKey(key::kEnter);
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "A"), "AX");

  // Escape throws away what was typed and does not fall back to the proposal; Alt+C below gives
  // the same empty string.
  frontEnd.queueText("typed");
  frontEnd.queueKey(key::kEscape);
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "SHIPINFO.OUT"), "");

  frontEnd.queue(alt('C'));
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "SHIPINFO.OUT"), "");
}

// With nothing to supply input the prompter answers at once instead of waiting: the default
// button, or the proposed text. After setPrompter the same desktop.prompter() call reaches the
// scripted one, as its single recorded box shows.
TEST(DesktopPrompter, WithoutAFrontEndTheDefaultIsAnswered) {
  Desktop desktop;
  EXPECT_EQ(desktop.prompter().messageBox("Sure?", "Q", kExitQuestion), Answer::No);
  EXPECT_EQ(desktop.prompter().inputBox("Name", "Q", "X.OUT"), "X.OUT");
  ScriptedPrompter scripted;
  desktop.setPrompter(&scripted);
  desktop.prompter().messageBox("Hi", "T", kOkBox);
  EXPECT_EQ(scripted.shown().size(), 1u);
}

}  // namespace

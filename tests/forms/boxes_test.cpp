/*
 * Puts message boxes and input boxes through two prompters: a scripted one that records each box
 * and answers from queues, and the desktop's own. With the desktop's own, a test queues keys or
 * clicks on the scripted front end and then asks. The call stays in the modal loop, which feeds
 * the queued events to the box until one closes it, and the answer is the return value. Events
 * must therefore be queued before the question, or from the frame callback while the box is open.
 * What Enter answers depends on the style's default button, so styles matter as much as keys.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// Message answers and input texts are queued separately, and a box that finds its queue empty
// falls back: a message box to its default button, an input box to the proposed text.
TEST(ScriptedPrompter, RecordsBoxesAndAnswersFromQueuesOrDefaults) {
  ScriptedPrompter p;
  p.queueAnswer(Answer::Yes);
  EXPECT_EQ(p.messageBox("      Are you sure?      ", "  Exit Varkel Editor...  ", kExitQuestion),
            Answer::Yes);
  EXPECT_EQ(p.messageBox("Sure?", "T", kExitQuestion),
            Answer::No);  // queue empty: No is the default
  EXPECT_EQ(p.messageBox("Sure?", "T", kYesNoBox), Answer::Yes);
  EXPECT_EQ(p.messageBox("Done", "T", kOkBox), Answer::Ok);
  // A queued nullopt is a cancelled box and returns "", unlike an empty queue, which returns the
  // proposal as the third call shows.
  p.queueInput(std::nullopt);
  p.queueInput("REPORT.TXT");
  EXPECT_EQ(p.inputBox("File name:", "Print to File", "SHIPINFO.OUT"), "");
  EXPECT_EQ(p.inputBox("File name:", "Print to File", "SHIPINFO.OUT"), "REPORT.TXT");
  EXPECT_EQ(p.inputBox("File name:", "Print to File", "SHIPINFO.OUT"), "SHIPINFO.OUT");
  EXPECT_TRUE(p.allAnswersUsed());
  // Four message boxes and three input boxes share one record in call order, so index 4 is the
  // first input box. ASSERT stops here on a short record, before the indexing below.
  ASSERT_EQ(p.shown().size(), 7u);
  EXPECT_EQ(p.shown()[0].text, "      Are you sure?      ");
  EXPECT_EQ(p.shown()[0].title, "  Exit Varkel Editor...  ");
  EXPECT_EQ(p.shown()[0].style, kExitQuestion);
  EXPECT_EQ(p.shown()[4].kind, ScriptedPrompter::Shown::Kind::Input);
  EXPECT_EQ(p.shown()[4].proposed, "SHIPINFO.OUT");
  EXPECT_EQ(p.shown()[5].entered, "REPORT.TXT");
}

// A carriage return with a line feed counts as one break, two carriage returns leave an empty line
// between them, and empty text is still one line.
TEST(SplitLines, BreaksAtCarriageReturns) {
  std::vector<std::string> want = {"a", "", "b", "c"};
  EXPECT_EQ(splitLines("a\r\rb\r\nc"), want);
  EXPECT_EQ(splitLines(""), std::vector<std::string>{""});
}

// The real boxes, driven by keys and clicks through a front end's modal loop.
struct BoxFixture : ::testing::Test {
  // The desktop is declared first because the front end takes it in its constructor, and members
  // are built in this order.
  Desktop desktop;
  ScriptedFrontEnd frontEnd{desktop};
  Form main{"Main", 2, 9, 21, 64, "Main"};
  void SetUp() override {
    main.attach(desktop);
    main.show();
  }
  // Returns only when an event closes the box, so queue the events first. The \r splits the text
  // into two lines.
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

// BoxFixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MessageBoxKeys : public BoxFixture, public ::testing::WithParamInterface<AnswerCase> {};

// An empty queue at the end shows that the box did not close before the last key of the case.
TEST_P(MessageBoxKeys, AnswerByKey) {
  for (const KeyEvent& k : GetParam().keys) frontEnd.queue(k);
  EXPECT_EQ(ask(GetParam().style), GetParam().answer);
  EXPECT_EQ(frontEnd.pending(), 0u);
  EXPECT_FALSE(desktop.modalOpen());
}

// Letters answer without Alt and in either case. With No the default, one Tab wraps round to Yes.
// In the last case 'y' + 1 is 'z', which like 'x' leaves the box open.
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

// The snapshot covers rows 8 to 16 and columns 20 to 59, so the 28-column box must have six blank
// columns on each side.
TEST_F(BoxFixture, MessageBoxIsDrawnCentredAboveTheFormsAndAnsweredByClick) {
  std::string seen;
  int yesCol = -1, buttonRow = -1;
  frontEnd.queue(KeyEvent{});  // a key that does nothing, so a frame is drawn before the click
  frontEnd.onFrame = [&](const Screen& screen) {
    // Later frames are skipped, so the click is queued just once.
    if (!seen.empty()) return;
    seen = snapshot(screen, 8, 16, 20, 59);
    // The button is looked up in the drawn frame, so the click follows the layout; the offset in
    // the row text is used as the screen column.
    for (int r = 0; r < kScreenRows && yesCol < 0; ++r) {
      size_t at = screen.rowText(r).find("Yes");
      if (at != std::string::npos) {
        yesCol = static_cast<int>(at);
        buttonRow = r;
      }
    }
    // Both events are needed: a button acts on the release.
    frontEnd.queue(MouseEvent{MouseEvent::Kind::Press, buttonRow, yesCol});
    frontEnd.queue(MouseEvent{MouseEvent::Kind::Release, buttonRow, yesCol});
  };
  EXPECT_EQ(ask(kExitQuestion), Answer::Yes);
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

// The text box has the focus when the question comes up, so keys leaking past the modal box would
// show in its text.
TEST_F(BoxFixture, KeysGoToTheBoxNotTheFormBehindIt) {
  TextBox& box = main.add<TextBox>("tb", {1, 25, 3, 8});
  box.setFocus();
  CommandButton& ask = main.add<CommandButton>("cbAsk", {5, 25, 3, 10}, "&Ask");
  std::optional<Answer> answer;
  ask.onClick = [&] { answer = desktop.prompter().messageBox("Sure?", "Q", kExitQuestion); };
  // None of these letters belongs to Yes or No, so the box stays open until the y.
  frontEnd.queueText("abc");
  frontEnd.queue(charKey('y'));
  ask.click();
  EXPECT_EQ(answer, Answer::Yes);  // returned to the handler that asked
  EXPECT_EQ(box.text(), "");
}

// Each round queues its keys and then asks. End drops the selection, so X is appended to A; Escape
// and Cancel's access key both return "", whatever was typed or proposed.
TEST_F(BoxFixture, InputBoxProposesSelectedTextAndReturnsWhatWasEntered) {
  frontEnd.queueText("LPT.TXT");  // replaces the selected proposal
  frontEnd.queueKey(key::kEnter);
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "SHIPINFO.OUT"), "LPT.TXT");

  frontEnd.queueKey(key::kEnd);
  frontEnd.queueText("X");
  frontEnd.queueKey(key::kEnter);
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "A"), "AX");

  frontEnd.queueText("typed");
  frontEnd.queueKey(key::kEscape);
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "SHIPINFO.OUT"), "");

  frontEnd.queue(alt('C'));
  EXPECT_EQ(desktop.prompter().inputBox("File name:", "Print", "SHIPINFO.OUT"), "");
}

// With no front end there is no loop to wait in, so the call returns at once with the second
// button or the proposed text. The scripted prompter records one box, as the earlier two were
// asked before it was set.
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

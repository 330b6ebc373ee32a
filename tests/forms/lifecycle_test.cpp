#include <gtest/gtest.h>

#include <memory>

#include "forms/controls.h"
#include "forms/desktop.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

int liveDialogs = 0;

// A dialog whose Cancel unloads it from inside its own Click handler.
class Dialog : public Form {
 public:
  Dialog() : Form("Dialog", 5, 10, 12, 40, "Dialog") {
    ++liveDialogs;
    name = &add<TextBox>("tbName", {0, 1, 3, 20});
    ok = &add<CommandButton>("cbOK", {4, 1, 3, 10}, "&OK");
    cancel = &add<CommandButton>("cbCancel", {4, 12, 3, 10}, "&Cancel");
    ok->setDefault(true);
    cancel->setCancel(true);
    cancel->onClick = [this] {
      name->setText("");
      hide();
      unload();
      // Still inside the handler: the form must be alive until the event ends.
      afterUnload = liveDialogs;
      name->setText("touched after unload");
    };
  }
  ~Dialog() override { --liveDialogs; }
  void onLoad() override {
    ++loads;
    name->setText("loaded");
  }
  TextBox* name;
  CommandButton* ok;
  CommandButton* cancel;
  int loads = 0;
  int afterUnload = -1;
};

TEST(Lifecycle, ReachingAControlLoadsTheFormAndUnloadInsideAHandlerIsDeferred) {
  Desktop desktop;
  FormSlot<Dialog> slot(desktop, [] { return std::make_unique<Dialog>(); });
  EXPECT_FALSE(slot.loaded());
  EXPECT_EQ(slot->name->text(), "loaded");  // reaching a control runs Load first
  EXPECT_EQ(slot->loads, 1);
  slot->name->setText("edited");
  slot->show();
  EXPECT_EQ(desktop.activeForm(), slot.peek());
  slot.get();  // no second Load
  EXPECT_EQ(slot->loads, 1);

  press(desktop, key::kEscape);  // Cancel, which unloads from inside its Click
  EXPECT_FALSE(slot.loaded());
  EXPECT_EQ(liveDialogs, 0);  // destroyed once the key had been handled
  EXPECT_EQ(desktop.activeForm(), nullptr);

  Dialog& again = slot.get();  // a fresh design state, Load again
  EXPECT_EQ(again.name->text(), "loaded");
  EXPECT_EQ(again.loads, 1);
  EXPECT_EQ(again.afterUnload, -1);
}

TEST(Lifecycle, UnloadFromCodeOutsideAnEventDestroysAtOnce) {
  Desktop desktop;
  FormSlot<Dialog> slot(desktop, [] { return std::make_unique<Dialog>(); });
  slot->show();
  ASSERT_EQ(liveDialogs, 1);
  slot->cancel->click();  // a direct click is an event too: deferred to its end, not inside
  EXPECT_EQ(liveDialogs, 0);
  EXPECT_FALSE(slot.loaded());
  slot->show();
  slot.get().unload();
  EXPECT_EQ(liveDialogs, 0);
}

TEST(Lifecycle, HiddenFormsAreNotDrawnAndWindowsCycle) {
  Desktop desktop;
  Form a("A", 1, 1, 6, 20, "First"), b("B", 10, 30, 6, 20, "Second");
  a.attach(desktop);
  b.attach(desktop);
  a.show();
  b.show();
  EXPECT_EQ(desktop.activeForm(), &b);
  press(desktop, key::kF6);
  EXPECT_EQ(desktop.activeForm(), &a);
  click(desktop, 12, 35);  // a click on the other window brings it to the front
  EXPECT_EQ(desktop.activeForm(), &b);
  desktop.hideAll();
  const Screen& hidden = desktop.render();
  EXPECT_EQ(hidden.at(1, 1).ch, cp437::toUnicode(cp437::kShade));
  desktop.showAll();
  EXPECT_EQ(desktop.render().at(2, 1).ch, cp437::toUnicode(cp437::kVertical));
  b.hide();
  EXPECT_EQ(desktop.activeForm(), &a);
}

}  // namespace

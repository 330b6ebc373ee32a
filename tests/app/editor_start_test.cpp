// The start builds the main window alone; every dialog waits for its first use.
#include <gtest/gtest.h>

#include "app/editor_app.h"
#include "forms/desktop.h"

namespace {

TEST(EditorStartTest, OnlyTheMainWindowExistsAfterStart) {
  forms::Desktop desktop;
  app::EditorApp editor(desktop);
  editor.start();

  ASSERT_EQ(desktop.shownForms().size(), 1u);
  EXPECT_EQ(desktop.shownForms().front(), &editor.mainWindow());
  EXPECT_FALSE(editor.fileDialog().loaded());
  EXPECT_FALSE(editor.weaponChoiceDialog().loaded());
  EXPECT_FALSE(editor.rackEditorDialog().loaded());
  EXPECT_FALSE(editor.transferDialog().loaded());
  EXPECT_FALSE(editor.importDialog().loaded());
  EXPECT_FALSE(editor.pilotDialog().loaded());

  // The first use creates the dialog.
  editor.mainWindow().menuBar().item("FileOpen").onClick();
  EXPECT_TRUE(editor.fileDialog().loaded());
  EXPECT_EQ(desktop.shownForms().size(), 2u);
}

}  // namespace

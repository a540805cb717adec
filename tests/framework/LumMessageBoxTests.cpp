/*
 * Runs the message box functions against a scripted platform in which no real alert appears. A
 * test first names the alert text it expects and the button to press, then calls the function and
 * compares the returned button and the logged description of the alert. An alert without a
 * matching script goes to a handler that receives a text about it. Script, log and handler are
 * global, so they are reset between tests.
 */
#include "framework/LumMessageBox.h"

#include <gtest/gtest.h>

#include <string>

#include "compat/toolbox/Headless.h"

namespace {

class LumMessageBoxTest : public testing::Test {
 protected:
  // A leftover entry means that an expected alert never appeared. The reset comes after the check,
  // because clearing the script first would hide it.
  void TearDown() override {
    EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u);
    compat::headless::ClearScript();
    compat::headless::SetUnscriptedModalHandler(nullptr);
  }
};

}  // namespace

TEST_F(LumMessageBoxTest, StylesAndIconsChooseButtonsAndKind) {
  // The answer is the button's place counted from 1, so 2 in "[Yes, No]" is No and 3 under style 7
  // is "Don't Save".
  struct Case {
    int style, icon, answer;
    const char* shown;
  } cases[] = {
      {0, 4, 1, "alert (stop): Zemra Editor | Cannot open. [OK]"},
      {1, 5, 2, "alert (note): Zemra Editor | Cannot open. [OK, Cancel]"},
      {2, 5, 1, "alert (note): Zemra Editor | Cannot open. [Yes, No]"},
      {2, 5, 2, "alert (note): Zemra Editor | Cannot open. [Yes, No]"},
      {7, 0, 3, "alert (plain): Zemra Editor | Cannot open. [OK, Cancel, Don't Save]"},
      {0, 3, 1, "alert (caution): Zemra Editor | Cannot open. [OK]"},
      {0, 6, 1, "alert (note): Zemra Editor | Cannot open. [OK]"},
      {7, -1, 1, "alert (plain): Zemra Editor | Cannot open. [OK, Cancel, Don't Save]"},
  };
  for (const Case& c : cases) {
    // Empties the log too, so the one entry checked below belongs to this case.
    compat::headless::ClearScript();
    compat::headless::ExpectAlert("Cannot open.", c.answer);
    EXPECT_EQ(LumMessageBoxForWindow("Cannot open.", "Zemra Editor", nullptr, c.style, c.icon), c.answer);
    ASSERT_EQ(compat::headless::ModalLog().size(), 1u);
    EXPECT_EQ(compat::headless::ModalLog()[0], c.shown) << "style " << c.style << " icon " << c.icon;
  }
}

TEST_F(LumMessageBoxTest, UnscriptedOrUnexpectedAlertFailsNamingItsText) {
  std::string failure;
  compat::headless::SetUnscriptedModalHandler([&](const std::string& what) { failure = what; });
  EXPECT_EQ(LumMessageBox("Zemra Hardware not found.\nRescan all the MIDI devices?", "Zemra Editor", 1, 5), 2)
      << "an unanswered alert ends as cancelled";
  EXPECT_NE(failure.find("Rescan all the MIDI devices?"), std::string::npos) << failure;

  failure.clear();
  // The scripted text differs from the one shown, and the failure has to name both.
  compat::headless::ExpectAlert("Write completed.", 1);
  LumMessageBoxFormated("Failed to load %s (%d).", "Zemra Editor", "song.PCG", 3);
  EXPECT_NE(failure.find("Write completed."), std::string::npos) << failure;
  EXPECT_NE(failure.find("Failed to load song.PCG (3)."), std::string::npos) << failure;
  compat::headless::ClearScript();
}

TEST(LumMessageBoxDeathTest, UnscriptedAlertAbortsByDefault) {
  // The call runs in a child process, and the pattern is matched against what that process writes
  // to its error output.
  EXPECT_DEATH(LumMessageBox("Data is not saved.", "Zemra Editor", 0, 4), "UNSCRIPTED MODAL.*Data is not saved.");
}

// From a close's beginning to its end nobody is there to answer: an alert up ends with its default button when
// another thread begins the close, and alerts, file dialogs and popup menus asked for meanwhile end at once with
// their defaults, never shown.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "compat/toolbox/Dialogs.h"
#include "compat/toolbox/ToolboxBackend.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/MenuManager.h"
#include "tests/compat_toolbox/ToolboxTestSupport.h"
#include "tests/support/Wait.h"

namespace {

class NobodyToAsk : public ToolboxTest {
 protected:
  void SetUp() override {
    // Shown with no script entry: logged, and the test says so.
    compat::headless::SetUnscriptedModalHandler([this](const std::string& what) { unscripted.push_back(what); });
  }
  void TearDown() override {
    compat::headless::ClearWindowScript();
    ToolboxTest::TearDown();
  }
  static compat::AlertRequest Question() {
    compat::AlertRequest question;
    question.caption = "Write over the sound?";
    question.buttons = {"Yes", "No"};
    question.defaultButton = 1;
    question.cancelButton = 2;
    return question;
  }
  std::vector<std::string> unscripted;
};

// A close on the host's thread while the question waits on the loop's thread: it ends, with Yes, not No.
TEST_F(NobodyToAsk, ACloseOnAnotherThreadEndsTheQuestionUpWithItsDefault) {
  compat::headless::ExpectAlertLeftOpen("Write over");
  std::thread host([] {
    ASSERT_TRUE(testsupport::WaitFor([] { return compat::headless::AlertsLeftOpen() == 1; }));
    compat::BeginNobodyToAsk();
  });
  EXPECT_EQ(1, compat::AskAlert(Question()));
  host.join();
  compat::EndNobodyToAsk();
  EXPECT_TRUE(unscripted.empty());
}

TEST_F(NobodyToAsk, WhatIsAskedDuringACloseEndsWithItsDefaultUnshown) {
  MenuRef menu = nullptr;
  ASSERT_EQ(noErr, CreateNewMenu(5, 0, &menu));
  const size_t popupsBefore = compat::headless::PopupLog().size(), modalsBefore = compat::headless::ModalLog().size();
  compat::BeginNobodyToAsk();
  const int answer = compat::AskAlert(Question());
  compat::FileDialogRequest open;
  open.title = "Load";
  const compat::FileDialogResult chosen = compat::AskFileDialog(open);
  const long picked = PopUpMenuSelect(menu, 100, 100, 0);
  compat::EndNobodyToAsk();
  DisposeMenu(menu);

  EXPECT_EQ(1, answer) << "the question's default is Yes";
  EXPECT_FALSE(chosen.accepted);
  EXPECT_EQ(0, picked);
  EXPECT_EQ(popupsBefore, compat::headless::PopupLog().size()) << "the menu was shown";
  EXPECT_EQ(modalsBefore, compat::headless::ModalLog().size()) << "an alert or dialog was shown";
  EXPECT_TRUE(unscripted.empty());
  EXPECT_FALSE(compat::NobodyToAsk());
}

}  // namespace

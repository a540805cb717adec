// The main thread's idle tasks: a task raised twice before a tick runs once, an alert does not queue
// itself again while it is shown, other tasks raised meanwhile run in the same tick; and the commands
// that need no window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessWindows.h"
#include "standalone/Alerts.h"
#include "standalone/IdleTasks.h"
#include "standalone/PatinaApp.h"

namespace {

std::vector<int> g_ran;

class IdleTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    RunIdleTasks();
    g_ran.clear();
    for (int id : {2, 4, 6, 7}) SetIdleTaskHandler(id, nullptr);
  }
  void TearDown() override {
    for (int id : {2, 4, 6, 7}) SetIdleTaskHandler(id, nullptr);
  }
};

TEST_F(IdleTasks, RunOnceEachAndInTheSameTickAsTheirCauses) {
  SetIdleTaskHandler(6, [] { g_ran.push_back(6); });
  SetIdleTaskHandler(7, [] { g_ran.push_back(7); });
  DemandIdleTask(6);
  DemandIdleTask(7);
  DemandIdleTask(6);
  RunIdleTasks();
  EXPECT_EQ((std::vector<int>{6, 7}), g_ran);

  // The alert of task 2, while shown, raises 2 again (dropped) and 4 (run after it, in the same tick).
  g_ran.clear();
  SetIdleTaskHandler(2, [] {
    g_ran.push_back(2);
    // Bounded, so that a queue taking the request fails the test instead of running forever.
    if (g_ran.size() < 4) DemandIdleTask(2);
    DemandIdleTask(4);
  });
  SetIdleTaskHandler(4, [] { g_ran.push_back(4); });
  DemandIdleTask(2);
  RunIdleTasks();
  EXPECT_EQ((std::vector<int>{2, 4}), g_ran);
  g_ran.clear();
  RunIdleTasks();
  EXPECT_TRUE(g_ran.empty()) << "nothing was left queued";

  // A task that is no alert may queue itself again while it runs; it runs again in the same tick.
  static int runs = 0;
  SetIdleTaskHandler(6, [] {
    if (++runs == 1) DemandIdleTask(6);
  });
  DemandIdleTask(6);
  RunIdleTasks();
  EXPECT_EQ(2, runs);
}

TEST(PatinaCommands, PlayWithoutADeviceSaysSoAndUnknownCommandsAreNotHandled) {
  TMWAlert::SetTitleText(CFSTR("Zemra Editor"));
  compat::headless::ExpectAlert("Can not play Audio", 1);
  EXPECT_TRUE(HandlePatinaCommand(MakeOSType("PLAY")));
  EXPECT_EQ(0u, compat::headless::PendingScriptEntries());
  EXPECT_FALSE(HandlePatinaCommand(MakeOSType("quit")));
  EXPECT_TRUE(HandlePatinaCommand(MakeOSType("open"))) << "forwarded to the MIDI manager";
}

TEST(PatinaCommands, TheMenuBarSendsItsItemsCommandsAndOnlyMenuChoicesAreHandled) {
  TMWAlert::SetTitleText(CFSTR("Zemra Editor"));
  InstallPatinaMenus("Zemra Editor");
  EventHandlerRef handler = InstallPatinaCommandHandler(GetApplicationEventTarget());
  EnableMenuCommand(nullptr, MakeOSType("PLAY"));
  DisableMenuCommand(nullptr, MakeOSType("STOP"));

  compat::headless::ExpectAlert("Can not play Audio", 1);
  EXPECT_TRUE(compat::headless::ChooseMenuBarItem("Audio", "Play"));
  EXPECT_EQ(0u, compat::headless::PendingScriptEntries());
  EXPECT_FALSE(compat::headless::ChooseMenuBarItem("Audio", "Stop")) << "disabled while nothing plays";
  EXPECT_TRUE(compat::headless::ChooseMenuBarItem("Zemra Editor", "Settings..."));
  EXPECT_TRUE(compat::headless::ChooseMenuBarItem("File", "Open Bank..."));

  // The same command from elsewhere than a menu is left to others.
  HICommand play{0, MakeOSType("PLAY")};
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof play, &play);
  EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), eventNotHandledErr);
  ReleaseEvent(event);
  RemoveEventHandler(handler);
}

}  // namespace

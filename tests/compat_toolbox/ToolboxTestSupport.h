#pragma once
#include <gtest/gtest.h>

#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/Headless.h"

// Leaves the loop and the script as it found them; an entry left unused fails the test.
class ToolboxTest : public testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u) << "a scripted modal never appeared";
    compat::headless::ClearScript();
    compat::headless::SetUnscriptedModalHandler(nullptr);
    FlushEventQueue(GetMainEventQueue());
  }
};

/*
 * Drives the host class in process against a small plug-in and checks both directions: what the
 * host asks of the editor, and the callbacks the host recorded in return. A second case checks
 * that loads and starts which yield no effect report false.
 */
#include <gtest/gtest.h>

#include "tools/VstHost.h"

namespace {

TEST(VstHostTest, LoadsAPluginAndDrivesItsEditorBothWays) {
  VstHost host;
  ASSERT_TRUE(host.Load(ZEMRA_TEST_PLUGIN)) << host.Error();
  EXPECT_TRUE(host.Effect()->flags & effFlagsIsSynth);
  EXPECT_EQ(2, host.Effect()->numOutputs);
  int width = 0, height = 0;
  ASSERT_TRUE(host.EditorSize(&width, &height));
  EXPECT_EQ(300, width);
  EXPECT_EQ(200, height);

  int parent = 0;  // any token: the test editor does not look at it
  ASSERT_TRUE(host.OpenEditor(&parent));
  EXPECT_EQ(1u, host.CountCalls(audioMasterIdle));
  for (int i = 0; i < 3; ++i) host.Idle();
  EXPECT_EQ(3u, host.CountCalls(audioMasterProcessEvents));
  EXPECT_EQ(1, host.Mouse(10, 20));
  ASSERT_EQ(1u, host.CountCalls(audioMasterBeginEdit));
  const auto& calls = host.Calls();
  // One mouse call makes two callbacks, x in the first and y in the second, so (10, 20) leaves
  // index 10 next to last and 20 last.
  EXPECT_EQ(audioMasterBeginEdit, calls[calls.size() - 2].opcode);
  EXPECT_EQ(10, calls[calls.size() - 2].index);
  EXPECT_EQ(audioMasterEndEdit, calls.back().opcode);
  EXPECT_EQ(20, calls.back().index);
  host.CloseEditor();
  EXPECT_EQ(0, host.Mouse(1, 1)) << "a closed editor gets no mouse";
  host.Close();
  EXPECT_EQ(nullptr, host.Effect());
}

TEST(VstHostTest, RefusesWhatIsNoPlugin) {
  VstHost missing;
  EXPECT_FALSE(missing.Load("/nonexistent/plugin.so"));
  EXPECT_FALSE(missing.Error().empty());
  VstHost noEntry;
  // A real library that opens, so the refusal comes from the entry point lookup.
  EXPECT_FALSE(noEntry.Load("libm.so.6"));
  EXPECT_NE(std::string::npos, noEntry.Error().find("no entry point")) << noEntry.Error();
  VstHost none;
  EXPECT_FALSE(none.Start([](audioMasterCallback) -> AEffect* { return nullptr; }));
}

}  // namespace

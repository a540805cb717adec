// One running plug-in per user: the lock file lives in the user's private folder and only a running
// instance holds it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "compat/toolbox/PrivateFiles.h"
#include "framework/ResourceManager.h"
#include "framework/LumTextDrawObserver.h"
#include "plugin/AtomicInstance.h"
#include "plugin/SecondInstance.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/PluginFixture.h"
#include "tests/support/TestWindows.h"

namespace {

using plugintest::PluginFolders;

TEST(InstanceLock, ASecondInstanceIsRefusedUntilTheFirstEnds) {
  PluginFolders folders;
  auto first = std::make_unique<CAtomicInstance>();
  ASSERT_TRUE(first->Validate());
  EXPECT_EQ(folders.dir.path + "/" + CAtomicInstance::kLockName, first->Path());
  CAtomicInstance second;
  EXPECT_FALSE(second.Validate());
  first.reset();
  EXPECT_NE(0, access((folders.dir.path + "/" + CAtomicInstance::kLockName).c_str(), F_OK)) << "the file stays";
  CAtomicInstance third;
  EXPECT_TRUE(third.Validate());
}

TEST(InstanceLock, WhatOthersLeaveInTheSharedFolderBlocksNobody) {
  PluginFolders folders;
  // Someone else's lock under the shared temporary folder's fixed name, held.
  const std::string shared = folders.dir.path + "/shared";
  ASSERT_EQ(0, mkdir(shared.c_str(), 01777));
  const std::string theirs = shared + "/" + CAtomicInstance::kLockName;
  const int fd = open(theirs.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", shared.c_str(), 1);
  {
    CAtomicInstance mine;
    EXPECT_TRUE(mine.Validate());
    EXPECT_NE(theirs, mine.Path());
  }
  unsetenv("TMPDIR");
  close(fd);
}

TEST(InstanceLock, ALinkPlantedInItsPlaceIsNotFollowed) {
  PluginFolders folders;
  const std::string target = folders.dir.path + "/victim";
  ASSERT_EQ(0, symlink(target.c_str(), (folders.dir.path + "/" + CAtomicInstance::kLockName).c_str()));
  CAtomicInstance lock;
  EXPECT_FALSE(lock.Validate());
  EXPECT_NE(0, access(target.c_str(), F_OK)) << "the link was followed";
}

// A refused instance takes nothing from the running one: its lock file stays, still held, so that a third
// is refused as well; the first frees it on close.
TEST(InstanceLock, ASecondPlugInIsRefusedAndTheFirstFreesTheLockOnClose) {
  PluginFolders folders;
  const std::string lock = folders.dir.path + "/" + CAtomicInstance::kLockName;
  VstHost first, second, third, fourth;
  ASSERT_TRUE(first.Start(&ZemraEditorCreateEffectInstance)) << first.Error();
  struct stat before {};
  ASSERT_EQ(0, stat(lock.c_str(), &before));
  EXPECT_FALSE(second.Start(&ZemraEditorCreateEffectInstance)) << "a second instance started";
  struct stat after {};
  ASSERT_EQ(0, stat(lock.c_str(), &after)) << "the refused instance removed the first one's lock file";
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_TRUE(compat::PrivateLockIsHeld(CAtomicInstance::kLockName));
  EXPECT_FALSE(third.Start(&ZemraEditorCreateEffectInstance)) << "a third instance started beside the first";
  first.Close();
  EXPECT_TRUE(fourth.Start(&ZemraEditorCreateEffectInstance)) << fourth.Error();
}

// Some hosts crash on an entry point that gives no effect: a host's second copy is a stand-in that answers
// every call the host makes, makes no sound, sends nothing, takes no chunk, and says in its editor why. It
// takes nothing from the first copy, which plays on and frees the lock on close as before; copies added and
// removed five times, as a user tries it.
TEST(InstanceLock, AHostsSecondCopyIsAStandInThatAnswersEveryCallAndSaysWhy) {
  PluginFolders folders;
  // The fonts from the bundle in the build tree: the plug-in in this process would look beside the test program.
  ASSERT_TRUE(ResourceManager::Initialize());
  drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
  ASSERT_TRUE(FontManager::Initialize());
  VstHost first;
  ASSERT_TRUE(first.Start(&ZemraEditorCreateEffectForHost)) << first.Error();
  ASSERT_TRUE(plugintest::EffectOf(first)) << "the first copy is not the plug-in";
  const std::string saved = first.GetChunk(false);
  std::vector<std::string> drawn;
  LumSetTextDrawObserver([](const LumTextDraw& d, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(d.text);
  }, &drawn);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    VstHost second;
    ASSERT_TRUE(second.Start(&ZemraEditorCreateEffectForHost)) << second.Error();
    auto* standIn = dynamic_cast<SecondInstanceEffect*>(static_cast<AudioEffect*>(second.Effect()->object));
    ASSERT_TRUE(standIn) << "the second copy is not the stand-in";
    EXPECT_TRUE(compat::PrivateLockIsHeld(CAtomicInstance::kLockName));

    // What a host asks of a new instrument.
    EXPECT_EQ(kEffectMagic, second.Effect()->magic);
    EXPECT_EQ(0, second.Effect()->numInputs);
    EXPECT_EQ(2, second.Effect()->numOutputs);
    EXPECT_EQ(Q52230Vst::kUniqueID, second.Effect()->uniqueID);
    EXPECT_EQ(kPlugCategSynth, second.Dispatch(effGetPlugCategory));
    EXPECT_EQ(Q52230Vst::kEffectName, second.Text(effGetEffectName, 0, kVstMaxEffectNameLen));
    EXPECT_EQ(Q52230Vst::kVendor, second.Text(effGetVendorString, 0, kVstMaxVendorStrLen));
    EXPECT_EQ(Q52230Vst::kEffectName, second.Text(effGetProductString, 0, kVstMaxProductStrLen));
    EXPECT_EQ(Q52230Vst::kVendorVersion, second.Dispatch(effGetVendorVersion));
    second.Dispatch(effOpen);
    second.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.f);
    second.Dispatch(effSetBlockSize, 0, 256);
    second.Dispatch(effMainsChanged, 0, 1);
    EXPECT_FALSE(second.CanDo("receiveVstEvents"));
    second.SetProgram(3);
    second.ProgramName();
    second.ProgramNameIndexed(0);
    second.SetParameter(0, 1.0f);
    EXPECT_EQ(0.f, second.GetParameter(0));
    second.ParameterName(0);
    second.ParameterDisplay(0);
    EXPECT_EQ("", second.GetChunk(false)) << "a chunk from the stand-in would overwrite a session";
    EXPECT_EQ(0, second.SetChunk(saved.data(), int32_t(saved.size()), false)) << "the stand-in took a chunk";

    // No sound, nothing sent.
    second.Process(256, {{0, 0, {0x90, 60, 100}}});
    second.Process(256, {{0, 0, {0x80, 60, 0}}});
    for (int channel = 0; channel < 2; ++channel)
      for (float sample : second.Output(channel)) ASSERT_EQ(0.f, sample) << "channel " << channel;
    EXPECT_TRUE(second.EventsReceived().empty());

    // The editor says why, in one sentence.
    int width = 0, height = 0;
    ASSERT_TRUE(second.EditorSize(&width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    drawn.clear();
    int token = 0;  // no window of ours: the editor makes its own
    ASSERT_TRUE(second.OpenEditor(&token));
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), SecondInstanceEffect::kSentence), drawn.end())
        << "the editor did not say why";
    second.Idle();
    second.Draw();
    if (round == 0) {
      auto* window = dynamic_cast<CLumWindow*>(standIn->getEditor());
      std::printf("second copy's editor: %s\n", zemra::test::SaveWindowPNG(window, "second-instance").c_str());
    }
    second.Mouse(10, 10);
    second.Dispatch(effEditTop);
    second.Dispatch(effEditSleep);
    second.CloseEditor();
    second.Dispatch(effMainsChanged, 0, 0);
    second.Close();
    EXPECT_TRUE(compat::PrivateLockIsHeld(CAtomicInstance::kLockName)) << "the stand-in freed the first copy's lock";
    EXPECT_TRUE(first.GetChunk(false) == saved) << "the first copy's state changed";
  }
  LumSetTextDrawObserver(nullptr, nullptr);
  first.Close();
  VstHost next;
  ASSERT_TRUE(next.Start(&ZemraEditorCreateEffectForHost)) << next.Error();
  EXPECT_TRUE(plugintest::EffectOf(next)) << "once the first copy closed, the next is the plug-in";
  next.Close();
  FontManager::Uninitialize();
  ResourceManager::Uninitialize();
}

}  // namespace

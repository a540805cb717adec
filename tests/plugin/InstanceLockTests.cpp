// One running plug-in per user: the lock file lives in the user's private folder and only a running
// instance holds it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compat/toolbox/PrivateFiles.h"
#include "plugin/AtomicInstance.h"
#include "tests/plugin/PluginFixture.h"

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

}  // namespace

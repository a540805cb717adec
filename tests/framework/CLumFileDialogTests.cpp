#include "framework/CLumFileDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Gestalt.h"
#include "compat/toolbox/Headless.h"
#include "framework/CLumFile.h"
#include "tests/framework/TestTempDir.h"

namespace {

// Records the calls; shows only files with the wanted extension (folders always).
struct Listener : CLumFileDialogListener {
  std::vector<std::string> calls;
  const char* wanted = nullptr;
  bool keep = true;  // stack dialogs are not deleted by the terminate call
  void OnLumFileDialogAction(CLumFileDialog* d, int accepted, void* user) override {
    char path[1024] = "";
    int got = d->GetItemPath(path, sizeof path);
    calls.push_back("action " + std::to_string(accepted) + (got ? " " + std::string(path) : "") +
                    (user == this ? "" : " (wrong user value)"));
  }
  void OnLumFileDialogTerminate(CLumFileDialog* d, void* user) override {
    calls.push_back("terminate");
    if (keep) d->Destroy(); else CLumFileDialogListener::OnLumFileDialogTerminate(d, user);
  }
  void OnLumFileDialogFileTypeChanged(CLumFileDialog* d, int index, void*) override {
    calls.push_back("type " + std::to_string(index));
    d->SetSaveFileNameToDialog(index == 1 ? "Song.ZMRpr" : "Song.ZMRall");
  }
  int OnLumFileDialogBrowseFilterFSRef(CLumFileDialog*, const FSRef* ref, bool isFolder, void*) override {
    if (isFolder || !wanted) return 1;
    char ext[16];
    return CLumFile::GetExtension(ref->path, ext, sizeof ext) && std::strcmp(ext, wanted) == 0;
  }
};

WindowRef g_parent = nullptr;

class CLumFileDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir + "/Live.ZMRall") << "x";
    std::ofstream(dir + "/notes.txt") << "x";
  }
  void TearDown() override {
    EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u);
    compat::headless::ClearScript();
    compat::headless::SetUnscriptedModalHandler(nullptr);
    compat::ClearGestaltOverrides();
    LumSetFileDialogWindowLookup(nullptr);
  }
  TestTempDir tmp;
  const std::string& dir = tmp.path;
};

}  // namespace

TEST_F(CLumFileDialogTest, OpenReturnsTheScriptedPathOnlyWhenTheFilterShowsIt) {
  Listener l;
  l.wanted = ".ZMRall";
  CLumOpenFileDialog d;
  ASSERT_EQ(d.Create(nullptr, &l, &l), 1);
  d.SetTitle("Import");
  d.AddFileType("All Data (.ZMRall)", nullptr);
  d.AddFileType("Program (.ZMRpr)", nullptr);
  d.SetFileTypeIndex(1);
  char title[32];
  ASSERT_EQ(d.GetTitle(title, sizeof title), 1);
  EXPECT_STREQ(title, "Import");
  EXPECT_EQ(d.GetMessage(title, sizeof title), 0) << "no message stored";

  compat::headless::ExpectOpenFile(dir + "/Live.ZMRall");
  ASSERT_EQ(d.GetOneFile(), 1);
  EXPECT_EQ(l.calls, (std::vector<std::string>{"action 1 " + dir + "/Live.ZMRall", "terminate"}));
  EXPECT_EQ(compat::headless::ModalLog().back(),
            "open dialog: Import |  [All Data (.ZMRall), *Program (.ZMRpr)]")
      << "the second popup entry is selected when the dialog opens";

  // A file the filter hides cannot be chosen: the test's script is wrong, and the dialog ends cancelled.
  std::string failure;
  compat::headless::SetUnscriptedModalHandler([&](const std::string& what) { failure = what; });
  Listener l2;
  l2.wanted = ".ZMRall";
  CLumOpenFileDialog d2;
  ASSERT_EQ(d2.Create(nullptr, &l2, &l2), 1);
  compat::headless::ExpectOpenFile(dir + "/notes.txt");
  ASSERT_EQ(d2.GetOneFile(), 1);
  EXPECT_NE(failure.find("notes.txt"), std::string::npos) << failure;
  EXPECT_EQ(l2.calls, (std::vector<std::string>{"action 0", "terminate"}));
  char path[256];
  EXPECT_EQ(d2.GetItemPath(path, sizeof path), 0);
  FSRef ref;
  EXPECT_EQ(d2.MacGetItemFSRef(0, &ref), paramErr);
}

TEST_F(CLumFileDialogTest, CancelThenTerminateAndTheDefaultTerminateDeletesTheDialog) {
  Listener l;
  l.keep = false;
  auto* d = new CLumOpenFileDialog;  // deleted by the default terminate handling
  ASSERT_EQ(d->Create(nullptr, &l, &l), 1);
  compat::headless::ExpectFileDialogCancel();
  ASSERT_EQ(d->GetOneFile(), 1);
  EXPECT_EQ(l.calls, (std::vector<std::string>{"action 0", "terminate"}));
}

TEST_F(CLumFileDialogTest, SaveReportsFolderNameAndTypeChanges) {
  Listener l;
  CLumSaveFileDialog d;
  ASSERT_EQ(d.Create(nullptr, &l, &l), 1);
  d.AddFileType("All Data", nullptr);
  d.AddFileType("Program", nullptr);
  d.SetFileType(MakeOSType("ZMRa"), nullptr);
  EXPECT_EQ(d.SetFilePath("Song.ZMRall"), 0);
  compat::headless::ExpectSaveFile(dir, "My Song.ZMRpr", 1);
  ASSERT_EQ(d.GetOneFile(), 1);
  EXPECT_EQ(l.calls, (std::vector<std::string>{"type 1", "action 1 " + dir, "terminate"}));
  EXPECT_NE(compat::headless::ModalLog().back().find("(name \"Song.ZMRall\")"), std::string::npos);
}

TEST_F(CLumFileDialogTest, WithAParentWindowItIsASheetFromVersion10_3) {
  CreateNewWindow(kDocumentWindowClass, 0, nullptr, &g_parent);
  LumSetFileDialogWindowLookup([](CLumWindow*) { return g_parent; });
  auto* window = reinterpret_cast<CLumWindow*>(&g_parent);  // any non-null window object
  for (SInt32 version : {0x1029, 0x1049}) {
    compat::OverrideGestalt(gestaltSystemVersion, version);
    Listener l;
    CLumSaveFileDialog d;
    ASSERT_EQ(d.Create(window, &l, &l), 1);
    compat::headless::ExpectSaveFile(dir, "a.ZMRall");
    ASSERT_EQ(d.GetOneFile(), 1);
    if (version < 0x1030) {
      EXPECT_EQ(l.calls.size(), 2u) << "application-modal: done when GetOneFile returns";
    } else {
      EXPECT_TRUE(l.calls.empty()) << "a sheet returns at once";
      ASSERT_TRUE(compat::PumpEventsUntil([&] { return l.calls.size() == 2; }, 10000));
    }
  }
  DisposeWindow(g_parent);
}

TEST_F(CLumFileDialogTest, DoModalWaitsForTheChoice) {
  Listener l;
  CLumOpenFileDialog d;
  ASSERT_EQ(d.Create(nullptr, &l, &l), 1);
  compat::headless::ExpectOpenFile(dir + "/notes.txt");
  EXPECT_EQ(d.DoModal(), 1);
  EXPECT_EQ(d.GetSelectedCount(), 1);
  CLumOpenFileDialog d2;
  ASSERT_EQ(d2.Create(nullptr, &l, &l), 1);
  compat::headless::ExpectFileDialogCancel();
  EXPECT_EQ(d2.DoModal(), 2);
  EXPECT_EQ(d2.GetFiles(), 0);
}

TEST_F(CLumFileDialogTest, FilterTypesHideFilesOfOtherTypes) {
  FSSpec spec;
  std::string typed = dir + "/typed.bin";
  std::ofstream(typed) << "x";
  FSPathMakeFSSpec(reinterpret_cast<const UInt8*>(typed.c_str()), &spec, nullptr);
  FInfo info{};
  info.fdType = MakeOSType("TEXT");
  FSpSetFInfo(&spec, &info);
  FSpGetFInfo(&spec, &info);
  if (info.fdType != MakeOSType("TEXT")) GTEST_SKIP() << "the file system keeps no user attributes";

  std::string failure;
  compat::headless::SetUnscriptedModalHandler([&](const std::string& what) { failure = what; });
  Listener l;
  CLumOpenFileDialog d;
  ASSERT_EQ(d.Create(nullptr, &l, &l), 1);
  d.AddFilterType(MakeOSType("ZMRa"), ".ZMRall");
  d.AddFilterType(MakeOSType("PCG "), ".PCG");
  compat::headless::ExpectOpenFile(typed);
  d.GetOneFile();
  EXPECT_NE(failure.find("typed.bin"), std::string::npos) << "a TEXT file is not offered";
}

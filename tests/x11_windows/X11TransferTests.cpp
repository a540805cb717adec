// Files dropped onto our windows by another application, and the clipboard shared with one: the other
// application is a second X client of the test, serving its side on a thread of its own.
#include <atomic>
#include <fstream>
#include <thread>

#include "compat/x11/UriList.h"
#include "tests/framework/TestTempDir.h"
#include "tests/x11_windows/X11Fixture.h"

namespace zemra::test {
namespace {

using compat::x11::Display;

// A control that takes files and notes their paths.
class FileDropControl : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  // Notes the path of each FILE flavour that resolves to an FSRef, in the order of the flavours.
  // `paths` grows from drop to drop and the effect is taken from the whole list, so the test
  // clears it before each drag.
  int OnLumDragReceive(CLumDrag*, CLumDragFlavor* flavor, int, int, int, int* effect) override {
    for (int i = 0; i < flavor->GetCount(); ++i) {
      FSRef ref{};
      if (flavor->GetType(i) == MakeOSType("FILE") && flavor->GetMacFSRef(i, &ref)) paths.push_back(ref.path);
    }
    *effect = paths.empty() ? 0 : 2;  // copy
    return 1;
  }
  std::vector<std::string> paths;
};

class X11TransferTest : public X11WindowTest {
 protected:
  void SetUp() override {
    X11WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A second connection to the same server makes this process look like two applications: what
    // passes between `other` and the fixture's window goes through the X server.
    other = Display::Open(testsupport::XvfbServer::Instance().Display().c_str());
    ASSERT_TRUE(other);
  }
  void TearDown() override {
    other.reset();
    X11WindowTest::TearDown();
  }

  // Runs `work` as the other application while our event loop runs; its result.
  template <class Work>
  auto WhileOurLoopRuns(Work work) {
    // The calling thread keeps pumping our events, since the work waits for answers from our side.
    // `done` is set after `result` is written, and the result is read after the join.
    std::atomic<bool> done{false};
    decltype(work()) result{};
    std::thread peer([&] {
      result = work();
      done = true;
    });
    // The limit is longer than the work's own (6000 for a drag, 4000 for a clipboard read), so the
    // work gives up first. A timeout must not return from here: destroying a thread that was not
    // joined ends the program.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 8000));
    peer.join();
    return result;
  }

  std::unique_ptr<Display> other;
};

TEST_F(X11TransferTest, FilesDraggedFromAnotherApplicationReachTheDropHandler) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  controls.push_back(std::make_unique<FileDropControl>("files", &log));
  auto* target = static_cast<FileDropControl*>(controls.back().get());
  target->Create(50, 60, 100, 40, 1);
  target->dragEffect = 2;  // copy: it says so while a drag moves over it
  target->Enable(false);
  target->Show(false);
  layer->AddControl(target, false);
  TestTempDir temp;
  const std::string a = temp.path + "/Bank A.pcg", b = temp.path + "/Sound \xC3\xA4 #1.zed";
  // The files exist before the drag, as the control turns each into an FSRef. The second name has
  // a space, a non-ASCII letter and a '#', which a URI has to carry as escapes.
  for (const std::string& p : {a, b}) std::ofstream(p) << "x";

  struct Case {
    const char* what;
    int x, y;
    std::string uris;
    bool taken;
    std::vector<std::string> paths;
  };
  const std::string both = compat::x11::FileUriLine(a) + compat::x11::FileUriLine(b);
  // The control covers x 50 to 149 and y 60 to 99. So 70,80 lies on it, while 300,250 lies on the
  // bare layer.
  const Case cases[] = {
      {"two files, one with escapes", 70, 80, both, true, {a, b}},
      {"a web address is no file", 70, 80, "https://example.org/x.pcg\r\n", false, {}},
      {"beside the control nothing takes files", 300, 250, both, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int rx = 0, ry = 0;
    RootOf(c.x, c.y, &rx, &ry);
    target->paths.clear();
    // Starts as the opposite of the expected answer, so the check below cannot pass unless
    // DragUrisTo really wrote it.
    bool accepting = !c.taken;
    const bool taken = WhileOurLoopRuns([&] { return other->DragUrisTo(native, rx, ry, c.uris, 6000, &accepting); });
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(accepting, c.taken) << "the window's answer while the drag moves";
    EXPECT_EQ(target->paths, c.paths);
  }
}

TEST_F(X11TransferTest, TheClipboardTravelsBothWaysBetweenApplications) {
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  const std::string text = "Programm \xC3\x84", own = "\x01\x02 bank";
  ClearCurrentScrap();
  PutScrapFlavor(scrap, MakeOSType("utf8"), 0, Size(text.size()), text.data());
  PutScrapFlavor(scrap, MakeOSType("ZPRG"), 0, Size(own.size()), own.data());

  // Ours, read by the other application while our loop answers.
  auto read = [&](const char* target) {
    // A failed read gives "(nothing)", which keeps it apart from a clipboard that holds an empty
    // string.
    return WhileOurLoopRuns([&] {
      std::string bytes;
      return other->ReadClipboard(target, &bytes, 4000) ? bytes : std::string("(nothing)");
    });
  };
  EXPECT_EQ(read("UTF8_STRING"), text);
  EXPECT_EQ(read("text/plain;charset=utf-8"), text);
  // The letter is the two bytes C3 84 in UTF-8 and the single byte C4 in Latin-1.
  EXPECT_EQ(read("STRING"), "Programm \xC4") << "Latin-1";
  EXPECT_EQ(read("application/x-zemra-5A505247"), own) << "our own flavours travel under their code";
  EXPECT_EQ(read("image/png"), "(nothing)");

  // The other application's, read by us while it answers.
  other->OfferClipboard({{"UTF8_STRING", "Kombination 7"}, {"text/html", "<b>x</b>"}});
  // Our reads below block this thread until the owner of the clipboard replies, so the owner
  // handles its events on another one. From here to the join `other` belongs to that thread alone.
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    while (!stop) {
      other->WaitForEvent(20000);
      compat::x11::InputEvent e;
      while (other->NextEvent(&e)) {
      }
    }
  });
  EXPECT_TRUE(CLumDrag::IsFormatAvailable(MakeOSType("utf8")));
  EXPECT_FALSE(CLumDrag::IsFormatAvailable(MakeOSType("ZPRG"))) << "ours was replaced";
  char buffer[64] = {};
  // Goes in as the room in the buffer and comes back as the number of bytes, which is why the
  // string is built from it and not up to a terminator. The ZPRG query then reuses the variable.
  Size size = sizeof buffer;
  EXPECT_EQ(GetScrapFlavorData(scrap, MakeOSType("utf8"), &size, buffer), noErr);
  EXPECT_EQ(std::string(buffer, size_t(size)), "Kombination 7");
  EXPECT_EQ(GetScrapFlavorSize(scrap, MakeOSType("ZPRG"), &size), noTypeErr);
  stop = true;
  peer.join();
}

// Another application that offers text in one form only: each form counts as text and arrives as UTF-8.
TEST_F(X11TransferTest, TextInAnyCommonFormIsTakenFromTheClipboard) {
  struct Case {
    const char* target;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {{"STRING", "Bank \xC4\xE9", "Bank \xC3\x84\xC3\xA9"},
                        {"text/plain;charset=utf-8", "Programm \xC3\x84", "Programm \xC3\x84"},
                        {"UTF8_STRING", "Kombination 7", "Kombination 7"}};
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Each offer replaces the one before and is made while no peer thread runs, so the connection
    // is used by one thread at a time.
    other->OfferClipboard({{c.target, c.bytes}});
    std::atomic<bool> stop{false};
    std::thread peer([&] {
      while (!stop) {
        other->WaitForEvent(20000);
        compat::x11::InputEvent e;
        while (other->NextEvent(&e)) {
        }
      }
    });
    EXPECT_TRUE(CLumDrag::IsFormatAvailable(MakeOSType("utf8")));
    char buffer[64] = {};
    Size size = sizeof buffer;
    EXPECT_EQ(GetScrapFlavorData(scrap, MakeOSType("utf8"), &size, buffer), noErr);
    EXPECT_EQ(std::string(buffer, size_t(size)), c.text);
    // The flag comes before the join, as the peer's loop has no other way out.
    stop = true;
    peer.join();
  }
}

}  // namespace
}  // namespace zemra::test

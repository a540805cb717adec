// Drag flavours, outgoing drags and the dispatch of incoming drags to layers and controls.
#include <cstring>

#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessWindows.h"
#include "tests/framework/WindowFixture.h"

namespace zemra::test {
namespace {

using ::testing::ElementsAre;

const UInt32 kText = MakeOSType("TEXT");
const UInt32 kPatch = MakeOSType("ZPCH");

TEST(LumDragFlavor, ItemsAndBounds) {
  CLumDragFlavor flavor;
  EXPECT_EQ(flavor.TrackDrag(0, 0), 0);  // not created
  ASSERT_TRUE(flavor.Create(32, 32));
  EXPECT_FALSE(flavor.Create(64, 64));  // already created: keeps its image
  EXPECT_EQ(flavor.GetImage()->GetBitmap()->GetWidth(), 32);
  EXPECT_EQ(flavor.TrackDrag(0, 0), 0);  // no items: no drag

  const char a[] = "abc", b[] = "defg", c[] = "hi";
  // Passing 7 into an empty list leaves no gap, and passing it again does not replace the first
  // item. The items take positions 0 and 1, and the reads below go by position.
  flavor.AddData(kText, a, 3, 7);
  flavor.AddData(kText, b, 4, 7);
  flavor.AddData(kPatch, c, 2, -1);  // -1: the current count
  EXPECT_EQ(flavor.GetIndex(2), 2);
  // Reading past the end or at -1 gives 0 instead of failing, so a caller cannot tell a missing
  // item from one of size 0.
  EXPECT_EQ(flavor.GetType(5), 0u);
  EXPECT_EQ(flavor.GetDataSize(-1), 0);
  EXPECT_EQ(flavor.GetType(), kText);

  char buf[8];
  // The filler shows where the copy stops: four bytes of "defg" are written, the fifth still holds
  // '#', and no terminator is added.
  std::memset(buf, '#', sizeof(buf));
  EXPECT_TRUE(flavor.GetData(1, buf, 100));  // asks for more than the item holds: gets the item
  EXPECT_EQ(std::string(buf, 5), "defg#");
  EXPECT_FALSE(flavor.GetData(3, buf, 1));

  // SetData replaces the whole list, where AddData extends it. The old items are gone before -1 is
  // resolved, so the new one gets index 0 and not 3.
  flavor.SetData(kPatch, c, 2, -1);
  EXPECT_EQ(flavor.GetCount(), 1);
  EXPECT_EQ(flavor.GetIndex(), 0);

  // The list holds an item again, so it is the received mark alone that stops the drag.
  flavor.SetReceived(true);
  EXPECT_EQ(flavor.TrackDrag(0, 0), 0);  // a received drag cannot start one
  // Destroy drops the items and the image together, which is what lets Create succeed a second
  // time.
  flavor.Destroy();
  EXPECT_EQ(flavor.GetCount(), 0);
  EXPECT_TRUE(flavor.Create(8, 8));
}

using DragTest = WindowTest;

TEST_F(DragTest, DragFromOneLayerIntoAnotherOffersTheFlavoursAndDropEffect) {
  RecordingLayer* source = AddLayer("source", 0, 0, 200, 300);
  RecordingLayer* target = AddLayer("target", 200, 0, 200, 300);
  AddControl(source, "from", 10, 10, 50, 50);
  RecordingControl* to = AddControl(target, "to", 20, 20, 100, 100);
  // The effect this control reports travels back through the drag and becomes the result of
  // TrackDrag.
  to->dragEffect = kLumDropCopy;

  CLumDragFlavor flavor;
  ASSERT_TRUE(flavor.Create(16, 16));
  const char name[] = "Grand Piano";
  const UInt8 patch[] = {1, 2, 3, 4};
  // The size leaves out the string's terminator, so the receiver gets exactly the 11 characters.
  flavor.AddData(kText, name, sizeof(name) - 1, 0);
  flavor.AddData(kPatch, patch, sizeof(patch), 0);
  // The route of the drag, set before TrackDrag runs because tracking takes its points from here.
  // It starts over "from", crosses empty space in the source layer, and ends over "to", where the
  // last point is also the drop.
  compat::headless::ExpectDrag({DragAt(window, 30, 30), DragAt(window, 150, 30), DragAt(window, 240, 40),
                                DragAt(window, 250, 50, static_cast<SInt16>(optionKey))});
  EXPECT_EQ(flavor.TrackDrag(4, 4), kLumDropCopy);

  // Every visible layer is offered each event, bottom first, wherever the point lies.
  EXPECT_THAT(log, ElementsAre("from enter 20,20", "from in 20,20", "from leave 0,0", "source in 150,30",
                               "target in -50,30", "source in 240,40", "to enter 20,20", "source in 250,50",
                               "to in 30,30", "source receive 250,50", "to receive 30,30", "source leave 0,0",
                               "target leave 0,0"));
  // Types and data arrive in the order in which they were added. The expected patch is built with
  // an explicit length because it is binary data and not text.
  EXPECT_EQ(to->flavorTypes, (std::vector<UInt32>{kText, kPatch}));
  EXPECT_EQ(to->received, (std::vector<std::string>{"Grand Piano", std::string("\1\2\3\4", 4)}));
  // The drop effect changes the cursor during the drag, so it has to be back to the arrow when the
  // drag is over.
  EXPECT_EQ(GetCurrentThemeCursor(), kThemeArrowCursor);
}

TEST_F(DragTest, DropAcceptedAsMoveOrRefused) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* c = AddControl(layer, "c", 0, 0, 100, 100);
  CLumDragFlavor flavor;
  ASSERT_TRUE(flavor.Create(16, 16));
  flavor.AddData(kText, "x", 1, 0);
  const struct {
    int effect;
    int expected;
  } cases[] = {{kLumDropMove, kLumDropMove}, {kLumDropAlias, kLumDropAlias}, {kLumDropNone, kLumDropNone}};
  // One flavour object serves several drags in a row. Each drag needs its own scripted route, and
  // each result must be the effect the control gave in that round.
  for (const auto& k : cases) {
    c->dragEffect = k.effect;
    compat::headless::ExpectDrag({DragAt(window, 10, 10)});
    EXPECT_EQ(flavor.TrackDrag(0, 0), k.expected);
  }
}

TEST_F(DragTest, MovingBetweenControlsGivesOneLeaveAndOneEnter) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  AddControl(layer, "a", 0, 0, 100, 100);
  AddControl(layer, "b", 100, 0, 100, 100);
  // An incoming drag is built from the platform calls directly, as if another program had started
  // it, so no CLumDragFlavor exists on the sending side.
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kText, "x", 1, 0);
  // The third point changes control: a is left before b is entered at 110 - 100 = 10. That point
  // gives b only an enter; its first "in" comes with the fourth point.
  compat::headless::RunIncomingDrag(
      drag, {DragAt(window, 10, 10), DragAt(window, 20, 10), DragAt(window, 110, 10), DragAt(window, 120, 10)});
  // The control that takes the drop needs no leave.
  EXPECT_THAT(log, ElementsAre("a enter 10,10", "a in 10,10", "a in 20,10", "a leave 0,0", "b enter 10,10",
                               "b in 20,10", "b receive 20,10", "layer leave 0,0"));
  DisposeDrag(drag);
}

TEST_F(DragTest, DropOnAControlThatRefusesFallsBackToTheLayer) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* c = AddControl(layer, "c", 0, 0, 100, 100);
  // The control refuses every step, so each event is offered to it first and then to its layer,
  // which logs the same point.
  c->answer = 0;
  layer->receiveEffect = kLumDropCopy;
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kText, "x", 1, 0);
  const DragActions action = compat::headless::RunIncomingDrag(drag, {DragAt(window, 10, 10)});
  // A control that refuses the drop gets a leave before the layer is asked to receive. A control
  // that accepts gets none.
  EXPECT_THAT(log, ElementsAre("c enter 10,10", "layer enter 10,10", "c in 10,10", "layer in 10,10",
                               "c receive 10,10", "c leave 0,0", "layer receive 10,10", "layer leave 0,0"));
  EXPECT_EQ(action, kDragActionCopy);
  DisposeDrag(drag);
}

TEST_F(DragTest, LayersAreOfferedDragsFromTheBottomUp) {
  RecordingLayer* lower = AddLayer("lower", 0, 0, 400, 300);
  RecordingLayer* upper = AddLayer("upper", 0, 0, 400, 300);
  // The lower layer takes each event, so the upper one hears nothing. The order is the reverse of
  // mouse presses, which go to the topmost layer first.
  lower->answer = 1;
  upper->answer = 1;
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kText, "x", 1, 0);
  compat::headless::RunIncomingDrag(drag, {DragAt(window, 10, 10)});
  EXPECT_THAT(log, ElementsAre("lower enter 10,10", "lower in 10,10", "lower receive 10,10", "lower leave 0,0"));
  DisposeDrag(drag);
}

TEST_F(DragTest, IncomingFlavoursAreIndexedAcrossItemsAndFilesBecomeReferences) {
  struct Flavours : RecordingLayer {
    using RecordingLayer::RecordingLayer;
    // Reads the flavours while the drop is being delivered and keeps copies, so the checks can run
    // after the drag has ended.
    int OnLumDragReceive(CLumDrag*, CLumDragFlavor* f, int, int, int, int*) override {
      for (int i = 0; i < f->GetCount(); ++i) seen.push_back({f->GetType(i), f->GetIndex(i)});
      FSRef ref{};
      if (f->GetMacFSRef(1, &ref)) path = ref.path;
      received = f->IsReceived();
      return 1;
    }
    std::vector<std::pair<UInt32, int>> seen;
    std::string path;
    int received = 0;
  };
  // Built by hand because the fixture's helper makes plain recording layers. The fixture's list
  // owns it, and the raw pointer below is only borrowed.
  layers.push_back(std::make_unique<Flavours>("f", &log));
  auto* layer = static_cast<Flavours*>(layers.back().get());
  ASSERT_TRUE(layer->Create(0, 0, 400, 300, window));
  layer->Show(false);

  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  // 10 and 20 are item references, not positions. Flavours are numbered through all items: item 10
  // gives index 0, item 20 gives 1 and 2.
  AddDragItemFlavor(drag, 10, kText, "one", 3, 0);
  HFSFlavor file{};
  std::snprintf(file.fileSpec.path, sizeof(file.fileSpec.path), "%s", "/");
  // The receiver sees this flavour under the class's own file type, and its file specification can
  // be read back as a reference.
  AddDragItemFlavor(drag, 20, MakeOSType("hfs "), &file, sizeof(file), 0);
  AddDragItemFlavor(drag, 20, kPatch, "p", 1, 0);
  compat::headless::RunIncomingDrag(drag, {DragAt(window, 5, 5)});
  EXPECT_EQ(layer->seen, (std::vector<std::pair<UInt32, int>>{{kText, 0}, {CLumDragFlavor::kFileType, 1}, {kPatch, 2}}));
  EXPECT_EQ(layer->path, "/");
  EXPECT_TRUE(layer->received);
  DisposeDrag(drag);
}

TEST_F(DragTest, UnscriptedDragFailsTheTestAndDropsNothing) {
  CLumDragFlavor flavor;
  ASSERT_TRUE(flavor.Create(4, 4));
  flavor.AddData(kText, "x", 1, 0);
  // Takes the place of the default reaction to a modal call without a script and receives the kind
  // of call. Tracking then ends with 0, as if nothing had been dropped.
  compat::headless::SetUnscriptedModalHandler([](const std::string& what) { EXPECT_EQ(what, "drag"); });
  EXPECT_EQ(flavor.TrackDrag(0, 0), 0);
}

TEST_F(DragTest, ClipboardFormats) {
  compat::headless::SetScrapTypes({kText});
  EXPECT_TRUE(CLumDrag::IsFormatAvailable(kText));
  EXPECT_FALSE(CLumDrag::IsFormatAvailable(kPatch));
  // The scrap types are shared state outside the fixture, so they are emptied again for the tests
  // that follow.
  compat::headless::SetScrapTypes({});
}

TEST(LumWindowDrag, ModifierAndCursorMaps) {
  // The control key has no counterpart in the result and is dropped, while shift and option are
  // kept.
  EXPECT_EQ(CLumWindow::MacDragModifiersToKeyModifiers(static_cast<short>(shiftKey | optionKey | controlKey)),
            kLumModShift | kLumModOption);
  EXPECT_EQ(CLumWindow::MacDragModifiersToKeyModifiers(static_cast<short>(cmdKey)), kLumModCommand);
  EXPECT_EQ(CLumWindow::MacDragEffectToDragCursor(kLumDropCopy), kThemeCopyArrowCursor);
  EXPECT_EQ(CLumWindow::MacDragEffectToDragCursor(kLumDropAlias), kThemeAliasArrowCursor);
  // A move has no cursor of its own and shows the plain arrow, unlike copy and alias.
  EXPECT_EQ(CLumWindow::MacDragEffectToDragCursor(kLumDropMove), kThemeArrowCursor);
}

}  // namespace
}  // namespace zemra::test

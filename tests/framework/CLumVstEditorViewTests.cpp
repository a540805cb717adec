// The editor in compositing host windows: its own view, drawn and clicked through the platform's events.
#include "tests/framework/VstEditorFixture.h"

namespace zemra::test {
namespace {

// The control ID AddHostPane puts on its pane. 0x87654321 does not fit a signed 32-bit id, and
// braces refuse a narrowing conversion, hence the cast.
constexpr ControlID kHostViewID{MakeOSType("QSVH"), static_cast<SInt32>(0x87654321u)};

// Adds to the editor fixture what the compositing tests need: a pane for the editor's view to go
// into, a render pass, and click events built by hand and sent straight to the view.
class VstEditorViewTest : public VstEditorTest {
 protected:
  void TearDown() override {
    // The base goes first, because a toolbox class cannot be unregistered while objects of it are
    // alive. Tests that add no pane leave paneClass null.
    VstEditorTest::TearDown();
    if (paneClass) HIObjectUnregisterClass(paneClass);
  }
  // A host's embedding view at (left, top) of the content.
  void AddHostPane(WindowRef host, short left, short top) {
    // The class is registered under a fixed name and the fixture keeps one paneClass, so call this
    // once in a test.
    CFStringRef id = CFStringCreateWithCString(nullptr, "HostPane", kCFStringEncodingASCII);
    ASSERT_EQ(noErr, HIObjectRegisterSubclass(id, nullptr, 0, nullptr, 0, nullptr, nullptr, &paneClass));
    CFRelease(id);
    // A Rect runs top, left, bottom, right: a pane at left 10, top 20 is {20, 10, 270, 310}, with
    // room for the 200 by 100 editor.
    const Rect bounds{top, left, static_cast<short>(top + 250), static_cast<short>(left + 300)};
    ControlRef pane = nullptr;
    ASSERT_EQ(noErr, CreateCustomControl(host, &bounds, paneClass, &pane));
    SetControlID(pane, &kHostViewID);
  }
  // In a compositing window drawing is deferred until the toolbox renders, so pixels are read
  // after this call.
  void Render(WindowRef host) { HIViewRender(HIViewGetRoot(host)); }
  // A click event as the platform sends it to the view, at an editor point.
  OSStatus SendClick(HostedEditor* editor, int x, int y, EventMouseButton button, UInt32 mods, UInt32 count) {
    const Point screen = ToScreen(editor, x, y);
    Rect structure{};
    // The window location in a mouse event counts from the corner of the window's structure, frame
    // included, and not from its content, so the structure bounds are subtracted.
    GetWindowBounds(editor->GetWindowRef(), kWindowStructureRgn, &structure);
    HIPoint where{static_cast<CGFloat>(screen.h), static_cast<CGFloat>(screen.v)};
    HIPoint inWindow{where.x - structure.left, where.y - structure.top};
    ControlRef view = editor->GetView();
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlClick, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof inWindow, &inWindow);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof count, &count);
    // Sending the event straight to the view leaves the headless pointer and buttons as they were,
    // so the view sees a click whose button is not down.
    const OSStatus r = SendEventToEventTarget(event, GetControlEventTarget(view));
    ReleaseEvent(event);
    return r;
  }

  HIObjectClassRef paneClass = nullptr;
};

TEST_F(VstEditorViewTest, ViewGoesIntoTheHostsEmbeddingViewElseTheContentAndDrawsAndTracksThere) {
  struct Case {
    const char* name;
    bool pane;
    int left, top;  // where the editor lands in the content
  };
  for (const Case& c : {Case{"host view", true, 10, 20}, Case{"content view", false, 0, 0}}) {
    SCOPED_TRACE(c.name);
    HostedEditor* editor = NewEditor();
    WindowRef host = NewHost(kWindowCompositingAttribute);
    if (c.pane) AddHostPane(host, 10, 20);
    // Fetched before the count, so that anything this call creates is in both counts and the
    // comparison after close is about the editor's view alone.
    HIViewGetRoot(host);
    const size_t controlsBefore = compat::headless::CountControls(host);
    ASSERT_TRUE(editor->open(host));
    ASSERT_NE(nullptr, editor->GetView());

    editor->draw(nullptr);
    Render(host);
    EXPECT_EQ(kPanel, PixelAt(host, c.left, c.top));
    EXPECT_EQ(kPanel, PixelAt(host, c.left + 199, c.top + 99));
    EXPECT_NE(kPanel, PixelAt(host, c.left + 200, c.top + 50));
    if (c.left) {
      EXPECT_NE(kPanel, PixelAt(host, c.left - 1, c.top));
    }

    // Press on the knob, drag it out of the window while it holds the capture, release there.
    editor->control->captureOnPress = true;
    log.clear();
    compat::headless::ExpectTracking({Step(kMouseTrackingTimedOut, ToScreen(editor, 45, 35)),
                                      Step(kMouseTrackingMouseDragged, ToScreen(editor, 50, 36)),
                                      Step(kMouseTrackingMouseDragged, ScreenPt(20, 40)),
                                      Step(kMouseTrackingMouseUp, ScreenPt(20, 40))});
    // The press alone runs the whole gesture here: the view does the tracking, and no mouse call
    // from the host is involved.
    EXPECT_EQ(noErr, MouseDown(editor, 45, 35));
    // Screen point less host origin, pane offset and knob origin: (-130, -110) in the pane and
    // (-120, -90) in the content view.
    const int outX = 20 - 100 - c.left - 40, outY = 40 - 100 - c.top - 30;
    EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "move", 10, 6), Call("knob", "move", outX, outY),
                       Call("knob", "lost", 0, 0), Call("knob", "up", outX, outY)}),
              log);

    // The view's idle never emulates moves: compositing hosts report them.
    MouseMove(editor, 60, 40);
    log.clear();
    editor->idle();
    EXPECT_EQ(CallLog{}, log);
    EXPECT_EQ(1, editor->Idles());

    editor->close();
    EXPECT_EQ(nullptr, editor->GetView());
    EXPECT_EQ(controlsBefore, compat::headless::CountControls(host)) << "close disposes the view";
  }
}

// Records the areas of the view it composes.
class ComposingEditor : public HostedEditor {
 public:
  using HostedEditor::HostedEditor;
  void OnUpdate(CLumDrawContext* ctx, tagLumRect* rc) override {
    // Copied before the base runs, since rc points to the caller's rectangle and could be changed
    // on the way.
    composed.push_back(*rc);
    HostedEditor::OnUpdate(ctx, rc);
  }
  std::vector<tagLumRect> composed;
};

TEST_F(VstEditorViewTest, AChangeComposesOnlyItsOwnAreaOfTheView) {
  editors.push_back(std::make_unique<ComposingEditor>(effect.get(), &log, false));
  auto* editor = static_cast<ComposingEditor*>(editors.back().get());
  WindowRef host = NewHost(kWindowCompositingAttribute);
  ASSERT_TRUE(editor->open(host));
  // Without this flush and render the area marked by the opening would still be pending and join
  // the small one measured below.
  editor->FlushUpdateRect();  // what the opening marked
  Render(host);
  ASSERT_EQ(kPanel, PixelAt(host, 60, 40));

  // The layer changes whole, but only an 8 x 8 light's area is marked, as the tempo LED's blink marks it.
  constexpr uint32_t kLit = 0xFFCC3300;
  // Paint changes the layer's picture but not yet the window. If the whole view were composed,
  // (68, 47) would turn lit too; right and bottom are exclusive, so 67 and 47 are the last lit
  // column and row.
  editor->layer->Paint(kLit);
  editor->composed.clear();
  tagLumRect light{60, 40, 68, 48};
  editor->AddUpdateRect(&light);
  editor->FlushUpdateRect();
  Render(host);
  ASSERT_EQ(1u, editor->composed.size());
  const tagLumRect& c = editor->composed[0];
  EXPECT_EQ((std::vector<int>{60, 40, 68, 48}), (std::vector<int>{c.left, c.top, c.right, c.bottom}));
  EXPECT_EQ(kLit, PixelAt(host, 60, 40));
  EXPECT_EQ(kLit, PixelAt(host, 67, 47));
  EXPECT_EQ(kPanel, PixelAt(host, 68, 47)) << "the rest of the view is not composed again";
  EXPECT_EQ(kPanel, PixelAt(host, 59, 40));
}

TEST_F(VstEditorViewTest, ClickWhoseButtonIsAlreadyUpIsPressAndLeftRelease) {
  struct Case {
    EventMouseButton button;
    UInt32 mods;
    UInt32 count;
    const char* press;
  };
  const Case cases[] = {
      {kEventMouseButtonPrimary, 0, 1, "down"},
      {kEventMouseButtonPrimary, controlKey, 1, "rdown"},  // a control-click is a right click
      {kEventMouseButtonSecondary, 0, 1, "rdown"},
      {kEventMouseButtonPrimary, 0, 2, "double"},
      {kEventMouseButtonSecondary, 0, 2, "rdouble"},
  };
  HostedEditor* editor = NewEditor();
  ASSERT_TRUE(editor->open(NewHost(kWindowCompositingAttribute)));
  // Screen (5, 5) would reach the knob as (-135, -125), so an up at (5, 5) in the knob shows that
  // the click's own location was used for both halves.
  compat::headless::MouseMove(ScreenPt(5, 5));  // a tracking loop would release over there
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    log.clear();
    EXPECT_EQ(noErr, SendClick(editor, 45, 35, c.button, c.mods, c.count));
    // The release is "up" for right presses too, whereas the host's mouse call gives "rup" after a
    // control-click.
    EXPECT_EQ((CallLog{Call("knob", c.press, 5, 5), Call("knob", "up", 5, 5)}), log);
  }
}

TEST_F(VstEditorViewTest, ViewAnswersTheToolboxQueries) {
  HostedEditor* editor = NewEditor();
  ASSERT_TRUE(editor->open(NewHost(kWindowCompositingAttribute)));
  ControlRef view = editor->GetView();
  struct Query {
    UInt32 eventClass, kind;
    OSType param, type;
    UInt32 expected;
    OSStatus status;
  };
  const Query queries[] = {
      {kEventClassControl, kEventControlHitTest, kEventParamControlPart, typeControlPartCode, 0xFFFE, noErr},
      {kEventClassControl, kEventControlInitialize, kEventParamControlFeatures, typeUInt32, 0x1126, noErr},
      {kEventClassControl, kEventControlGetClickActivation, kEventParamClickActivation, typeClickActivationResult, 3,
       noErr},
      {kEventClassControl, 1003, kEventParamControlPart, typeControlPartCode, 0, eventNotHandledErr},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(q.kind);
    EventRef event = nullptr;
    CreateEvent(nullptr, q.eventClass, q.kind, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    // The status eventNotHandledErr in the last row lets the toolbox carry the event on to the
    // next handler.
    EXPECT_EQ(q.status, SendEventToEventTarget(event, GetControlEventTarget(view)));
    // Zeroed because a part code is 16 bits wide and fills half of it, and because the unhandled
    // event brings no parameter and must leave 0.
    UInt32 value = 0;
    GetEventParameter(event, q.param, q.type, nullptr, sizeof value, nullptr, &value);
    EXPECT_EQ(q.expected, value);
    ReleaseEvent(event);
  }
}

TEST_F(VstEditorViewTest, TwoEditorsRegisterAClassEach) {
  HostedEditor* first = NewEditor();
  HostedEditor* second = NewEditor();
  ASSERT_TRUE(first->open(NewHost(kWindowCompositingAttribute)));
  ASSERT_TRUE(second->open(NewHost(kWindowCompositingAttribute)));
  EXPECT_NE(nullptr, first->GetView());
  EXPECT_NE(nullptr, second->GetView()) << "a class id already taken would leave the second editor without a view";
}

TEST_F(VstEditorViewTest, CompositingCanBeTurnedOff) {
  HostedEditor* editor = NewEditor();
  // Called before open, since open decides whether a view is made.
  editor->DisableCompositing();
  WindowRef host = NewHost(kWindowCompositingAttribute);
  ASSERT_TRUE(editor->open(host));
  EXPECT_EQ(nullptr, editor->GetView());
  // No Render follows: without a view the draw reaches the window at once.
  editor->draw(nullptr);
  EXPECT_EQ(kPanel, PixelAt(host, 0, 0)) << "drawn into the window's port";
}

}  // namespace
}  // namespace zemra::test

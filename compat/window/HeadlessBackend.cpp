// The headless window backend: nothing is shown; popup choices, drags and mouse tracking come from the
// test's script.
#include <deque>
#include <string>

#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessPopups.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/WindowState.h"

using namespace compat::window_internal;

namespace {

// The kind decides which field counts: text for kText, choice for kChoice, neither for kDismiss.
struct PopupAnswer {
  enum Kind { kText, kChoice, kDismiss } kind;
  std::string text;
  long choice = 0;
};

// The three queues are used up from the front as the backend is asked; the two popup records only
// grow until ClearWindowScript.
struct Script {
  std::deque<PopupAnswer> popups;
  std::deque<std::vector<compat::DragStep>> drags;
  std::deque<compat::TrackingStep> tracking;
  std::vector<std::string> popupLog;
  std::vector<Point> popupPoints;
};

Script& TheScript() {
  static Script s;
  return s;
}

class HeadlessWindowBackend : public compat::WindowBackend {
 public:
  const char* Name() const override { return "headless"; }

  long PopUpMenuSelect(MenuRef menu, Point at, short) override {
    Script& s = TheScript();
    const std::string shown = DescribeMenu(menu);
    // Both records are written before an answer is sought, so an unscripted popup appears in them
    // too, and the same index in each means the same popup.
    s.popupLog.push_back(shown);
    s.popupPoints.push_back(at);
    if (s.popups.empty()) {
      compat::headless::ReportUnscriptedModal("popup menu: " + shown);
      return 0;
    }
    PopupAnswer a = s.popups.front();
    s.popups.pop_front();
    switch (a.kind) {
      case PopupAnswer::kDismiss:
        return 0;
      case PopupAnswer::kChoice:
        return a.choice;
      case PopupAnswer::kText:
        break;
    }
    // The text can be looked up only now that the menu is known. The answer is already used up,
    // even if no item matches.
    long choice = FindMenuChoice(menu, a.text);
    if (!choice) compat::headless::ReportUnscriptedModal("popup menu without an enabled \"" + a.text + "\": " + shown);
    return choice;
  }

  std::vector<compat::DragStep> TrackDrag(DragRef, Point) override {
    Script& s = TheScript();
    if (s.drags.empty()) {
      compat::headless::ReportUnscriptedModal("drag");
      // The empty list makes the TrackDrag call in Drags.cpp return userCanceledErr.
      return {};
    }
    std::vector<compat::DragStep> steps = std::move(s.drags.front());
    s.drags.pop_front();
    return steps;
  }

  compat::TrackingStep TrackMouse(EventTimeout) override {
    Script& s = TheScript();
    // An empty queue is not reported as unscripted: the mouse-up lets a press-and-drag loop end.
    if (s.tracking.empty()) {
      Point where{};
      GetGlobalMouse(&where);
      return compat::TrackingStep{kMouseTrackingMouseUp, where, GetCurrentKeyModifiers()};
    }
    compat::TrackingStep step = s.tracking.front();
    s.tracking.pop_front();
    return step;
  }
};

// Starts out with a headless backend and never holds null, which CurrentWindowBackend relies on
// when it dereferences it.
std::unique_ptr<compat::WindowBackend>& Backend() {
  static std::unique_ptr<compat::WindowBackend> backend = std::make_unique<HeadlessWindowBackend>();
  return backend;
}

}  // namespace

namespace compat {

WindowBackend& CurrentWindowBackend() { return *Backend(); }

void InstallWindowBackend(std::unique_ptr<WindowBackend> backend) {
  // A null backend is ignored and the present one stays. Replacing it destroys the old one, so
  // don't keep a reference from CurrentWindowBackend across this call.
  if (backend) Backend() = std::move(backend);
}

// The script lives outside the backend object, so entries already queued survive this.
void InstallHeadlessWindowBackend() { Backend() = std::make_unique<HeadlessWindowBackend>(); }

}  // namespace compat

namespace compat::headless {

void ExpectPopupItem(const std::string& text) { TheScript().popups.push_back({PopupAnswer::kText, text, 0}); }

void ExpectPopupChoice(MenuID menuId, MenuItemIndex item) {
  // The menu id goes in the high 16 bits and the item in the low ones: menu 128, item 3 gives
  // 8388611. The UInt16 cast keeps a negative id from spreading its sign into the higher bits.
  TheScript().popups.push_back({PopupAnswer::kChoice, {}, (long(UInt16(menuId)) << 16) | long(item)});
}

void ExpectPopupDismiss() { TheScript().popups.push_back({PopupAnswer::kDismiss, {}, 0}); }

const std::vector<std::string>& PopupLog() { return TheScript().popupLog; }
const std::vector<Point>& PopupPoints() {
  return TheScript().popupPoints;
}

void ExpectDrag(const std::vector<DragStep>& steps) { TheScript().drags.push_back(steps); }

void ExpectTracking(const std::vector<TrackingStep>& steps) {
  // Steps of successive calls join into one queue, and each TrackMouse takes one step, whereas a
  // drag takes its whole list at once.
  TheScript().tracking.insert(TheScript().tracking.end(), steps.begin(), steps.end());
}

// A drag counts once however many steps it has: two popups, one drag of five steps and three
// tracking steps give 6.
size_t PendingWindowScriptEntries() {
  const Script& s = TheScript();
  return s.popups.size() + s.drags.size() + s.tracking.size();
}

void ClearWindowScript() {
  Script& s = TheScript();
  s.popups.clear();
  s.drags.clear();
  s.tracking.clear();
  s.popupLog.clear();
  s.popupPoints.clear();
}

}  // namespace compat::headless

// The window "SettingWindow" of the nib "SettingWindow": a tab control over three panes (audio, MIDI,
// options) and the buttons below them. Its controls show the window's model (SettingWindow.h); a hit on
// one puts the control's value into the model, runs what the control does, and shows the model again.
#include <cstdio>
#include <string>
#include <vector>

#include "compat/toolbox/CFUtil.h"
#include "compat/window/WindowToolbox.h"
#include "standalone/Alerts.h"
#include "standalone/ShellParts.h"
#include "standalone/settings/SettingWindow.h"

namespace {

// Null until CreateSettingWindowFromNib succeeds and again after ForgetSettingWindow. While it is
// null, Grab finds no control and ShowSettingWindowControls returns at once, so the model can
// change without a window.
WindowRef settingWindow = nullptr;
// Counted from 1, like the tab control's value and the pane ids, so all three can be compared and
// passed on without conversion.
int lastPaneSelected = 1;

constexpr short kWidth = 500, kHeight = 326;
constexpr short kLabelWidth = 130, kRow = 30, kFirstRow = 56, kLeft = 28, kRight = 468, kPopupHeight = 22;
// A control is found again by signature plus id. For kMidi the id is the index into the model's
// midi array (0 to 3), for kText the index into its text array (0 to 2). Plain labels get
// signature 0, since nothing looks them up.
constexpr OSType kTab = MakeOSType("MTAB"), kPane = MakeOSType("TABP"), kOutput = MakeOSType("OUTP"),
                 kStream = MakeOSType("STRM"), kChannel = MakeOSType("CHAN"), kBuffer = MakeOSType("BFSZ"),
                 kClock = MakeOSType("CLOK"), kMidi = MakeOSType("MIDI"), kAutoStop = MakeOSType("fSTO"),
                 kStopPercent = MakeOSType("bSTO"), kKnob = MakeOSType("KNOB"), kText = MakeOSType("STTX"),
                 kOK = MakeOSType("OK  "), kSet = MakeOSType("SETU"), kCancel = MakeOSType("CNCL");

// Owns a CFString made from a localisation key's text.
struct Localized {
  // The key string is needed only for the lookup and released at once; the resulting text lives as
  // long as the object.
  explicit Localized(const char* key) {
    CFStringRef k = compat::Utf8ToCFString(key);
    text = compat::Utf8ToCFString(LocalizedText(k));
    CFRelease(k);
  }
  ~Localized() { CFRelease(text); }
  // A copy would hold the same reference, and both destructors would release it.
  Localized(const Localized&) = delete;
  Localized& operator=(const Localized&) = delete;
  CFStringRef text;
};

Rect At(short top, short left, short height, short right) { return Rect{top, left, short(top + height), right}; }

// With a pane given, the control is embedded in it and is hidden and shown along with it. With a
// null pane it stays at window level, as the tab control and the buttons do.
void Identify(ControlRef c, OSType signature, SInt32 id, ControlRef pane) {
  const ControlID cid{signature, id};
  SetControlID(c, &cid);
  if (pane) EmbedControl(c, pane);
}

// Rows count from 0 and set the top edge: row 3 starts at 56 + 3 * 30 = 146. The menu starts
// without items; ShowPopup fills it from the model.
ControlRef Popup(WindowRef w, ControlRef pane, short row, const char* label, OSType signature, SInt32 id) {
  const Rect r = At(short(kFirstRow + row * kRow), kLeft, kPopupHeight, kRight);
  ControlRef c = nullptr;
  // The temporary Localized lives until the end of the whole call expression, so its string is
  // valid while the control is being created.
  CreatePopupButtonControl(w, &r, Localized(label).text, -12345, false, kLabelWidth, 0, 0, &c);
  Identify(c, signature, id, pane);
  return c;
}

ControlRef Text(WindowRef w, ControlRef pane, const Rect& r, const char* text, OSType signature, SInt32 id) {
  ControlRef c = nullptr;
  CreateStaticTextControl(w, &r, Localized(text).text, nullptr, &c);
  Identify(c, signature, id, pane);
  return c;
}

// A button is 74 wide: OK starts at 500 - 86 = 414 and ends at 488, level with the tab control's
// right edge. Command 0 sets no command ID; ControlHit tells the buttons apart by signature.
void Button(WindowRef w, short left, const char* title, OSType signature, UInt32 command) {
  const Rect r = At(kHeight - 38, left, 24, short(left + 74));
  ControlRef c = nullptr;
  CreatePushButtonControl(w, &r, Localized(title).text, &c);
  Identify(c, signature, 0, nullptr);
  if (command) SetControlCommandID(c, command);
}

void BufferMoved(ControlRef c, ControlPartCode);
void PercentMoved(ControlRef c, ControlPartCode);

// Creates the controls with placeholder values and empty menus; the real contents come from
// ShowSettingWindowControls. Only a failure to create the window or the tab control is reported to
// the caller.
OSStatus BuildSettingWindow(WindowRef* out) {
  const Rect bounds{120, 120, short(120 + kHeight), short(120 + kWidth)};
  OSStatus status = CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, out);
  if (status != noErr) return status;
  WindowRef w = *out;
  Localized audio("Audio"), midi("MIDI"), options("Options");
  const ControlTabEntry tabs[] = {{nullptr, audio.text, true}, {nullptr, midi.text, true}, {nullptr, options.text, true}};
  const Rect tabBounds{12, 12, short(kHeight - 50), short(kWidth - 12)};
  ControlRef tab = nullptr;
  if ((status = CreateTabsControl(w, &tabBounds, kControlTabSizeLarge, kControlTabDirectionNorth, 3, tabs, &tab)))
    return status;
  Identify(tab, kTab, 1, nullptr);
  ControlRef panes[3] = {};
  // The three panes share the same bounds, so just one may be visible at a time. Their ids 1 to 3
  // equal the tab values that select them.
  for (int i = 0; i < 3; ++i) {
    const Rect r{44, 20, short(kHeight - 56), short(kWidth - 20)};
    CreateUserPaneControl(w, &r, kControlSupportsEmbedding, &panes[i]);
    Identify(panes[i], kPane, i + 1, tab);
  }

  // Audio: device, format, channels, clock, buffer.
  Popup(w, panes[0], 0, "Output device", kOutput, 0);
  Popup(w, panes[0], 1, "Format", kStream, 0);
  Popup(w, panes[0], 2, "Output channels", kChannel, 0);
  Popup(w, panes[0], 3, "Clock source", kClock, 0);
  const short bufferTop = kFirstRow + 4 * kRow;
  Text(w, panes[0], At(bufferTop, kLeft, kPopupHeight, kLeft + kLabelWidth), "Buffer size", 0, 0);
  const Rect slider = At(bufferTop, kLeft + kLabelWidth, kPopupHeight, 368);
  ControlRef buffer = nullptr;
  // The range 0 to 0 is a placeholder until the model's range is shown. BufferMoved follows the
  // thumb while it is dragged; the release arrives separately as a control hit and runs
  // bufferSliderReleased.
  CreateSliderControl(w, &slider, 0, 0, 0, kControlSliderDoesNotPoint, 0, true, &BufferMoved, &buffer);
  Identify(buffer, kBuffer, 0, panes[0]);
  Text(w, panes[0], At(bufferTop, 376, kPopupHeight, 420), "(0)", kText, 0);
  Text(w, panes[0], At(bufferTop, 420, kPopupHeight, 456), "0.00", kText, 1);
  Text(w, panes[0], At(bufferTop, 458, kPopupHeight, kRight + 8), "ms", 0, 0);

  // MIDI: three inputs and the clock source.
  char label[32];
  // The id is the 0-based slot that midiPopupChanged expects, while the label counts from 1: slot
  // 0 reads "MIDI input 1".
  for (int i = 0; i < 3; ++i) {
    std::snprintf(label, sizeof label, "MIDI input %d", i + 1);
    Popup(w, panes[1], short(i), label, kMidi, i);
  }
  Popup(w, panes[1], 3, "MIDI clock", kMidi, 3);

  // Options: auto stop and the knob mode.
  ControlRef stop = nullptr;
  const Rect check = At(kFirstRow, kLeft, kPopupHeight, kRight);
  CreateCheckBoxControl(w, &check, Localized("Stop audio when the CPU load stays above the limit").text, 0, true, &stop);
  Identify(stop, kAutoStop, 0, panes[2]);
  Text(w, panes[2], At(kFirstRow + kRow, kLeft, kPopupHeight, kLeft + kLabelWidth), "CPU limit", 0, 0);
  const Rect percentBounds = At(kFirstRow + kRow, kLeft + kLabelWidth, kPopupHeight, 420);
  ControlRef percent = nullptr;
  CreateSliderControl(w, &percentBounds, 100, 1, 100, kControlSliderDoesNotPoint, 0, true, &PercentMoved, &percent);
  Identify(percent, kStopPercent, 0, panes[2]);
  Text(w, panes[2], At(kFirstRow + kRow, 428, kPopupHeight, kRight), "100%", kText, 2);
  Popup(w, panes[2], 2, "Knob mode", kKnob, 0);

  Button(w, kWidth - 258, "Cancel", kCancel, 0);
  Button(w, kWidth - 172, "Set", kSet, 0);
  Button(w, kWidth - 86, "OK", kOK, 0);
  // Everything is hidden first, then pane 1 is shown, so that the tab value, the visible pane and
  // lastPaneSelected agree from the start. SelectPane relies on that agreement.
  for (int i = 0; i < 3; ++i) HideControl(panes[i]);
  SetControl32BitValue(tab, 1);
  ShowControl(panes[0]);
  lastPaneSelected = 1;
  SetWindowTitleWithCFString(w, Localized("Settings").text);
  return noErr;
}

ControlRef Grab(OSType signature, SInt32 id) {
  const ControlID cid{signature, id};
  ControlRef c = nullptr;
  if (settingWindow) GetControlByID(settingWindow, &cid, &c);
  return c;
}

// An unchanged text is left alone, as this runs for all three texts on every refresh, including
// each step of a slider drag.
void ShowText(SInt32 id, const std::string& text) {
  ControlRef c = Grab(kText, id);
  if (!c || compat::headless::ControlText(c) == text) return;
  CFStringRef s = compat::Utf8ToCFString(text);
  SetControlData(c, 0, kControlStaticTextCFStringTag, sizeof s, &s);
  CFRelease(s);
}

void ShowActive(ControlRef c, bool active) {
  if (IsControlEnabled(c) == active) return;
  active ? EnableControl(c) : DisableControl(c);
}

void ShowRange(ControlRef c, int minimum, int maximum, int value) {
  if (GetControl32BitMinimum(c) != minimum) SetControl32BitMinimum(c, minimum);
  if (GetControl32BitMaximum(c) != maximum) SetControl32BitMaximum(c, maximum);
  if (GetControl32BitValue(c) != value) SetControl32BitValue(c, value);
}

// Compares the count and the texts only. Enabled state and check marks may differ, since ShowPopup
// sets those on every pass whether or not the menu is rebuilt.
bool SameItems(MenuRef menu, const PopupModel& p) {
  if (CountMenuItems(menu) != p.Count()) return false;
  for (int i = 0; i < p.Count(); ++i) {
    CFStringRef text = nullptr;
    std::string utf8;
    if (CopyMenuItemTextAsCFString(menu, MenuItemIndex(i + 1), &text) == noErr) {
      compat::CFStringToUtf8(text, utf8);
      CFRelease(text);
    }
    if (utf8 != p.items[size_t(i)]) return false;
  }
  return true;
}

void ShowPopup(ControlRef c, const PopupModel& p, bool markSelected) {
  MenuRef menu = GetControlPopupMenuHandle(c);
  if (!c || !menu) return;
  // The menu is emptied and refilled only when an item's text or the count changed; otherwise the
  // existing items stay and only their state is updated.
  const bool rebuilt = !SameItems(menu, p);
  if (rebuilt) {
    while (CountMenuItems(menu)) DeleteMenuItem(menu, CountMenuItems(menu));
    for (const std::string& item : p.items) {
      CFStringRef s = compat::Utf8ToCFString(item);
      // Inserting after the current last item appends, which keeps the model's order: with two
      // items present, the next one goes in after item 2.
      InsertMenuItemTextWithCFString(menu, s, CountMenuItems(menu), 0, 0);
      CFRelease(s);
    }
  }
  for (int i = 0; i < p.Count(); ++i) {
    p.enabled[size_t(i)] ? EnableMenuItem(menu, MenuItemIndex(i + 1)) : DisableMenuItem(menu, MenuItemIndex(i + 1));
    CheckMenuItem(menu, MenuItemIndex(i + 1), markSelected && i + 1 == p.value);
  }
  // syncPopupButtonToMenu: the range covers the items, 0 to 0 when there are none.
  ShowRange(c, p.Count() ? 1 : 0, p.Count(), p.value);
  ShowActive(c, p.active);
  if (rebuilt) Draw1Control(c);
}

// Runs during the drag and only updates the value and the latency text. The work tied to the final
// value waits for the release in ControlHit.
void BufferMoved(ControlRef c, ControlPartCode) {
  SettingWindowControls().buffer.value = GetControl32BitValue(c);
  setLatencyString();
  ShowSettingWindowControls();
}

// Popup items count from 1 and knob modes from 0, hence the subtraction: item 3 is passed on as
// mode 2. The other two settings are handed back unchanged.
void PercentMoved(ControlRef c, ControlPartCode) {
  SettingWindowModel& m = SettingWindowControls();
  SetSettingDialogOtherSettings(m.autoStop, GetControl32BitValue(c), m.knob.value - 1);
  ShowSettingWindowControls();
}

// Relies on lastPaneSelected naming the visible pane; choosing that pane again does nothing.
void SelectPane(int pane) {
  if (pane == lastPaneSelected) return;
  HideControl(Grab(kPane, lastPaneSelected));
  ShowControl(Grab(kPane, pane));
  lastPaneSelected = pane;
}

// The control's value into the model and what the control does.
void ControlHit(ControlRef c) {
  SettingWindowModel& m = SettingWindowControls();
  ControlID id{};
  GetControlID(c, &id);
  const int v = GetControl32BitValue(c);
  switch (id.signature) {
    case kTab: return SelectPane(v);
    case kOK:
      // The window closes only if the settings were applied. After a failure it stays open, so the
      // choices can be corrected.
      if (setupPressed(true)) HideWindow(settingWindow);
      return;
    // Applies and saves just as OK does, but the window stays open whatever the result.
    case kSet: setupPressed(true); return;
    case kCancel:
      HideWindow(settingWindow);
      recoverAfterCancel();
      return;
    case kOutput:
      m.output.value = v;
      // Item 1 is "no device", so item 3 means device 2. Format 0 asks for the first enabled
      // format, as the former choice belonged to the former device.
      return outChanged(v - 1, 0);
    case kStream:
      m.stream.value = v;
      return streamChanged();
    case kChannel: m.channel.value = v; return;
    case kClock: m.clock.value = v; return;
    case kBuffer:
      m.buffer.value = v;
      return bufferSliderReleased();
    case kMidi:
      // The clock entry is simply stored. For an input, the new item is handed over without
      // storing it here, because midiPopupChanged also has to give the former item back to the
      // other two popups.
      if (id.id == 3) {
        m.midi[3].value = v;
        return;
      }
      midiPopupChanged(id.id, v);
      // The clock must be one of the chosen inputs, so its list is rebuilt after each input
      // change. The endpoint selected so far is read first and passed in as the one to select
      // again.
      return UpdateClockSourcePopup(SelectedClockEndpoint());
    case kAutoStop: m.autoStop = v != 0; return;
    case kStopPercent: return SetSettingDialogOtherSettings(m.autoStop, v, m.knob.value - 1);
    case kKnob: m.knob.value = v; return;
    default: return;
  }
}

OSStatus eventHandler(EventHandlerCallRef, EventRef event, void*) {
  // Returning noErr marks the close as handled, which keeps the toolbox's standard handler from
  // disposing of the window.
  if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowClose) {
    HideWindow(settingWindow);  // closing only hides: the controls stay as they are
    return noErr;
  }
  ControlRef c = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c);
  try {
    if (c) ControlHit(c);
  } catch (...) {
    // A failing control ends its action; the window goes on.
  }
  // Runs after a failed action too, so the controls show what the model really holds and not what
  // was clicked.
  ShowSettingWindowControls();
  return noErr;
}

}  // namespace

void RegisterSettingWindowNib() { compat::RegisterNibWindow("SettingWindow", "SettingWindow", &BuildSettingWindow); }

OSStatus CreateSettingWindowFromNib(IBNibRef nib) {
  return CreateWindowFromNib(nib, CFSTR("SettingWindow"), &settingWindow);
}
WindowRef getSettingWindow() { return settingWindow; }
// Only drops the reference; the window itself is not disposed of here.
void ForgetSettingWindow() { settingWindow = nullptr; }

// Needs the window to exist already. The count passed must match the number of entries in the
// event list.
void InstallSettingWindowEventHandler() {
  const EventTypeSpec events[] = {{kEventClassControl, kEventControlHit}, {kEventClassWindow, kEventWindowClose}};
  InstallEventHandler(GetWindowEventTarget(settingWindow), &eventHandler, 2, events, nullptr, nullptr);
}

// Copies the model to the controls, never the other way. It can be called after any change, as
// values, ranges and texts are written only where they differ.
void ShowSettingWindowControls() {
  if (!settingWindow) return;
  const SettingWindowModel& m = SettingWindowControls();
  ShowPopup(Grab(kOutput, 0), m.output, false);
  ShowPopup(Grab(kStream, 0), m.stream, false);
  ShowPopup(Grab(kChannel, 0), m.channel, false);
  ShowPopup(Grab(kClock, 0), m.clock, false);
  for (int i = 0; i < 4; ++i) ShowPopup(Grab(kMidi, i), m.midi[i], false);
  // Only the knob popup gets a check mark on its selected item.
  ShowPopup(Grab(kKnob, 0), m.knob, true);
  if (ControlRef b = Grab(kBuffer, 0)) {
    ShowRange(b, m.buffer.minimum, m.buffer.maximum, m.buffer.value);
    ShowActive(b, m.buffer.active);
  }
  if (ControlRef s = Grab(kAutoStop, 0); s && GetControl32BitValue(s) != int(m.autoStop))
    SetControl32BitValue(s, m.autoStop);
  if (ControlRef p = Grab(kStopPercent, 0); p && GetControl32BitValue(p) != m.autoStopPercent.value)
    SetControl32BitValue(p, m.autoStopPercent.value);
  for (int i = 0; i < 3; ++i) ShowText(i, m.text[i]);
}

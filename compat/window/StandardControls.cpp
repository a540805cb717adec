// The toolbox's standard controls (progress bar, static text, push button) drawn into their window's port
// with the editor's look, and push buttons pressed by the mouse and by Return, Enter and Escape.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "compat/window/StandardLook.h"
#include "compat/window/WindowBackend.h"
#include "compat/window/WindowState.h"

using namespace compat::window_internal;
namespace look = compat::look;

namespace {

constexpr OSType kProgressBar = MakeOSType("pbar"), kStaticText = MakeOSType("stxt"),
                 kPushButton = MakeOSType("push");
constexpr int kPercentRoom = 44;  // right of a progress bar's track: "100%"
constexpr char kEscape = 0x1B, kReturn = 0x0D, kEnter = 0x03;

ControlRef g_pressed = nullptr;  // the push button the mouse holds down

bool IsStandard(ControlRef c) {
  return c && (c->kind == kProgressBar || c->kind == kStaticText || c->kind == kPushButton || IsThemeControl(c));
}

bool Inside(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

int Percent(ControlRef c) {
  const long long span = (long long)c->maximum - c->minimum;
  return span <= 0 ? 0 : int(((long long)c->value - c->minimum) * 100 / span);
}

void DrawProgressBar(look::Painter& p, ControlRef c, int x, int y, int w, int h) {
  const bool label = w > 2 * kPercentRoom;
  const int track = label ? w - kPercentRoom : w;
  p.Fill(x, y, w, h, look::kPanel);
  p.Frame(x, y, track, h, look::kPanelEdge);
  p.Fill(x + 1, y + 1, track - 2, h - 2, look::kField);
  p.Fill(x + 1, y + 1, (track - 2) * Percent(c) / 100, h - 2, look::kHighlight);
  if (!label) return;
  char text[8];
  std::snprintf(text, sizeof text, "%d%%", Percent(c));
  const int width = p.TextWidth(text, look::kTextSize, false);
  // Clipped to the bar like every control's text: unclipped, the text is painted through the whole window.
  p.ClippedText(x + w - width, y + (h + 9) / 2, text, look::kTextSize, false, look::kText, x + track, y, w - track, h);
}

void DrawPushButton(look::Painter& p, ControlRef c, int x, int y, int w, int h) {
  const bool lit = c == g_pressed || (c->enabled && c->commandID == kHICommandOK);
  p.Fill(x, y, w, h, lit ? look::kHighlight : look::kButton);
  p.Frame(x, y, w, h, look::kPanelEdge);
  const int width = p.TextWidth(c->text, look::kTextSize, false);
  const uint32_t colour = !c->enabled ? look::kDimText : lit ? look::kHighlightText : look::kText;
  p.ClippedText(x + std::max(4, (w - width) / 2), y + (h + 9) / 2, c->text, look::kTextSize, false, colour, x + 1,
                y + 1, w - 2, h - 2);
}

void Draw(look::Painter& p, ControlRef c) {
  const Rect& b = c->bounds;
  const int x = b.left, y = b.top, w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;
  if (!ShownInWindow(c)) return;
  if (IsThemeControl(c)) return DrawThemeControl(p, c);
  if (c->kind == kProgressBar) return DrawProgressBar(p, c, x, y, w, h);
  if (c->kind == kPushButton) return DrawPushButton(p, c, x, y, w, h);
  p.Fill(x, y, w, h, look::kPanel);
  // Lines (the progress window's stage and its progress) sit as a block in the middle of the box.
  std::vector<std::string> lines(1);
  for (char ch : c->text) {
    if (ch == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(ch);
  }
  int baseline = y + (h + 9) / 2 - int(lines.size() - 1) * look::kLineHeight / 2;
  for (const std::string& line : lines) {
    p.ClippedText(x, baseline, line, look::kTextSize, false, c->enabled ? look::kText : look::kDimText, x, y, w, h);
    baseline += look::kLineHeight;
  }
}

// The push button of the window whose command is `command`, when it can be pressed.
ControlRef ButtonWithCommand(WindowRef window, UInt32 command) {
  if (!IsLiveWindow(window)) return nullptr;
  for (ControlRef c : window->controls)
    if (c->kind == kPushButton && c->commandID == command && c->enabled && ShownInWindow(c)) return c;
  return nullptr;
}

}  // namespace

namespace compat::window_internal {

void DrawStandardControl(ControlRef control) {
  if (!IsStandard(control) || !IsLiveWindow(control->owner) || !control->owner->visible) return;
  // What a hidden control or pane covered may belong to others: the whole window is drawn again.
  if (!ShownInWindow(control) || control->kind == MakeOSType("upan")) return DrawStandardWindow(control->owner);
  look::Painter painter(GetWindowPort(control->owner));
  Draw(painter, control);
  compat::CurrentWindowBackend().PortFlushed(control->owner, control->bounds);
}

void DrawStandardWindow(WindowRef window) {
  if (!IsLiveWindow(window) || std::none_of(window->controls.begin(), window->controls.end(), IsStandard)) return;
  CGrafPtr port = GetWindowPort(window);
  Rect bounds{};
  GetPortBounds(port, &bounds);
  look::Painter painter(port);
  painter.Fill(0, 0, bounds.right, bounds.bottom, look::kPanel);
  for (ControlRef c : window->controls)
    if (IsStandard(c)) Draw(painter, c);
  compat::CurrentWindowBackend().PortFlushed(window, bounds);
}

bool PressStandardButton(WindowRef window, Point where) {
  if (!IsLiveWindow(window)) return false;
  const Point local{short(where.v - window->bounds.top), short(where.h - window->bounds.left)};
  for (auto it = window->controls.rbegin(); it != window->controls.rend(); ++it) {
    ControlRef c = *it;
    if (!ShownInWindow(c)) continue;
    if (PressThemeControl(c, local)) return true;
    if (c->kind != kPushButton || !Inside(c->bounds, local)) continue;
    if (!c->enabled) return true;  // a disabled button swallows the press
    g_pressed = c;
    DrawStandardControl(c);
    return true;
  }
  return false;
}

bool ReleaseStandardButton(Point where) {
  if (!g_pressed) return false;
  ControlRef c = g_pressed;
  g_pressed = nullptr;
  DrawStandardControl(c);
  const Point local{short(where.v - c->owner->bounds.top), short(where.h - c->owner->bounds.left)};
  if (Inside(c->bounds, local)) compat::headless::ClickControl(c);
  return true;
}

bool KeyStandardButton(WindowRef window, char character) {
  ControlRef button = nullptr;
  if (character == kEscape) button = ButtonWithCommand(window, kHICommandCancel);
  if (character == kReturn || character == kEnter) button = ButtonWithCommand(window, kHICommandOK);
  return button && compat::headless::ClickControl(button);
}

void StandardControlGone(ControlRef control) {
  if (g_pressed == control) g_pressed = nullptr;
  ThemeControlGone(control);
}

}  // namespace compat::window_internal

// Standard alerts drawn by us in a dialog window over the window they belong to. Return or
// Enter presses the default button, Escape the cancel button, Tab moves the focus ring and Space
// presses the focused button; a button pressed and released under the pointer is the answer.
#include <algorithm>
#include <memory>
#include <sstream>

#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

constexpr int kWidth = 440, kMargin = 16, kTextLeft = 68, kIcon = 36, kLineHeight = 17, kButtonHeight = 26;
constexpr double kCaptionSize = 13, kMessageSize = 12;

// Words of the text in lines that fit the width; the text's own line breaks stay.
std::vector<std::string> Wrap(const std::string& text, int width, double size) {
  std::vector<std::string> lines;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && Canvas::TextWidth(longer, size) > width) {
        lines.push_back(line);
        longer = word;
      }
      line = longer;
    }
    lines.push_back(line);
  }
  return lines;
}

class AlertWindow : public WindowModal {
 public:
  AlertWindow(Session& s, const AlertRequest& a) : WindowModal(s), alert(a) {
    const int textWidth = kWidth - kTextLeft - kMargin;
    caption = Wrap(alert.caption, textWidth, kCaptionSize);
    message = Wrap(alert.message, textWidth, kMessageSize);
    if (alert.buttons.empty()) alert.buttons.push_back("OK");
    const int textHeight = int(caption.size() + message.size()) * kLineHeight + 8;
    height = kMargin + std::max(kIcon, textHeight) + kMargin + kButtonHeight + kMargin;
    // Item 1 on the right, item 2 left of it, item 3 at the far left.
    int right = kWidth - kMargin;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
      PushButton b;
      b.title = alert.buttons[i];
      b.width = std::max(84, Canvas::TextWidth(b.title, 12) + 28);
      b.height = kButtonHeight;
      b.y = height - kMargin - kButtonHeight;
      if (i < 2) {
        b.x = right - b.width;
        right = b.x - 12;
      } else {
        b.x = kTextLeft;
      }
      buttons.push_back(b);
    }
    focus = std::clamp(alert.defaultButton, 1, int(buttons.size())) - 1;
    Open(kWidth, height, alert.caption);
  }

  void Handle(const InputEvent& e) override {
    switch (e.kind) {
      case InputEvent::kExpose:
        Draw();
        break;
      case InputEvent::kButtonDown:
        pressed = ButtonAt(e.x, e.y);
        Draw();
        break;
      case InputEvent::kButtonUp: {
        const int at = ButtonAt(e.x, e.y);
        if (pressed >= 0 && at == pressed) Answer(at + 1);
        pressed = -1;
        Draw();
        break;
      }
      case InputEvent::kKeyDown:
        Key(e.charCode);
        break;
      default:
        break;
    }
  }

  int item = 0;

  void EndWithDefault() override { Answer(alert.DefaultItem()); }

 private:
  int ButtonAt(int x, int y) const {
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].Contains(x, y)) return int(i);
    return -1;
  }

  void Answer(int number) {
    item = number;
    done = true;
  }

  void Key(uint8_t c) {
    const int count = int(buttons.size());
    switch (c) {
      case kCharReturn:
      case kCharEnter:
        if (alert.defaultButton >= 1 && alert.defaultButton <= count) Answer(alert.defaultButton);
        break;
      case kCharEscape:
        if (alert.cancelButton >= 1 && alert.cancelButton <= count) Answer(alert.cancelButton);
        break;
      case kCharSpace:
        Answer(focus + 1);
        break;
      case kCharTab:
      case kCharLeft:
      case kCharRight:
        focus = (focus + (c == kCharRight ? count - 1 : 1)) % count;  // items run right to left
        Draw();
        break;
      default:
        break;
    }
  }

  void Draw() {
    using namespace colours;
    Canvas& c = *canvas;
    c.Fill(0, 0, kWidth, height, kPanel);
    c.Frame(0, 0, kWidth, height, kPanelEdge);
    static const uint32_t kIconColours[] = {0xD9473D, 0x3D7BD9, 0xE0B030, 0x8A9099};
    const int kind = std::clamp(alert.alertType, 0, 3);
    c.Fill(kMargin, kMargin, kIcon, kIcon, kIconColours[IsQuestion() ? 1 : kind]);
    c.Text(kMargin + kIcon / 2 - 4, kMargin + kIcon - 9, IsQuestion() ? "?" : kind == 1 ? "i" : "!", 22, true,
           kHighlightText);
    int baseline = kMargin + 13;
    for (const std::string& line : caption) {
      c.Text(kTextLeft, baseline, line, kCaptionSize, true, kText);
      baseline += kLineHeight;
    }
    baseline += 8;
    for (const std::string& line : message) {
      c.Text(kTextLeft, baseline, line, kMessageSize, false, kText);
      baseline += kLineHeight;
    }
    for (size_t i = 0; i < buttons.size(); ++i)
      buttons[i].Draw(c, int(i) + 1 == alert.defaultButton, int(i) == focus, int(i) == pressed);
    Present();
  }

  // A note or a plain alert that offers a choice asks something: it shows a question mark, not the note's "i".
  bool IsQuestion() const { return (alert.alertType == 1 || alert.alertType == 3) && alert.buttons.size() > 1; }

  AlertRequest alert;
  std::vector<std::string> caption, message;
  std::vector<PushButton> buttons;
  int height = 0;
  int focus = 0;
  int pressed = -1;
};

}  // namespace

int RunAlertWindow(Session& session, const AlertRequest& alert) {
  AlertWindow window(session, alert);
  if (!window.done) session.RunModal(window);
  if (window.item) return window.item;
  return alert.cancelButton > 0 ? alert.cancelButton : 1;
}

}  // namespace compat::x11

#pragma once
// The name fields that hand a click to their page, which opens the matching browser: the sound selector
// (a text, optionally stripped and numbered) and the image selector (a numbered picture over a name).
#include <cstdint>
#include <string>

#include "framework/LumControl.h"

struct tagLumBmpFontInfo;

// What the two selectors share: the frame over the page's background, the value inside the range, the
// text, and a press and release offered to the owner first.
class XESelectorBase : public CLumControl {
 public:
  void SetIntValue(int value, bool redraw) override;
  void SetPtrValue(void* text, bool redraw) override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;

  const std::string& GetText() const { return m_text; }
  int IsPressed() const { return m_bPressed ? 1 : 0; }
  int GetKind() const { return m_iKind; }
  tagLumBmpFontInfo* GetFont() const { return m_pFont; }
  int m_iMode = -1;  // the mode the page bound the selector in; -1 none

 protected:
  int CreateBase(int x, int y, CLumBmp* frame, CLumBmp* back, int backX, int backY, tagLumBmpFontInfo* font,
                 int id, int userValue);
  // The background (or a clear) and the frame, dimmed while disabled.
  void DrawFrame(CLumDrawContext* ctx);
  unsigned TextColour() const;

  int m_iKind = 0;
  tagLumBmpFontInfo* m_pFont = nullptr;
  std::string m_text;
  uint32_t m_uTextColour = 0;
  CLumBmp* m_pFrame = nullptr;
  CLumBmp* m_pBack = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
  bool m_bPressed = false;
};

struct SXESoundSelector {
  int kind;
  int x, y;
  CLumBmp* frame;  // the control's size
  CLumBmp* back;
  int backX, backY;
  tagLumBmpFontInfo* font;  // null: "FontGeneva9"
  int margin;
  int stripColon, stripParenthesis, number;
  uint32_t textColour;
  int markRoom = 0;  // the columns a browse mark takes at the right, kept clear of the text
};

class XESoundSelector : public XESelectorBase {
 public:
  // The fifteen kinds of value a selector picks, each with its browser.
  enum Kind {
    kDrumKit, kDrumSample, kEffect, kMultisample, kSound, kProgram, kArpPattern, kDrumProgram, kDrumPattern,
    kMacroPreset, kMacroPresetOff, kParameter, kAmsSource, kEasyEditTarget, kMacroParameter, kKindCount
  };

  int Create(const SXESoundSelector* param, int id, int userValue);
  void Draw(CLumDrawContext* ctx) override;
  void DrawText(CLumDrawContext* ctx);

  // The text as shown: stripped up to ": " and ")" and numbered as the flags say; the short form where the
  // plain face cannot hold the whole text in the room.
  std::string ShownText() const;
  // A shorter form of the text that follows (empty: none).
  void SetShortText(const std::string& text) { m_shortText = text; }
  // The face the text is drawn in: the plain face's condensed twin for a name the plain one cannot hold.
  tagLumBmpFontInfo* ShownFont() const;
  // The columns the text may take, between the margins.
  int TextRoom() const { return GetWidth() - 2 * m_iMargin - m_iMarkRoom; }

 protected:
  int m_iMargin = 0;
  int m_iMarkRoom = 0;
  int m_bStripColon = 0, m_bStripParenthesis = 0, m_bNumber = 0;
  std::string m_shortText;
};

struct SXEImageSelector {
  int kind;
  int x, y;
  const char* prefix;  // pictures are prefix + three digits
  CLumBmp* frame;
  CLumBmp* back;
  int backX, backY;
  tagLumBmpFontInfo* font;  // null: "FontGeneva9"
  uint32_t textColour;
};

class XEImageSelector : public XESelectorBase {
 public:
  static constexpr int kPictures = 50;

  int Create(const SXEImageSelector* param, int id, int userValue);
  void Draw(CLumDrawContext* ctx) override;
  void DrawImage(CLumDrawContext* ctx);
  void DrawText(CLumDrawContext* ctx);

  // The picture shown for the value: prefix + (value mod 50) in three digits.
  std::string PictureName() const;

 protected:
  std::string m_prefix;
  int m_iPictureMargin = 4, m_iTextOffset = 4;
};

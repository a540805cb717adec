/*
 * Pairs an editing engine with the listener interface it calls back. The owner passes a listener
 * to the constructor, sets the drawing parameters, then forwards keys, mouse events, idle ticks
 * and draw calls. The listener, strip and font are held as raw pointers and not freed here, so
 * they must stay valid while the engine uses them. Positions are byte indexes from 0 to the text
 * length, and a selection excludes the byte at its end.
 */
#pragma once
// The single-line text editor that controls embed while the user types in place. It owns the text, cursor,
// selection, filter and cursor blink, draws with a bitmap font and reports every change to its owner.
#include <cstdint>

class CLumBmp;
class CLumDrawContext;
class CLumMouse;
class CLumEditTextEngine;
struct tagLumBmpFontInfo;

// The bodies are empty so that an owner overrides only what it needs. The engine still reads its
// own members after a callback returns, so a listener must not delete it from inside one.
class CLumEditTextEngineListener {
 public:
  virtual ~CLumEditTextEngineListener() = default;
  virtual void OnLumEditTextEngineBufferIsModified(CLumEditTextEngine*) {}
  virtual void OnLumEditTextEngineCursorPositionIsChanged(CLumEditTextEngine*, int) {}
  virtual void OnLumEditTextEngineSelectionIsChanged(CLumEditTextEngine*, int, int) {}
  virtual void OnLumEditTextEngineNeedRedrawn(CLumEditTextEngine*) {}
  virtual void OnLumEditTextEngineReturn(CLumEditTextEngine*) {}
  virtual void OnLumEditTextEngineEsc(CLumEditTextEngine*) {}
  virtual void OnLumEditTextEngineKeyDown(CLumEditTextEngine*, int, int) {}
};

class CLumEditTextEngine {
 public:
  CLumEditTextEngine(CLumEditTextEngineListener* listener, unsigned int capacity);
  virtual ~CLumEditTextEngine();
  CLumEditTextEngine(const CLumEditTextEngine&) = delete;
  CLumEditTextEngine& operator=(const CLumEditTextEngine&) = delete;

  virtual void Input(int c);

  void SetInputFilter(const char* accepted);
  int InputFilter(int c) const;
  CLumEditTextEngine* SetText(const char* text);
  void SetCursorPosition(int p);
  void SetSelection(int start, int end);
  void SetDrawParameters(CLumBmp* strip, unsigned int selectionColour, unsigned int cursorColour, int cellWidth,
                         int cellHeight, int columns);
  void KeyDown(int key, int modifiers);
  void Idle(int);
  void Draw(CLumDrawContext* ctx, int x, int y, int width, int height);
  int MouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers);
  int MouseMove(CLumMouse* mouse, int x, int y, int modifiers);
  int MouseLostCapture(CLumMouse* mouse);

  void DeleteSelection();
  void BufferIsModified();
  void CursorPositionIsChanged();
  void SelectionIsChanged();
  void OnReturn(int modifiers);
  void OnEsc(int modifiers);
  void OnCursorLeft(int modifiers);
  void OnCursorRight(int modifiers);
  void OnCursorUp(int modifiers);
  void OnCursorDown(int modifiers);
  void OnDelete(int modifiers);
  void OnBackSpace(int modifiers);
  void InsertChar(int c);
  bool ExtendBuffer();
  bool EnsureBuffer();
  int MousePositionToCursorPosition(int x);
  void DrawSelection(CLumDrawContext* ctx, const char* text, int x, int y, int width, int height, int textWidth);
  void DrawCharacters(CLumDrawContext* ctx, const char* text, int x, int y, int width, int height, int textWidth);
  void DrawCursor(CLumDrawContext* ctx, const char* text, int x, int y, int width, int height, int textWidth);

  // The pointer lasts only until the text next changes, as growing may move the buffer; it is ""
  // before a buffer exists.
  const char* GetText() const { return m_pBuffer ? m_pBuffer : ""; }
  int GetLength() const;
  unsigned int GetCapacity() const { return m_uCapacity; }
  int GetCursor() const { return m_iCursor; }
  int GetSelectionStart() const { return m_iSelStart; }
  int GetSelectionEnd() const { return m_iSelEnd; }
  int HasSelection() const { return m_iSelEnd - m_iSelStart > 0; }
  int GetBlinkCounter() const { return m_iBlink; }
  int GetCellWidth() const { return m_iCellWidth; }
  int GetCellHeight() const { return m_iCellHeight; }

  // The owner of a proportional field sets these after SetDrawParameters.
  unsigned int m_uTextColour = 0;
  // Takes effect for measuring and glyph drawing only when m_pFont is set as well; otherwise fixed
  // cells are used.
  int m_bProportional = 0;
  tagLumBmpFontInfo* m_pFont = nullptr;
  // 1 centres the text and 2 aligns it right, for proportional fields only; other values leave it
  // at the left.
  int m_iAlignment = 0;

 private:
  void NeedRedrawn();
  // Pixel offset of text position p from the field's left edge.
  int OffsetOf(int p) const;

  CLumEditTextEngineListener* m_pListener;
  char* m_pBuffer = nullptr;
  // Size in bytes including the terminator; 0 after a failed first allocation.
  unsigned int m_uCapacity = 0;
  char* m_pFilter = nullptr;
  int m_iCursor = 0;
  int m_iSelStart = 0;
  int m_iSelEnd = 0;
  int m_iColumns = 0;
  int m_iBlink = 0;
  CLumBmp* m_pStrip = nullptr;
  int m_iCellWidth = 0;
  int m_iCellHeight = 0;
  unsigned int m_uSelectionColour = 0xFF3F3F7Fu;
  unsigned int m_uCursorColour = 0xFFFFFFFFu;
  // Text position where a drag began, or -1 when none is under way, which makes MouseMove do
  // nothing.
  int m_iAnchor = -1;
};

/*
 * Draws a button from a strip of frames and turns presses and the space key into notifications.
 * Both creators work out the strip's frame count and meet in CreateFrom. The pressed look is held
 * in m_uPressed, apart from the value: a mouse press sets it, a release or a lost capture clears
 * it, and SetIntValue derives it from the sign of its argument. The plain value and the end of the
 * edit are sent from OnLumMouseLostCapture, not from the release handler.
 */
#include "framework/CLumCtrlSwitch.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

int CLumCtrlSwitch::Create(tagLumCtrlSwitchParam* param, int id, int userValue) {
  if (!param || !param->image || param->states <= 0) return 0;
  // This record has no frame options, so each state takes a normal and a pressed frame.
  return CreateFrom(*param, 0, 0, param->states * 2, id, userValue);
}

int CLumCtrlSwitch::CreateEx(tagLumCtrlSwitchParamEx* param, int id, int userValue) {
  if (!param || !param->image || param->states <= 0) return 0;
  // The disabled entry counts like one more state. Two states plus a disabled entry make 6 frames,
  // or 3 when there are no pressed frames.
  const int frames = (param->states + (param->disabledFrame ? 1 : 0)) * (param->singleFrame == 1 ? 1 : 2);
  return CreateFrom(*param, param->singleFrame == 1, param->disabledFrame != 0, frames, id, userValue);
}

int CLumCtrlSwitch::CreateFrom(const tagLumCtrlSwitchParam& p, int singleFrame, int disabledFrame, int frames,
                               int id, int userValue) {
  m_pImage = p.image;
  m_pBackImage = p.backImage;
  m_iBackX = p.backX;
  m_iBackY = p.backY;
  m_iStates = p.states;
  m_bSingleFrame = singleFrame;
  m_bDisabledFrame = disabledFrame;
  m_iFrames = frames;
  const int width = p.width ? p.width : p.image->GetWidth();
  const int height = p.height ? p.height : p.image->GetHeight() / frames;
  m_rc = {p.x, p.y, p.x + width, p.y + height};
  SetMinIntValue(0, true);
  SetMaxIntValue(m_iStates - 1, true);
  m_bSpaceKey = 1;
  MarkCreated(id, userValue, false);
  return 1;
}

void CLumCtrlSwitch::Initialize() {
  m_pImage = m_pBackImage = nullptr;
  m_iBackX = m_iBackY = m_iStates = 0;
  m_bSingleFrame = m_bDisabledFrame = m_bSpaceKey = m_iFrames = 0;
  m_uPressed = 0;
}

void CLumCtrlSwitch::Destroy() {
  // The base tears down fully only a created control.
  m_bCreated = 1;
  CLumControl::Destroy();
  // Clears the image pointers too, after which Draw returns at once.
  Initialize();
}

void CLumCtrlSwitch::SetIntValue(int value, bool redraw) {
  // The sign is read before the value is clipped, and the pressed look is updated even if the
  // clipped value stays the same.
  const unsigned int pressed = value < 0 ? 0x80000000u : 0;
  if (pressed != m_uPressed) {
    m_uPressed = pressed;
    if (redraw) SetDirty();
  }
  value = ClipIntValueRange(value);
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) SetDirty();
}

int CLumCtrlSwitch::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (!m_bEnabled) return 0;
  // Without a listener the press is swallowed and the button does not look pressed.
  if (!m_pListener) return 1;
  if (m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  if (m_bTakeFocusOnPress) SetFocus(0);
  else ReleaseFocus(nullptr);
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  // Set before the listener is told, so that a SetIntValue made from its callbacks has the last
  // word on the pressed look.
  m_uPressed = 0x80000000u;
  SetDirty();
  m_pListener->OnLumCtrlBeginEdit(this);
  // State 1 arrives as 0x80000001, a negative int; the listener has to mask bit 31 to get the
  // state.
  m_pListener->OnLumCtrlIntValueChanged(this, GetIntValue() | kPressed);
  return 1;
}

int CLumCtrlSwitch::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlSwitch::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  // A listener that answers nonzero takes over the release: the pressed look and the capture are
  // left as they are.
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  m_uPressed = 0;
  SetDirty();
  if (!LumCtrlHoldsCapture(this)) return 0;
  ReleaseMouseCapture();
  return 1;
}

int CLumCtrlSwitch::OnLumMouseLostCapture(CLumMouse*) {
  // Cleared here as well, so that a capture lost without a release does not leave the button
  // looking pressed.
  m_uPressed = 0;
  SetDirty();
  if (m_pListener) {
    m_pListener->OnLumCtrlIntValueChanged(this, GetIntValue());
    m_pListener->OnLumCtrlEndEdit(this);
  }
  return 1;
}

int CLumCtrlSwitch::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener) m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers);
  return 1;
}

int CLumCtrlSwitch::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener) m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers);
  return 1;
}

int CLumCtrlSwitch::OnKeyChar(int c) {
  // The space key sends the pressed report alone, with no edit around it and no change to
  // m_uPressed; it is ignored while the mouse holds the button.
  if (m_bSpaceKey && c == ' ' && !LumCtrlHoldsCapture(this) && m_pListener)
    m_pListener->OnLumCtrlIntValueChanged(this, GetIntValue() | kPressed);
  return 0;
}

// A value past the strip's last state (a three-way parameter on a check box: Off, Timbre, Voice) shows the last
// state, never a frame below the strip's end, which drew nothing. A disabled switch stands for no state: it
// shows its first one veiled, whatever its value, so that all disabled switches of a row look alike.
int CLumCtrlSwitch::FrameIndex() {
  const int value = m_bEnabled ? std::clamp(GetIntValue(), 0, std::max(m_iStates - 1, 0)) : 0;
  // The disabled frame comes after all state frames: with 3 states it is frame 6, or frame 3
  // without pressed frames.
  if (!m_bEnabled && m_bDisabledFrame) return m_iStates * (m_bSingleFrame ? 1 : 2);
  if (m_bSingleFrame) return value;
  // State 1 held down shows frame 1 * 2 + 1 = 3.
  return value * 2 + (m_uPressed ? 1 : 0);
}

void CLumCtrlSwitch::DrawFrame(CLumDrawContext* ctx) {
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  const int frame = FrameIndex();
  // As in the slide switches, the control's height doubles as the distance between frames. A strip
  // with its own disabled frame shows it at full alpha; otherwise the first state is faded.
  if (m_bEnabled) ctx->CopyBmp(L, T, W, H, m_pImage, 0, frame * H);
  else ctx->CopyBmpAlpha(L, T, W, H, m_pImage, m_bDisabledFrame ? 1.0f : m_fDisabledAlpha, 0, frame * H);
}

void CLumCtrlSwitch::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_pImage) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  if (m_pBackImage) ctx->CopyBmp(L, T, W, H, m_pBackImage, m_iBackX, m_iBackY);
  else ctx->ClearRect(L, T, W, H);
  DrawFrame(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

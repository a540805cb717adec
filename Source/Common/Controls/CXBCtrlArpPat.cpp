/*
 * Holds a copy of one arpeggio pattern and draws it as a grid, steps from left to right and tones
 * from bottom to top. For each cell Draw asks CellOf for the picture and the lit flag, decoded
 * from the record's bytes, and CellAt for the position. The pattern number decides between user
 * and preset, and Draw brings the enabled state in line with it. The copy exists from Create to
 * Destroy, and the methods test for it before reading.
 */
#include "Source/Common/Controls/CXBCtrlArpPat.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/ResourceManager.h"

const tagXBCtrlArpPatParam CXBCtrlArpPat::sm_mInitParam{};

int CXBCtrlArpPat::ImageWidth() const { return m_param.image ? m_param.image->GetWidth() : 0; }

int CXBCtrlArpPat::Create(const tagXBCtrlArpPatParam* p, int id, int userValue) {
  if (!p) return false;
  m_param = *p;
  // Without a size (as the factory makes it) the control takes the size of the grid it draws.
  const int width = p->width > 0 ? p->width : ImageWidth() + kGap + kSteps * kCell;
  // The taller of the picture and the column of tones, so neither is cut off.
  const int height = p->height > 0 ? p->height : std::max(m_param.image ? m_param.image->GetHeight() : 0, kTones * kCell);
  CLumControl::Create(p->x, p->y, width, height, id);
  mValue = std::make_unique<tagArpPatValue>();
  mValue->pattern = -1;
  std::fill(std::begin(mValue->record), std::end(mValue->record), uint8_t(0));
  MarkCreated(id, userValue, true);
  return true;
}

void CXBCtrlArpPat::Destroy() {
  mValue.reset();
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

// Copies the whole value, so the caller's record need not outlive the call.
void CXBCtrlArpPat::SetArpPatValue(const tagArpPatValue* v, bool redraw) {
  if (!v || !mValue) return;
  *mValue = *v;
  if (redraw) SetDirty();
}

void CXBCtrlArpPat::SetPtrValue(void* v, bool redraw) { SetArpPatValue(static_cast<const tagArpPatValue*>(v), redraw); }

bool CXBCtrlArpPat::GetArpPatValue(tagArpPatValue* out) const {
  if (!out || !mValue) return false;
  *out = *mValue;
  return true;
}

const uint8_t* CXBCtrlArpPat::UserPatternRecord(int pattern) const {
  // The number comes from parameters and files: bounded before it addresses a record.
  if (!mUserPatterns || pattern < kPresets || pattern > kLastPattern || pattern - kPresets >= m_iUserPatternCount)
    return nullptr;
  // Points into the user pattern storage itself, not a copy: pattern kPresets is the first record
  // and kPresets + 2 lies two record sizes further on. Callers must handle the null returned for
  // other numbers.
  return mUserPatterns + size_t(pattern - kPresets) * tagArpPatValue::kRecordSize;
}

CXBCtrlArpPat::Cell CXBCtrlArpPat::CellOf(int s, int t) const {
  static const char* const kPictures[2][2][2] = {
      {{"Switch_Arp_SolidCircle", "Switch_Arp_FrameCircle"}, {"Switch_Arp_SolidSquare", "Switch_Arp_FrameSquare"}},
      {{"Switch_Arp_SolidCircle_D", "Switch_Arp_FrameCircle_D"},
       {"Switch_Arp_SolidSquare_D", "Switch_Arp_FrameSquare_D"}}};
  const uint8_t* r = mValue ? mValue->record : nullptr;
  // No value or a cell outside the grid gives a dimmed, unlit circle, so the caller still gets a
  // valid picture name.
  if (!r || s < 0 || s >= kSteps || t < 0 || t >= kTones) return {kPictures[1][0][0], false};
  // A preset has no steps of its own: a plain grid, not the shapes or length of the record shown before it.
  if (Preset()) return {kPictures[0][0][0], false};
  const uint8_t* step = r + kFirstStep + kStepSize * s;
  const bool framed = (r[kStyleByte] & kFramedBit) != 0;
  const bool square = step[1] == kSquareMark;
  // Steps from the pattern's length onward are dimmed: a length of 8 leaves steps 0 to 7 normal.
  const bool dimmed = s >= r[kLengthByte];
  // One bit per tone, high byte first: bytes 0x01 and 0x02 make 0x0102, which sets bits 1 and 8.
  const int tones = step[4] << 8 | step[5];
  const bool lit = mValue->pattern >= kPresets && (tones >> t & 1);
  return {kPictures[dimmed][square][framed], lit};
}

tagLumPoint CXBCtrlArpPat::CellAt(int s, int t) const {
  // The row is flipped because y grows downward: tone 0 lands on the bottom row and tone kTones -
  // 1 on the top one.
  return {m_rc.left + ImageWidth() + kGap + kCell * s, m_rc.top + kCell * (kTones - 1 - t)};
}

void CXBCtrlArpPat::Draw(CLumDrawContext* ctx) {
  // Preset patterns are shown disabled.
  const bool user = mValue && mValue->pattern >= kPresets;
  // Done before the early return, so the enabled state follows the pattern even when nothing is
  // painted.
  if (user && !m_bEnabled) Enable(false);
  if (!user && m_bEnabled) Disable(false);
  if (!ctx || !m_bVisible || !mValue) return;
  if (m_param.image) ctx->CopyBmp(m_rc.left, m_rc.top, m_param.image->GetWidth(), m_param.image->GetHeight(), m_param.image, 0, 0);
  ResourceManager* images = ResourceManager::GetInstance();
  if (!images) return;
  for (int s = 0; s < kSteps; ++s)
    for (int t = 0; t < kTones; ++t) {
      const Cell cell = CellOf(s, t);
      CLumBmp* picture = images->LoadImage(cell.picture);
      // A picture that fails to load leaves out its own cells and the rest of the grid is still
      // drawn.
      if (!picture) continue;
      // Two looks are stacked in each picture, unlit above lit, so the lit one starts at half the
      // height.
      const int w = picture->GetWidth(), h = picture->GetHeight() / 2;
      const tagLumPoint at = CellAt(s, t);
      // A preset's grid is drawn whole: faded, its dark cells were lost in the panel.
      if (m_bEnabled || Preset())
        ctx->CopyBmp(at.x, at.y, w, h, picture, 0, cell.lit ? h : 0);
      else
        ctx->CopyBmpAlpha(at.x, at.y, w, h, picture, m_fDisabledAlpha, 0, cell.lit ? h : 0);
    }
}

void CXBCtrlArpPat::Erase(CLumDrawContext* ctx) {
  if (ctx && m_param.image) ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.image, m_param.srcX, m_param.srcY);
}

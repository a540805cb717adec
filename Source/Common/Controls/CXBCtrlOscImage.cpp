/*
 * Shows one numbered picture over a background and fades the result when IsVeiled says so. The
 * picture number and mode live in m_value, which exists only between Create and Destroy; outside
 * that span the setters are ignored and the getter fails. Setting a value only copies it, and the
 * image is looked up by name each time Draw runs.
 */
#include "Source/Common/Controls/CXBCtrlOscImage.h"

#include <algorithm>
#include <cstdio>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/ResourceManager.h"

const tagXBCtrlOscImageParam CXBCtrlOscImage::sm_mInitParam{};

int CXBCtrlOscImage::Create(const tagXBCtrlOscImageParam* p, int id, int userValue) {
  if (!p || p->width < 1 || p->height < 1) return 0;
  m_param = *p;
  CLumControl::Create(p->x, p->y, p->width, p->height, id);
  // Mode -1 is neither 0 nor 2, so an enabled control is not faded before its first value arrives.
  m_value = std::make_unique<tagOscImageValue>(tagOscImageValue{0, -1});
  MarkCreated(id, userValue, true);
  return 1;
}

void CXBCtrlOscImage::Destroy() {
  m_value.reset();
  m_param = sm_mInitParam;
  m_bCreated = 1;
  CLumControl::Destroy();
}

void CXBCtrlOscImage::SetOscImageValue(const tagOscImageValue* value, bool redraw) {
  // Until Create there is no value to copy into.
  if (!value || !m_value) return;
  *m_value = *value;
  if (redraw) SetDirty();
}

void CXBCtrlOscImage::SetPtrValue(void* value, bool redraw) {
  SetOscImageValue(static_cast<const tagOscImageValue*>(value), redraw);
}

bool CXBCtrlOscImage::GetOscImageValue(tagOscImageValue* out) const {
  if (!m_value || !out) return false;
  *out = *m_value;
  return true;
}

bool CXBCtrlOscImage::IsVeiled() const {
  if (!m_bEnabled) return true;
  return m_iId == kSecondOscillatorId && m_value && (m_value->mode == 0 || m_value->mode == 2);
}

void CXBCtrlOscImage::Erase(CLumDrawContext* ctx) {
  if (ctx && m_param.back) ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.back, m_param.backX, m_param.backY);
}

void CXBCtrlOscImage::DrawImage(CLumDrawContext* ctx) {
  ResourceManager* images = ResourceManager::GetInstance();
  if (!m_value || !images) return;
  char name[32];
  // Three digits are a minimum: 7 gives "OscImage007" and 1234 gives "OscImage1234". Any int fits
  // in the 32 bytes. If no image is found, only the background shows.
  std::snprintf(name, sizeof name, "OscImage%03d", m_value->picture);
  // At its own size, but never past the control.
  if (CLumBmp* picture = images->LoadImage(name))
    ctx->CopyBmp(m_rc.left, m_rc.top, std::min(picture->GetWidth(), GetWidth()), std::min(picture->GetHeight(), GetHeight()),
                 picture, 0, 0);
}

void CXBCtrlOscImage::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  Erase(ctx);
  DrawImage(ctx);
  // The fade comes last so that it covers both background and picture.
  if (IsVeiled()) XEGraphFade(ctx, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_fDisabledAlpha);
}

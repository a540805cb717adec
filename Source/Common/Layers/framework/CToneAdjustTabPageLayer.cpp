/*
 * Reads and writes slot parameters in the page's target mode and remakes the slots' controls when
 * an assign code or the shown block changes. A swap picks the control kind from the code, has the
 * factory make it and passes it to Replace, which binds it and deletes the old one. A block change
 * repeats this slot by slot.
 */
#include "Source/Common/Layers/framework/CToneAdjustTabPageLayer.h"

#include "Source/Common/Controls/XEControlCreater.h"
#include "framework/ResourceManager.h"

CToneAdjustTabPageLayer::CToneAdjustTabPageLayer(IRemoteSynth* synth, std::string caption)
    : CTabPageLayer(synth, std::move(caption)) {}

int CToneAdjustTabPageLayer::GetAssign(int group, int subId) {
  // Only the low byte picks the slot, so a full parameter id works as well as a bare sub-id.
  const int slot = CToneAdjustUtil::SlotOfSubId(subId & 0xFF);
  if (slot < 0 || slot >= CToneAdjustUtil::kSlots) return -1;
  return GetParamValue(GetTargetMode(), GetParameterId(group, CToneAdjustUtil::sm_aiToneAdjustAssignSId[slot]));
}

void CToneAdjustTabPageLayer::PutForceValue(int paramId, int value) {
  // The write is dropped when the target mode has no section for the id.
  if (ISection* s = GetParamSection(GetTargetMode(), paramId))
    s->PutParamIEx(paramId, value, Q52230::PUTFLAG_OVERRIDE | Q52230::PUTFLAG_DEFAULT, Q52230::eChgEdit);
}

// ---- control swapping -------------------------------------------------------------------------------------

CToneAdjustUtil::ValueWidget CToneAdjustUtil::ValueWidgetFor(int assign) {
  if (assign == 0 || assign == 19) return kText;
  if (assign == 25 || assign == 29 || assign == 31 || assign == 32 || assign == 34 || assign == 36 || assign == 37)
    return kList;
  if (assign >= 38 && assign <= 63) {
    // The pattern repeats after twenty codes: 62 gives (62 - 38) % 20 = 4, a selector, just as 42
    // does.
    const int offset = (assign - 38) % 20;
    if (offset == 2 || offset == 4 || offset == 5) return kSelector;
    if (offset == 3 || offset == 6 || offset == 10 || offset == 11) return kList;
  }
  return kBar;
}

void CToneAdjustUtil::Replace(CTabPageLayer* page, CLumControl* old, CLumControl* fresh, int paramId) {
  // The binding is undone before the control goes, and the control is deleted last; callers must
  // read its rectangle or range before this call.
  page->UnlinkControlWithParam(old);
  page->RemoveControl(old, true);
  page->AddControl(fresh, false);
  fresh->m_pListener = page;
  fresh->Show(true);
  page->LinkControlWithParam(fresh, page->GetTargetMode(), paramId);
  page->XESynthLayer::SynchronizeControlWithParam(fresh, true);
  old->Destroy();
  delete old;
}

void CToneAdjustUtil::SetAssginWidget(CTabPageLayer* page, XEControlCreater* factory, CLumControl* assign,
                                      int paramId) {
  if (!page || !factory || !assign) return;
  const tagLumRect r = assign->GetRect();
  Replace(page, assign, factory->CreateSoundSelector(r.left, r.top, 11, 7, paramId, 0), paramId);
}

void CToneAdjustUtil::SetValueWidgetByAssign(CTabPageLayer* page, int, int controlId, int assign, int paramId) {
  CLumControl* old = page ? page->GetControlById(controlId, 0) : nullptr;
  if (!old) return;
  if (paramId == -1) paramId = controlId;
  const int slot = SlotOfSubId(paramId & 0xFF);
  // Slot 10 lies in the right column at y 64 + 18 * 2 = 100.
  const int x = kValueX[slot < 8 ? 0 : 1], y = kFirstValueY + kValueRowStep * (slot % 8);
  XEControlCreater f;
  ResourceManager* r = ResourceManager::GetInstance();
  f.m_pBackImage = r ? r->LoadImage(CTabPageLayer::kDefaultContainer) : nullptr;
  CLumControl* fresh = nullptr;
  switch (ValueWidgetFor(assign)) {
    case kText: fresh = f.CreateTextEdit(x, y, 154, 13, paramId, false); break;
    case kList: fresh = f.CreateDropdownList(x, y, 0, paramId); break;
    case kSelector: fresh = f.CreateSoundSelector(x, y, 11, 10, paramId, 0); break;
    case kBar:
      fresh = f.CreateHorizontalValueBar(x, y, 146, old->GetMinIntValue(), old->GetMaxIntValue(), 0, paramId, false);
      break;
  }
  Replace(page, old, fresh, paramId);
}

void CToneAdjustUtil::SetAllWidgetByTimbre(CToneAdjustTabPageLayer* page, int base, int shown, int next,
                                           int oscMode) {
  if (!page) return;
  XEControlCreater f;
  ResourceManager* r = ResourceManager::GetInstance();
  f.m_pBackImage = r ? r->LoadImage(CTabPageLayer::kDefaultContainer) : nullptr;
  // Controls are found under the shown block's ids and remade with the next block's: base 2, shown
  // 1, next 3 turns 768 + s into 1280 + s. The following call must therefore pass this `next` as
  // its `shown`.
  const int from = (base + shown) * 256, to = (base + next) * 256;
  for (int slot = 0; slot < kSlots; ++slot) {
    const int s = sm_aiToneAdjustAssignSId[slot];
    SetAssginWidget(page, &f, page->GetControlById(from + s, 0), to + s);
    if (IsSwitchSlot(s)) {
      if (CLumControl* old = page->GetControlById(from + s + 1, 0)) {
        const tagLumRect rc = old->GetRect();
        Replace(page, old, f.CreateSwitch(rc.left, rc.top, "Switch_ON_L", 2, to + s + 1, 0), to + s + 1);
      }
    }
    // A switch slot keeps its switch at s + 1, which moves the value to s + 2.
    const int value = IsSwitchSlot(s) ? s + 2 : s + 1;
    SetValueWidgetByAssign(page, oscMode, from + value, page->GetParamValue(page->GetTargetMode(), to + s), to + value);
  }
}

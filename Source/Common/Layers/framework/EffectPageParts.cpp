/*
 * Builds effect rows and level knobs as PageBox containers, handing each control to Add with its
 * mode and parameter id. Slot editors are created here and get their type through TypeChanged,
 * which a page can call again with a pointer from the `editors` array. ChainPicture picks an image
 * name from plain values, and DrawChainPicture looks the image up and places it.
 */
#include "Source/Common/Layers/framework/EffectPageParts.h"

#include <string>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

namespace effectpage {

void AddEffectRow(XESynthLayer* page, int x, int y, const char* name, int labelId, int onOffId, int typeId, int mode,
                  int selectorStyle) {
  PageBox row(page, "Container_FxSel", x, y, 200, 17);
  row.Label(6, 3, name, 30, PageBox::kParamLabel, labelId);
  row.Add(row.factory.CreateCheckBox(36, 2, onOffId, 0), mode, onOffId);
  row.Add(row.factory.CreateSoundSelector(51, 2, XESoundSelector::kEffect, selectorStyle, typeId, 0), mode, typeId);
}

void AddLevelKnob(XESynthLayer* page, int x, int y, const char* name, int labelId, int levelId, int mode) {
  PageBox knob(page, "Container_FxKnob", x, y, 0, 0);
  // The box is given no size of its own, so the width is read back from it. A box 60 wide puts the
  // 36-wide knob at x 12.
  knob.Label(0, 1, name, knob.box->m_width, PageBox::kParamLabel, labelId, 1);
  knob.Add(knob.factory.CreateKnob((knob.box->m_width - 36) / 2, 14, 0, 127, 0, false, 3, levelId), mode, levelId);
}

void AddEffectEditors(EditTabPageLayerBase* page, const int* slots, const int* typeIds, int count,
                      EffectEditLayer** editors) {
  CTabControl* tabs = page->GetSublevelTab();
  for (int e = 0; e < count; ++e) {
    auto* editor = new EffectEditLayer(page->GetRemoteSynth(), Q52230::eMode(page->GetTargetMode()), slots[e]);
    editor->Create(page->GetParentWindow());
    editors[e] = editor;
    TypeChanged(page, editor, typeIds[e]);
    // A page without a sub-level tab strip still gets its editors in the array.
    if (tabs) tabs->AddTabPageLayer(page->GetParentWindow(), editor, page->IsVisible());
  }
}

void TypeChanged(EditTabPageLayerBase* page, EffectEditLayer* editor, int typeId) {
  if (editor) editor->OnEffectTypeChanged(page->GetParamValue(page->GetTargetMode(), typeId));
}

const char* ChainPicture(int mfx1Type, int chainOn, int direction) {
  // Tested before the chain switch, so type 172 gives the line even with the chain off.
  if (mfx1Type >= EffectEditLayer::kDoubleSizeType) return "Image_MFX2_Line";
  if (chainOn != 1) return "";
  switch (direction) {
    case 0: return "Image_MFX_Routing_MFX1ToMFX2";
    case 1: return "Image_MFX_Routing_MFX2ToMFX1";
    default: return "";
  }
}

void DrawChainPicture(CLumDrawContext* ctx, const char* picture) {
  // A std::string must not be built from null, so null becomes the empty name, which draws
  // nothing.
  const std::string name = picture ? picture : "";
  CLumBmp* image = name.empty() ? nullptr : XEControlCreater::Image(name);
  if (!ctx || !image) return;
  const bool line = name == "Image_MFX2_Line";
  // The chain's arrow between the two send lines, clear of the rows they end on.
  ctx->CopyBmpAlpha(line ? 49 : 79, line ? 55 : 35, image->GetWidth(), image->GetHeight(), image, 1.0f, 0, 0);
}

}  // namespace effectpage

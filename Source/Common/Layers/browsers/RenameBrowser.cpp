#include "Source/Common/Layers/browsers/RenameBrowser.h"

#include "Source/Common/Layers/framework/DialogParts.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/LumMessageBox.h"
#include "model/Section.h"
#include "model/Sound.h"

using namespace dialogparts;

namespace {
constexpr int kNameParam = int(0xFFFF0000u);
}

RenameBrowser::RenameBrowser(IRemoteSynth* synth, int kind, const std::string& title)
    : CTabPageLayer(synth, title), mKind(kind) {}

Q52230::IGlobalArraySection* RenameBrowser::Section() const {
  if (!m_pSynth) return nullptr;
  return mKind == 0 ? m_pSynth->GetDrumKits() : mKind == 2 ? m_pSynth->GetArpPatterns() : nullptr;
}

int RenameBrowser::OnCreate() {
  AddLabel(this, 15, 45, 100, "New Name");
  CLumCtrlCharEditText* field = AddField(this, 50, 63, kIdName, 24);
  // A name typed and not yet confirmed with Return still counts when OK is pressed.
  if (field) field->m_bDiscardOnFocusLoss = 0;
  if (Q52230::IGlobalArraySection* section = Section()) {
    const unsigned index = section->GetSelection().first;
    Q52230::IBank* names = section->GetNames();
    Q52230::ISound* record = names && index < names->GetCount() ? names->GetAt(index) : nullptr;
    if (record) SetName(field, record->GetName());
  }
  CreateOKSwitch();
  CreateCancelSwitch();
  return CTabPageLayer::OnCreate();
}

int RenameBrowser::OnDestroy() { return CTabPageLayer::OnDestroy(); }

void RenameBrowser::CreateOKSwitch() { mOKSwitch = AddSwitch(this, "Switch_Blue_OK", kOKX, kSwitchY, kIdOK); }

void RenameBrowser::CreateCancelSwitch() {
  mCancelSwitch = AddSwitch(this, "Switch_Blue_Cancel", kCancelX, kSwitchY, kIdCancel);
}

void RenameBrowser::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId == kIdName) SetName(control, pointer ? static_cast<const char*>(pointer) : "");
}

int RenameBrowser::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  if (control == mOKSwitch) {
    OnOK();
    return 1;
  }
  if (control == mCancelSwitch) {
    OnCancel();
    return 1;
  }
  // The name is what the dialog is for: the first click on it starts the typing, the whole name selected.
  if (auto* field = dynamic_cast<CLumCtrlCharEditText*>(control); field && control->m_iId == kIdName && !field->IsEditing()) {
    field->EnterEdit(nullptr);
    field->SetSelectionAll();
    field->SetDirty();
    return 1;
  }
  return CTabPageLayer::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

// The store sends the record as the image holds it, so the name goes in first; when the instrument does not
// take it, the old name goes back and both sides keep it.
void RenameBrowser::OnOK() {
  DisableNow(mOKSwitch);
  DisableNow(mCancelSwitch);
  Q52230::IGlobalArraySection* section = Section();
  if (!section) {
    EndModal();
    return;
  }
  const unsigned index = section->GetSelection().first;
  Q52230::IBank* names = section->GetNames();
  Q52230::ISound* record = names && index < names->GetCount() ? names->GetAt(index) : nullptr;
  const std::string oldName = record ? record->GetName() : std::string();
  auto* field = dynamic_cast<CLumCtrlCharEditText*>(GetControlById(kIdName, 0));
  const std::string name = CutName(!field ? ""
                                   : field->IsEditing() ? field->GetEngine()->GetText()
                                                        : static_cast<const char*>(field->GetPtrValue()));
  section->PutParamS(kNameParam, name.c_str());
  // A kit is sent with the store flags, as the menu's transmit sends it: the instrument keeps the name.
  if (m_pSynth->ExecCommand(mKind == 0 ? 33 : 39, int(index), mKind == 0 ? 255 : 0, 0, 0, nullptr)) {
    section->PutCurSel(index);
  } else {
    section->PutParamS(kNameParam, oldName.c_str());
    LumMessageBoxForWindow("Rename Error!", ProductName().c_str(), GetParentWindow(), 0, 4);
  }
  EndModal();
}

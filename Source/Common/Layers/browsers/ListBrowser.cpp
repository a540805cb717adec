/*
 * Runs a modal pick list for the values of one parameter. The constructor reads the starting
 * value; OnCreate builds the list, the scroll bar and the two switches, has the derived class fill
 * the list through InitListControl, and then selects that value. A selection comes in through
 * OnLumCtrlEvent, which begins an audition if none is running and passes the item's value to DoIt.
 * OK ends the audition keeping the value, Cancel ends it unkept. Filter changes only set a request
 * flag, and OnIdle rebuilds the list.
 */
#include "Source/Common/Layers/browsers/ListBrowser.h"

#include <algorithm>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "framework/CLumCtrlListItem.h"
#include "model/StringConverter.h"

namespace {

constexpr int kEscape = 27;
// Lines shown below the selection when a browser opens, so it sits about eight rows from the top.
constexpr int kOpenLead = 15;

}  // namespace

ListBrowserBase::ListBrowserBase(int skin, IRemoteSynth* synth, Q52230::eMode mode, int paramId,
                                 const std::string& title, bool categoryRow)
    : CTabPageLayer(synth, title), m_bCategoryRow(categoryRow), m_iParamId(paramId), m_iSkin(skin) {
  SetTargetMode(mode);
  // Read before any selection can write to the parameter; OnCreate uses it to choose the line
  // selected at opening.
  m_iStartValue = GetParamValue(mode, paramId);
}

int ListBrowserBase::OnCreate() {
  // The category row pushes the list down by 30 and costs it two rows. Its lower edge stays nearly
  // the same, 51 + 322 = 373 against 21 + 350 = 371, which is above the switches at 385.
  const int y = m_bCategoryRow ? 51 : 21;
  const int height = m_bCategoryRow ? 322 : 350;
  m_iRows = m_bCategoryRow ? 23 : 25;
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();
  m_pList = creater.CreateListControl(12, y, 200, height, m_iSkin, m_iColumns, m_iRows, false, kIdList);
  if (m_pList) AddControl(m_pList, true), m_pList->m_pListener = this, m_pList->Show(false);
  m_pScrollBar = creater.CreateScrollBar(213, y, height, 1, m_iSkin, kIdScrollBar);
  if (m_pScrollBar) {
    AddControl(m_pScrollBar, true);
    m_pScrollBar->m_pListener = this;
    m_pScrollBar->Show(false);
    m_pScrollBar->Enable(true);
    m_pScrollBar->SetPageSize(23, false);
  }
  // The list, the scroll bar and m_iRows must stand by now, because the fill ends in FinishList,
  // which uses them. SelectValue can only find the starting value once the items exist.
  InitListControl();
  SelectValue(m_iStartValue, kOpenLead);
  const char* okImage = m_iSkin == 1 ? "Switch_Red_OK" : "Switch_Param_OK";
  const char* cancelImage = m_iSkin == 1 ? "Switch_Red_Cancel" : "Switch_Param_Cancel";
  m_pOKSwitch = creater.CreateSwitch(140, 385, okImage, 2, kIdOK, 0);
  m_pCancelSwitch = creater.CreateSwitch(49, 385, cancelImage, 2, kIdCancel, 0);
  for (CLumControl* s : {m_pOKSwitch, m_pCancelSwitch}) {
    if (!s) continue;
    AddControl(s, true);
    s->m_pListener = this;
    s->Show(false);
    s->SetIntValue(1, false);
  }
  SetFocus(static_cast<CLumKeyFocusListener*>(this));
  return CTabPageLayer::OnCreate();
}

// DoCancel is called directly here, so IsCancelDone() stays 0 when the browser was closed without
// Cancel or Escape.
int ListBrowserBase::OnDestroy() {
  // Closed some other way (an outside click, a mode change, the window closing): as Cancel.
  if (!m_bOKDone && !m_bCancelDone) DoCancel();
  ReleaseFocus(static_cast<CLumKeyFocusListener*>(this));
  return CTabPageLayer::OnDestroy();
}

// When the parameter has no description the list ends up empty, and FinishList still resets the
// scroll range. `keep` is asked only about values from minValue to maxValue.
void ListBrowserBase::FillWithValues(bool replaceColon, const std::function<bool(int)>& keep) {
  if (!m_pList) return;
  m_pList->ClearItems();
  PARAMDESC desc{};
  if (GetParamDesc(&desc, GetTargetMode(), m_iParamId))
    for (int v = desc.minValue; v <= desc.maxValue; ++v)
      if (keep(v)) AddValueItem(ValueCaption(desc, v, replaceColon), v);
  FinishList();
}

std::string ListBrowserBase::ValueCaption(const PARAMDESC& desc, int value, bool replaceColon) {
  std::string text = desc.converter ? desc.converter->Format(value) : std::to_string(value);
  // Cuts the text at the first NUL, which a std::string can carry inside it. Without one, find
  // returns npos and the whole text stays.
  text = text.substr(0, text.find('\0'));
  if (replaceColon) {
    const size_t colon = text.find(':');
    // "3:Name" becomes "3  Name"; later colons stay as they are.
    if (colon != std::string::npos) text.replace(colon, 1, "  ");
  }
  return text;
}

// Uses m_pList unchecked, so callers test it first.
CLumCtrlListItem* ListBrowserBase::AddValueItem(const std::string& caption, int value, bool enabled) {
  CLumCtrlListItem* item = m_pList->AddItem();
  item->SetCaption(caption.c_str());
  item->SetEnabled(enabled);
  // m_iIndex holds the parameter value, not the row. The two differ as soon as a filter leaves
  // values out, so a value must be looked up with SelectValue and not used as a row number.
  item->m_iIndex = enabled ? value : kNoValue;
  return item;
}

void ListBrowserBase::FinishList() {
  if (!m_pList) return;
  // A rebuild at idle shows at once; the first one, inside creation, draws with the page.
  const bool shown = IsCreated();
  if (m_pScrollBar) {
    // The highest top line is the one that puts the last item in the bottom row: 128 items in 25
    // rows give 103. A list that fits gives 0 instead of a negative range.
    m_pScrollBar->SetMaxIntValue(std::max(0, m_pList->GetNumItems() - m_iRows), shown);
    m_pScrollBar->SetIntValue(0, shown);
  }
  m_pList->SetCurrentLine(0);
}

bool ListBrowserBase::SelectValue(int value, int lead) {
  if (!m_pList) return false;
  for (int i = 0; i < m_pList->GetNumItems(); ++i) {
    CLumCtrlListItem* item = m_pList->GetItem(i);
    if (!item->m_bVisible || item->m_iIndex != value) continue;
    m_pList->SetItemSelected(i, true);
    m_pList->AutoScroll(std::min(i + lead, m_pList->GetNumItems() - 1), 0);
    SyncScrollBar();
    return true;
  }
  return false;
}

void ListBrowserBase::SyncScrollBar() {
  if (m_pScrollBar && m_pList) m_pScrollBar->SetIntValue(m_pList->GetCurrentLine(), true);
}

// Leaves *value untouched when it returns false.
bool ListBrowserBase::GetSelectedValue(int* value) const {
  const int i = m_pList ? m_pList->GetSelectedItemIndex() : -1;
  if (i < 0) return false;
  *value = m_pList->GetItem(i)->m_iIndex;
  return true;
}

void ListBrowserBase::OnItemSelected(CLumCtrlListItem* item) { DoIt(item->m_iIndex); }

// With nothing selected there is no value to keep, so the browser stays open.
void ListBrowserBase::DoOK() {
  int value = 0;
  if (!GetSelectedValue(&value)) return;
  if (m_pSynth) m_pSynth->EndAudition(true);
  EndModal();
}

// The audition saved what was there when it began, the starting value included: ending it unkept puts it
// back, so the browser never writes the starting value itself.
void ListBrowserBase::DoCancel() {
  if (m_pSynth && m_pSynth->GetAuditionState()) m_pSynth->EndAudition(false);
  EndModal();
}

void ListBrowserBase::OnOK() {
  m_bOKDone = 1;
  DoOK();
}

void ListBrowserBase::OnCancel() {
  // Set before closing, so that OnDestroy finds it and does not run DoCancel a second time.
  m_bCancelDone = 1;
  DoCancel();
}

// For a selection event `param` is nonzero when the line was selected and 0 when it was
// deselected; for a scroll event it is the new top line.
int ListBrowserBase::OnLumCtrlEvent(CLumControl* control, int kind, int param, void* data) {
  if (control != m_pList) return 0;
  auto* item = static_cast<CLumCtrlListItem*>(data);
  if (kind == CLumCtrlList::kEvSelect && item) {
    // One value at a time: a new selection replaces the old one.
    for (int i = 0; i < m_pList->GetNumItems(); ++i)
      m_pList->SetItemSelected(i, m_pList->GetItem(i) == item && param != 0);
    if (param == 0) return 0;
    // OnIdle may have disabled OK after a rebuild lost the selection; a new selection makes it
    // usable again.
    if (m_pOKSwitch) m_pOKSwitch->Enable(true), m_pOKSwitch->SetIntValue(1, true);
    // Must come before OnItemSelected writes the value, or the audition would save the new value
    // as the one to restore. Later selections find it running and leave it alone, so Cancel goes
    // back to the state before the first one.
    if (m_pSynth && !m_pSynth->GetAuditionState()) m_pSynth->BeginAudition(Q52230::AUDCTX(GetAuditionContex()));
    OnItemSelected(item);
  } else if (kind == CLumCtrlList::kEvActivate) {
    OnOK();
  } else if (kind == CLumCtrlList::kEvScrolled) {
    // The top line is set first because SyncScrollBar reads it back from the list.
    m_pList->SetCurrentLine(param);
    SyncScrollBar();
  }
  return 0;
}

int ListBrowserBase::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  if (control->m_iId == kIdOK && control == m_pOKSwitch) {
    OnOK();
    return 1;
  }
  if (control->m_iId == kIdCancel && control == m_pCancelSwitch) {
    OnCancel();
    return 1;
  }
  return CTabPageLayer::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

int ListBrowserBase::OnLumCtrlKeyDown(CLumControl*, int key, int, int) {
  if (key != kEscape) return 0;
  OnCancel();
  return 1;
}

// Escape can also come as a character through the key focus taken in OnCreate; both ways lead to
// OnCancel.
int ListBrowserBase::OnLumKeyChar(CLumKey*, int c, int) {
  if (c != kEscape) return 0;
  OnCancel();
  return 1;
}

void ListBrowserBase::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control == m_pScrollBar && m_pList) {
    m_pList->SetCurrentLine(value);
    m_pScrollBar->SetIntValue(value, true);
  } else if (control->m_iId == kIdCategory) {
    control->SetIntValue(value, true);
    // Only a request: the rebuild waits for the next OnIdle, and several changes before then cost
    // one rebuild.
    RequestInitListControl();
  }
}

// A press on the browser's own page must not end the audition its list started, as a page's press does.
int ListBrowserBase::PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  return XELayerBase::PreMouseLButtonDown(mouse, x, y, modifiers);
}

int ListBrowserBase::PreMouseWheelMoved(CLumMouse*, int, int, int, int delta, int) {
  // Moves two lines per wheel event, however large `delta` is; a positive one goes towards the
  // top.
  if (m_pScrollBar) m_pScrollBar->ChangeValue(m_pScrollBar->GetIntValue() + (delta > 0 ? -2 : 2));
  return 1;
}

void ListBrowserBase::OnIdle(int ms) {
  if (m_bReinitRequested) {
    // Cleared before the rebuild, so a request made while the list is being filled is kept for the
    // next idle call.
    m_bReinitRequested = 0;
    int value = 0;
    // The selected value has to be fetched before InitListControl clears the items that carry it.
    const bool had = GetSelectedValue(&value);
    InitListControl();
    // If the value is still listed, its line is selected again and the audition goes on
    // undisturbed.
    if (!(had && SelectValue(value, 0))) {
      for (CLumControl* s : {m_pCancelSwitch, m_pOKSwitch})
        if (s) s->Disable(true), s->SetIntValue(0, true);
      // The auditioned value is no longer in the list, so the parameter goes back to what it was.
      // Cancel is enabled again right after, while OK waits for a new selection.
      if (m_pSynth && m_pSynth->GetAuditionState()) m_pSynth->EndAudition(false);
      if (m_pCancelSwitch) m_pCancelSwitch->Enable(true), m_pCancelSwitch->SetIntValue(1, true);
    }
  }
  CTabPageLayer::OnIdle(ms);
}

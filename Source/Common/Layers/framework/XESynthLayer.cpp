/*
 * Resolves a mode and parameter id to a section, ties control keys to such addresses, and replays
 * queued notifications into the controls. Two maps describe the bindings, one from control key to
 * parameter and one back, and Bind and Unbind change both together. A separate count per section
 * decides when the page joins or leaves it as a sink. OnIdle drains the event queue, whose
 * handlers look up the bound controls and synchronise them. OnCreate joins the synth, and
 * OnDestroy undoes every registration and deletes the containers and graph managers.
 */
#include "Source/Common/Layers/framework/XESynthLayer.h"

#include <algorithm>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumDrawContext.h"

using Q52230::ISection;
using Q52230::ISoundSection;

XESynthLayer::XESynthLayer(IRemoteSynth* synth) : m_pSynth(synth) {}

XESynthLayer::~XESynthLayer() {
  // A page destroyed without OnDestroy still must not stay a sink of anything.
  if (m_bAdvised && m_pSynth) m_pSynth->UnadviseSink(this);
  // m_links holds a section once however high its count, so one UnadviseSink per entry is enough.
  // After OnDestroy these collections are already empty and the loops do nothing.
  for (auto& [section, count] : m_links) section->UnadviseSink(this);
  for (XEControlContainer* c : m_containers) delete c;
  for (auto& list : m_graphManagers)
    for (XEGraphManager* m : list) delete m;
}

// ---- parameter access -------------------------------------------------------------------------------------

ISection* XESynthLayer::GetParamSection(int mode, int paramId) const {
  if (!m_pSynth) return nullptr;
  // Modes 0 to 4 have an edit buffer made of several sections, so the id is searched for inside
  // it. The modes in the switch each have a single section, which only has to confirm that it
  // knows the id.
  if (mode >= 0 && mode <= 4) {
    ISoundSection* sound = m_pSynth->GetEditBuffer(mode);
    ISection* found = nullptr;
    if (!sound || !sound->FindSectionByPID(paramId, &found)) return nullptr;
    return found;
  }
  ISection* section = nullptr;
  switch (mode) {
    case 6: section = m_pSynth->GetGlobal(); break;
    case 8: section = m_pSynth->GetDrumKits(); break;
    case 9: section = m_pSynth->GetArpPatterns(); break;
    case 11: section = m_pSynth->GetSetup(); break;
    default: return nullptr;
  }
  return section && section->GetIndexByParamID(paramId) != -1 ? section : nullptr;
}

bool XESynthLayer::GetParamDesc(PARAMDESC* desc, int mode, int paramId) const {
  ISection* s = GetParamSection(mode, paramId);
  return s && s->GetParamDesc(paramId, desc);
}

int XESynthLayer::GetParamValue(int mode, int paramId) const {
  ISection* s = GetParamSection(mode, paramId);
  // An address that does not resolve reads as -1. Where -1 could also be a real value,
  // GetParamDesc tells the two apart by returning false.
  return s ? s->GetParamI(paramId) : -1;
}

void XESynthLayer::PutParamValue(int mode, int paramId, int value) {
  if (ISection* s = GetParamSection(mode, paramId)) s->PutParamI(paramId, value);
}

std::string XESynthLayer::GetParamString(int mode, int paramId) const {
  ISection* s = GetParamSection(mode, paramId);
  return s ? s->GetParamS(paramId) : std::string();
}

void XESynthLayer::PutParamString(int mode, int paramId, const char* text) {
  if (ISection* s = GetParamSection(mode, paramId)) s->PutParamS(paramId, text);
}

// ---- sink registration ------------------------------------------------------------------------------------

void XESynthLayer::LinkWithParameter(ISection* section) {
  if (!section) return;
  // The map creates a missing count as 0, so only the first link registers the sink. Three links
  // to one section give a count of 3 and a single AdviseSink call.
  if (m_links[section]++ == 0) section->AdviseSink(this);
}

void XESynthLayer::UnlinkWithParameter(ISection* section) {
  const auto it = m_links.find(section);
  if (it == m_links.end()) return;
  if (--it->second > 0) return;
  m_links.erase(it);
  section->UnadviseSink(this);
}

int XESynthLayer::GetLinkCount(ISection* section) const {
  const auto it = m_links.find(section);
  return it == m_links.end() ? 0 : it->second;
}

// ---- bindings ---------------------------------------------------------------------------------------------

void XESynthLayer::LinkControlWithParam(CLumControl* control, ISection* section, int paramId) {
  if (!control || !section) return;
  const int64_t key = GetLongId(control);
  // A control linked again gives up its old link first, so the counts stay exact.
  const auto old = m_bindings.find(key);
  // The old section is read from the entry before Bind, since Bind erases that entry and leaves
  // the iterator invalid.
  if (old != m_bindings.end()) UnlinkWithParameter(old->second.section);
  Bind(key, {section, paramId});
  // The list is filled at once because a later value-only synchronisation refills it only if its
  // range differs from the parameter's, and filling it already sets that range.
  if (auto* list = dynamic_cast<XEDropdownList*>(control)) {
    PARAMDESC desc;
    if (section->GetParamDesc(paramId, &desc)) InitDropdownList(list, desc);
  }
  LinkWithParameter(section);
}

void XESynthLayer::LinkControlWithParam(CLumControl* control, int mode, int paramId) {
  LinkControlWithParam(control, GetParamSection(mode, paramId), paramId);
}

void XESynthLayer::UnlinkControlWithParam(CLumControl* control) {
  if (!control) return;
  const auto it = m_bindings.find(GetLongId(control));
  if (it == m_bindings.end()) return;
  // The section is copied out first, because Unbind erases the entry the iterator points to.
  ISection* section = it->second.section;
  Unbind(it->first);
  UnlinkWithParameter(section);
}

void XESynthLayer::RelinkControlWithParam(CLumControl* control, int mode, int paramId) {
  ISection* section = GetParamSection(mode, paramId);
  // An address that does not resolve leaves the old binding in place. Unlike LinkControlWithParam,
  // nothing here fills a dropdown list, so its items wait for the next synchronisation with
  // properties or a differing range.
  if (!control || !section) return;
  UnlinkControlWithParam(control);
  Bind(GetLongId(control), {section, paramId});
  LinkWithParameter(section);
}

// Every binding goes, whether or not its control is still on the page: a binding left behind would keep
// the page registered with its section.
void XESynthLayer::UnlinkAllControlsWithParam() {
  // Each pass starts again from the first entry, since Unbind erases it and would invalidate an
  // iterator kept across the loop.
  while (!m_bindings.empty()) {
    ISection* section = m_bindings.begin()->second.section;
    Unbind(m_bindings.begin()->first);
    UnlinkWithParameter(section);
  }
}

SParamIdInfo XESynthLayer::GetParameterIdByControl(const CLumControl* control) const {
  return control ? GetParameterIdByControlId(control->m_iId, control->m_iUserValue) : SParamIdInfo{};
}

SParamIdInfo XESynthLayer::GetParameterIdByControlId(int id, int userValue) const {
  const auto it = m_bindings.find(MakeLongId(id, userValue));
  return it == m_bindings.end() ? SParamIdInfo{} : it->second;
}

void XESynthLayer::GetCtrlIdListByParamId(std::list<int64_t>& out, const SParamIdInfo& info) const {
  out.clear();
  for (const auto& [key, binding] : m_bindings)
    if (binding == info) out.push_back(key);
}

std::vector<CLumControl*> XESynthLayer::ControlsBoundTo(ISection* section, int paramId) {
  std::vector<CLumControl*> out;
  const auto keys = m_keysByParam.find({section, paramId});
  if (keys == m_keysByParam.end()) return out;
  for (int64_t key : keys->second) {
    // The upper 32 bits of a key are the control id and the lower 32 its user value: key
    // 0x0000000500000002 looks up id 5 with user value 2. A binding may outlive its control, so
    // keys that find none on the page are skipped.
    CLumControl* c = GetControlById(int(key >> 32), int(key & 0xFFFFFFFF));
    if (c && HasControl(c)) out.push_back(c);
  }
  return out;
}

void XESynthLayer::Bind(int64_t key, const SParamIdInfo& info) {
  // Removing any earlier binding first keeps a key in exactly one parameter's list. The insertion
  // then keeps that list sorted: key 5 added to 3 and 9 goes between them.
  Unbind(key);
  m_bindings[key] = info;
  std::vector<int64_t>& keys = m_keysByParam[{info.section, info.paramId}];
  keys.insert(std::lower_bound(keys.begin(), keys.end(), key), key);
}

void XESynthLayer::Unbind(int64_t key) {
  const auto it = m_bindings.find(key);
  if (it == m_bindings.end()) return;
  const auto keys = m_keysByParam.find({it->second.section, it->second.paramId});
  if (keys != m_keysByParam.end()) {
    std::erase(keys->second, key);
    // Empty lists are dropped, so the index has entries only for parameters with a bound control.
    if (keys->second.empty()) m_keysByParam.erase(keys);
  }
  m_bindings.erase(it);
}

// ---- containers and managers ------------------------------------------------------------------------------

void XESynthLayer::AddContainer(XEControlContainer* container) {
  // The page owns the container from here and deletes every entry, so the same container must not
  // be added twice.
  if (container) m_containers.push_back(container);
}

XEControlContainer* XESynthLayer::GetContainerByIndex(int index) const {
  return index >= 0 && index < int(m_containers.size()) ? m_containers[size_t(index)] : nullptr;
}

int XESynthLayer::GetActiveContainerIndex() const {
  for (size_t i = 0; i < m_containers.size(); ++i)
    if (m_containers[i]->m_bActive) return int(i);
  return -1;
}

void XESynthLayer::SetActiveContainerIndex(int index) {
  // At most one container ends up active. An index outside the range, such as -1, deactivates them
  // all.
  for (size_t i = 0; i < m_containers.size(); ++i) m_containers[i]->m_bActive = int(i) == index;
  RequestRefresh();
}

void XESynthLayer::AddGraphManager(XEGraphKind kind, XEGraphManager* manager) {
  if (manager && kind >= 0 && kind < kGraphKindCount) m_graphManagers[kind].push_back(manager);
}

// ---- lifecycle --------------------------------------------------------------------------------------------

int XESynthLayer::OnCreate() {
  // m_bAdvised keeps the result of AdviseSink, so a second OnCreate does not register again and
  // the synth is left only after a successful registration.
  if (m_pSynth && !m_bAdvised) m_bAdvised = m_pSynth->AdviseSink(this);
  return 1;
}

int XESynthLayer::OnDestroy() {
  if (m_bAdvised && m_pSynth) m_pSynth->UnadviseSink(this);
  m_bAdvised = false;
  // Bindings go first and bring the counts down; what remains in m_links afterwards comes from
  // direct links.
  UnlinkAllControlsWithParam();
  // Sections joined directly (LinkWithParameter) are left too.
  for (auto& [section, count] : m_links) section->UnadviseSink(this);
  m_links.clear();
  for (XEControlContainer* c : m_containers) delete c;
  m_containers.clear();
  for (auto& list : m_graphManagers) {
    for (XEGraphManager* m : list) delete m;
    list.clear();
  }
  return 1;
}

int XESynthLayer::Show(bool update) {
  if (IsCreated() && !EnsureBuilt()) return 0;  // a page built at its first showing has its controls first
  if (!m_pending.empty()) RequestRefresh();
  // The section argument is ignored, so every bound control rereads its value and properties,
  // which covers whatever changed while the page was hidden.
  SynchronizeAllControlWithParam(nullptr, true);
  OnShowing();
  return XELayerBase::Show(update);
}

void XESynthLayer::OnIdle(int) { ProcessEventQueue(); }

void XESynthLayer::OnRefresh() { RefreshPage(false); }

void XESynthLayer::RefreshPage(bool withContainers) {
  // OnRefresh passes false, so containers are drawn only when a caller asks for them. Controls
  // come last and therefore lie over the background, the containers and whatever the hook drew.
  if (!IsVisible() || !IsCreated()) return;
  CLumDrawContext* ctx = GetDrawContext();
  DrawBackgroundOrFill(ctx);
  if (withContainers)
    for (XEControlContainer* c : m_containers) c->OnRefresh();
  OnPostDrawBackground(ctx);
  DrawControlsAndCopy();
}

// ---- replay handlers --------------------------------------------------------------------------------------

void XESynthLayer::OnIdleSectionReinitialized(ISection* section) {
  if (IsVisible()) {
    SynchronizeAllControlWithParam(section, true);
    RequestRefresh();
  } else if (std::find(m_pending.begin(), m_pending.end(), section) == m_pending.end()) {
    // A hidden page notes each section once, however often it is reinitialised, and leaves its
    // controls alone until Show synchronises them.
    m_pending.push_back(section);
  }
}

void XESynthLayer::OnIdleSectionParamPropsChanged(ISection* section, int paramId) {
  // ControlsBoundTo returns its own list, so a hook that binds or unbinds during the loop does not
  // disturb the iteration. Passing true also updates the enabled and visible state.
  for (CLumControl* c : ControlsBoundTo(section, paramId)) SynchronizeControlWithParam(c, section, paramId, true);
}

void XESynthLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  // Only the value is refreshed here, unless the control's range no longer matches the
  // parameter's, which makes the synchronisation renew class-specific properties too.
  for (CLumControl* c : ControlsBoundTo(section, paramId)) SynchronizeControlWithParam(c, section, paramId, false);
}

void XESynthLayer::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth*, bool) {
  SynchronizeAllControlWithParam(nullptr, true);
}

void XESynthLayer::OnIdleRemoteSynthBankListChanged(IRemoteSynth*, Q52230::eMode, const Q52230::SSoundIndex&) {
  SynchronizeAllControlWithParam(nullptr, true);
}

void XESynthLayer::OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, int mode, const Q52230::SSoundIndex& sound) {
  // The cast selects the overload taking eMode. Passing the plain int would call this same method
  // again without end.
  OnIdleRemoteSynthBankListChanged(synth, Q52230::eMode(mode), sound);
}

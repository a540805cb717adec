#pragma once
// A page whose controls are bound to parameter addresses (a section and an id). A control the user moves
// writes its section, which sends the value to the instrument; every change made anywhere comes back to
// the bound controls at the page's next idle tick, through the event queue.
//
// Sections keep a sink once, without counting, so the page counts its own links per section: it leaves a
// section when its last control there is unbound, and when it is destroyed it leaves every section it
// joined, so that no section can call a page that is gone.
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"
#include "Source/Common/Layers/framework/XELayerBase.h"
#include "Source/Common/Layers/framework/XERemoteSynthEventHandler.h"

class XEControlContainer;
class XEDropdownList;

struct SParamIdInfo {
  Q52230::ISection* section = nullptr;
  int paramId = -1;
  bool operator==(const SParamIdInfo&) const = default;
};

class XESynthLayer : public XELayerBase, public XERemoteSynthEventHandler {
 public:
  using PARAMDESC = Q52230::PARAMDESC;
  static constexpr int kLabelIdOffset = 0x17F00;  // a parameter's caption label carries id + this
  static constexpr int kNoTargetMode = 255;

  explicit XESynthLayer(IRemoteSynth* synth);
  ~XESynthLayer() override;

  // ---- control reports ----
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void OnLumCtrlKeyLostFocus(CLumControl* control) override;

  // ---- replay handlers ----
  virtual void OnIdleRemoteSynthConnectionStateChanged(IRemoteSynth*, bool) {}
  using XERemoteSynthEventHandler::OnIdleRemoteSynthConnectionStateChanged;
  virtual void OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                const Q52230::SSoundIndex& sound);
  // The queue's own replay handler takes the mode as an int: it leads to the one above.
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, int mode, const Q52230::SSoundIndex& sound) override;
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleRemoteSynthMIDIBroken(IRemoteSynth*) override {}
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamPropsChanged(ISection* section, int paramId) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;

  // ---- model to controls ----
  virtual void SynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId, bool withProps);
  virtual void OnPostSynchronizeControlWithParam(CLumControl*, ISection*, int) {}
  virtual void InitDropdownList(XEDropdownList* list, const PARAMDESC& desc);
  void SynchronizeControlWithParam(CLumControl* control, bool withProps);
  void SynchronizeAllControlWithParam(ISection* unused, bool withProps);

  virtual int GetTargetMode() const { return m_iTargetMode; }
  virtual void SetTargetMode(int mode) { m_iTargetMode = mode; }

  // ---- parameter access by address ----
  ISection* GetParamSection(int mode, int paramId) const;
  bool GetParamDesc(PARAMDESC* desc, int mode, int paramId) const;
  int GetParamValue(int mode, int paramId) const;
  void PutParamValue(int mode, int paramId, int value);
  std::string GetParamString(int mode, int paramId) const;
  void PutParamString(int mode, int paramId, const char* text);

  // ---- sink registration (counted per section) ----
  void LinkWithParameter(ISection* section);
  void LinkWithParameter(int mode, int paramId) { LinkWithParameter(GetParamSection(mode, paramId)); }
  void UnlinkWithParameter(ISection* section);
  int GetLinkCount(ISection* section) const;

  // ---- bindings ----
  void LinkControlWithParam(CLumControl* control, ISection* section, int paramId);
  void LinkControlWithParam(CLumControl* control, int mode, int paramId);
  void UnlinkControlWithParam(CLumControl* control);
  void RelinkControlWithParam(CLumControl* control, int mode, int paramId);
  void UnlinkAllControlsWithParam();
  void AssociateCtrlIdWithParamId(int64_t key, const SParamIdInfo& info) { Bind(key, info); }
  void UnassociateCtrlIdWithParamId(int64_t key) { Unbind(key); }
  SParamIdInfo GetParameterIdByControl(const CLumControl* control) const;
  SParamIdInfo GetParameterIdByControlId(int id, int userValue) const;
  void GetCtrlIdListByParamId(std::list<int64_t>& out, const SParamIdInfo& info) const;
  size_t GetBindingCount() const { return m_bindings.size(); }

  // ---- containers and graph managers (owned) ----
  void AddContainer(XEControlContainer* container);
  XEControlContainer* GetContainerByIndex(int index) const;
  int GetContainerCount() const { return int(m_containers.size()); }
  int GetActiveContainerIndex() const;
  void SetActiveContainerIndex(int index);
  void AddGraphManager(XEGraphKind kind, XEGraphManager* manager);
  const std::vector<XEGraphManager*>& GetGraphManagers(XEGraphKind kind) const { return m_graphManagers[kind]; }

  IRemoteSynth* GetRemoteSynth() const { return m_pSynth; }
  const std::vector<ISection*>& GetPendingSections() const { return m_pending; }

  // ---- lifecycle ----
  int Show(bool update) override;
  // As the page is shown, after its controls took their parameters and before it draws whole: controls that
  // follow other values (shown, placed, enabled) are set here.
  virtual void OnShowing() {}
  int OnCreate() override;
  int OnDestroy() override;
  void OnIdle(int ms) override;
  void OnRefresh() override;
  void OnPostDrawBackground(CLumDrawContext*) override {}

 protected:
  // Clears the page, draws its background, the containers (when asked), the post-background hook and
  // every control, then copies the page to the window.
  void RefreshPage(bool withContainers);
  // Controls bound to exactly (section, paramId) that are on the page.
  std::vector<CLumControl*> ControlsBoundTo(ISection* section, int paramId);
  // Value the control's report asks to write, by its exact class; false when it writes nothing.
  bool MapReportedValue(CLumControl* control, int reported, int* value) const;
  int ParseTextValue(const PARAMDESC& desc, const char* text) const;
  void SetKnobDisplay(CLumControl* knob, const PARAMDESC& desc);
  void OfferToGraphManagers(CLumControl* control, int paramId);

  IRemoteSynth* m_pSynth = nullptr;
  int m_iTargetMode = kNoTargetMode;
  // Read-only for pages: Bind and Unbind keep the index by parameter with it.
  std::map<int64_t, SParamIdInfo> m_bindings;
  std::map<ISection*, int> m_links;
  std::vector<ISection*> m_pending;
  std::vector<XEControlContainer*> m_containers;
  std::vector<XEGraphManager*> m_graphManagers[kGraphKindCount];
  bool m_bAdvised = false;

 private:
  void Bind(int64_t key, const SParamIdInfo& info);
  void Unbind(int64_t key);
  // The control keys bound to each (section, parameter), in key order: a change finds its controls
  // without a pass over every binding.
  std::map<std::pair<ISection*, int>, std::vector<int64_t>> m_keysByParam;
};

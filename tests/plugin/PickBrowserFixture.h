#pragma once
// The list browsers opened by the main window against the simulated instrument: the instrument applies each
// parameter change to its memory through the model's own row of that parameter, so a pick can be followed
// into the instrument's memory and a Cancel seen restoring it.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Layers/browsers/ListBrowser.h"
#include "Source/Common/Layers/main/ModalLayer.h"
#include "framework/CLumCtrlListItem.h"
#include "model/Section.h"
#include "model/SectionImpl.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/support/TestWindows.h"
#include "compat/window/WindowToolbox.h"

namespace pickbrowsertest {

using namespace Q52230;

class PickBrowsers : public plugintest::EditorWindow {
 protected:
  void SetUp() override {
    EditorWindow::SetUp();
    if (HasFatalFailure()) return;
    sim.SetParamApplier([this](zemra::sim::SimMemory& m, const SysEx::RxMessage& r) {
      // A drum kit's change names the key and the key's parameter, as the kit section's ids do.
      const bool kit = r.type == SysEx::RxType::kDrumKitParamChange;
      if (r.type != SysEx::RxType::kParamChange && !kit) return;
      const int pid = kit ? int(r.sub << 8 | r.parameter) : int(r.paramId);
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back({kit ? 8 : r.mode, pid, r.value});
      const auto row = rows.find(pid);
      if (row == rows.end()) return;
      const PARAMDESC& d = row->second;
      auto* base = reinterpret_cast<uint8_t*>(&m.image) + (static_cast<uint8_t*>(d.data) - ModelImage());
      sectiondetail::IntAccessor(d)->Put(base, d.offset, r.value);
    });
  }
  void TearDown() override {
    sim.SetParamApplier(nullptr);
    EditorWindow::TearDown();
  }

  uint8_t* ModelImage() { return reinterpret_cast<uint8_t*>(Image()); }
  // The section that holds a parameter of an edit buffer, the drum kits (8) or the global data (6).
  ISection* SectionOf(int mode, int pid) {
    if (mode == 8) return synth->GetDrumKits();
    if (mode == eModeGlobal) return synth->GetGlobal();
    ISection* s = nullptr;
    if (ISoundSection* edit = synth->GetEditBuffer(mode)) edit->FindSectionByPID(pid, &s);
    return s;
  }
  int Value(int mode, int pid) { return SectionOf(mode, pid)->GetParamI(pid); }
  // From now on the instrument writes changes of `pid` where the model's row of it in `mode` keeps them.
  void Track(int mode, int pid) {
    PARAMDESC d{};
    ASSERT_TRUE(SectionOf(mode, pid)->GetParamDesc(pid, &d)) << std::hex << pid;
    std::lock_guard<std::mutex> hold(lock);
    rows[pid] = d;
  }
  // The instrument's value of a tracked parameter, read through the model's row over its memory.
  int AtInstrumentValue(int pid) {
    PARAMDESC d{};
    {
      std::lock_guard<std::mutex> hold(lock);
      d = rows.at(pid);
    }
    std::vector<uint8_t> copy = sim.ImageCopy();
    return sectiondetail::IntAccessor(d)->Get(copy.data() + (static_cast<uint8_t*>(d.data) - ModelImage()),
                                              d.offset);
  }
  // Waits until the instrument heard a change of `pid` to `value` (in any mode).
  bool Heard(int pid, int value) {
    const bool found = IdleUntil([&] {
      std::lock_guard<std::mutex> hold(lock);
      for (const auto& h : heard)
        if (h.pid == pid && h.value == value) return true;
      return false;
    });
    std::lock_guard<std::mutex> hold(lock);
    for (const Change& h : found ? std::vector<Change>{} : heard)
      ADD_FAILURE() << "heard mode " << h.mode << " " << std::hex << h.pid << std::dec << " = " << h.value;
    return found;
  }

  // The open browser, when it is of class B.
  template <class B>
  B* Browser() {
    auto* b = dynamic_cast<B*>(menu->GetModalPage());
    EXPECT_TRUE(b) << "open: " << (menu->GetModalPage() ? typeid(*menu->GetModalPage()).name() : "nothing");
    return b;
  }
  // The values the list offers (enabled items), in list order.
  static std::vector<int> Offered(ListBrowserBase* b) {
    std::vector<int> out;
    CTRZCtrlList* list = b->GetList();
    for (int i = 0; i < list->GetNumItems(); ++i)
      if (list->GetItem(i)->m_bEnabled) out.push_back(list->GetItem(i)->m_iIndex);
    return out;
  }
  static std::vector<int> Run(int from, int to) {
    std::vector<int> out;
    for (int v = from; v <= to; ++v) out.push_back(v);
    return out;
  }
  static int IndexOf(ListBrowserBase* b, int value) {
    CTRZCtrlList* list = b->GetList();
    for (int i = 0; i < list->GetNumItems(); ++i)
      if (list->GetItem(i)->m_iIndex == value) return i;
    return -1;
  }
  // A press on the item carrying `value`, through the window as the platform delivers it.
  void Pick(ListBrowserBase* b, int value) {
    const int index = IndexOf(b, value);
    ASSERT_NE(-1, index) << "no item carries " << value;
    ClickItem(b, index);
  }
  void ClickItem(ListBrowserBase* b, int index) {
    CTRZCtrlList* list = b->GetList();
    list->AutoScroll(index, 0);
    tagLumPoint p{};
    list->ViewIndexToPoint(&p, list->IndexToViewIndex(index));
    const tagLumRect& page = b->GetRect();
    zemra::test::Click(editor, page.left + p.x + 20, page.top + p.y + int(list->GetCellHeight()) / 2);
  }
  // A choice in one of the browser's drop-downs, as its popup reports it; the list follows at idle.
  void Choose(ListBrowserBase* b, int id, int value) {
    auto* selector = dynamic_cast<XEDropdownList*>(b->GetControlById(id, 0));
    ASSERT_TRUE(selector) << "no selector " << id;
    b->OnLumCtrlIntValueChanged(selector, value);
    Idle();
  }
  // The bound selector of `pid` on a page or on one of its sub-pages (built once the page is shown).
  std::pair<XESynthLayer*, CLumControl*> FindSelector(CTabPageLayer* top, int pid) {
    std::vector<CTabPageLayer*> pages{top};
    if (CTabControl* sub = top ? top->GetSublevelTab() : nullptr)
      for (int k = 0; k < sub->GetTabPageCount(); ++k) pages.push_back(dynamic_cast<CTabPageLayer*>(sub->GetTabPageLayer(k)));
    for (CTabPageLayer* p : pages) {
      std::vector<CLumControl*> controls;
      if (p) p->GetControlVec(controls);
      for (CLumControl* c : controls)
        if (typeid(*c) == typeid(XESoundSelector) && p->GetParameterIdByControl(c).paramId == pid) return {p, c};
    }
    return {nullptr, nullptr};
  }
  // A click on a selector of page `page` of the mode's tab control: the page asks the main window, which
  // opens the browser at its idle tick.
  void ClickSelector(Q52230::eMode mode, int page, int pid) {
    ShowPage(mode, page);
    CTabControl* tab = layer->GetMainTab(GuiModeOf(mode));
    auto [owner, selector] = FindSelector(dynamic_cast<CTabPageLayer*>(tab->GetTabPageLayer(page)), pid);
    ASSERT_TRUE(selector) << "no selector of " << std::hex << pid;
    owner->OnLumCtrlMouseLButtonDown(selector, 1, 1, 0);
    Idle();
    ASSERT_TRUE(menu->GetModalPage()) << "nothing opened";
  }
  void Cancel(ListBrowserBase* b) {
    b->OnLumCtrlMouseLButtonDown(b->GetControlById(ListBrowserBase::kIdCancel, 0), 1, 1, 0);
    Idle();
    EXPECT_EQ(nullptr, menu->GetModalPage());
  }
  void SavePicture(const std::string& name) {
    Idle(2);
    // The editor's own window is not composited: render its views as a display would before reading it.
    HIViewSetNeedsDisplay(HIViewGetRoot(editor->GetWindowRef()), true);
    HIViewRender(HIViewGetRoot(editor->GetWindowRef()));
    const std::string png = zemra::test::SaveWindowPNG(editor, name);
    std::printf("%s: %s\n", name.c_str(), png.c_str());
  }

  struct Change {
    int mode, pid, value;
  };
  std::mutex lock;
  std::vector<Change> heard;
  std::map<int, PARAMDESC> rows;
};

}  // namespace pickbrowsertest

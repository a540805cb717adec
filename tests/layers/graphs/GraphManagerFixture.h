#pragma once
// Graph managers on a page bound to a model connected to the simulated instrument: a graph reports what the
// user asked for as its listener sees it, and changes at the instrument reach the graph at the next idle tick.
#include <list>
#include <vector>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/graphs/FxRoutingGraphManager.h"
#include "tests/layers/framework/PageFixture.h"
#include "tests/support/Wait.h"

namespace pagetest {

class GraphTest : public PageTest {
 protected:
  // A graph the page owns, placed at (x, y) on the page.
  template <class T>
  T* Own(CTabPageLayer* page, T* graph) {
    EXPECT_NE(graph, nullptr);
    page->AddControl(graph, false);
    graph->m_pListener = page;
    graph->Show(false);
    return graph;
  }
  // The instrument changes `pid`; the page takes it at its next idle tick.
  void FromInstrument(CTabPageLayer* page, int pid, int value, int mode = 3) {
    ASSERT_NE(Held(pid, mode), value) << std::hex << pid << ": a change is needed";
    page->Idle(16);  // what was queued before
    sim.SendParamChange(uint8_t(mode), uint32_t(pid), value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return Held(pid, mode) == value; }, testsupport::kGenerousMillis))
        << std::hex << pid << " holds " << std::dec << Held(pid, mode);
    ASSERT_TRUE(Notified(page, pid));
    page->Idle(16);
  }
  // A page built from a form holding `items` (class name, pseudo id, x, y, width), bound in `mode`
  // (program edit by default), with every stand-by bar's value passed on to the managers the page has listed.
  struct Item {
    const char* cls;
    int pseudoId, x, y, width;
  };
  CTabPageLayer* GraphPage(std::initializer_list<Item> items, int mode = 3) {
    auto& children = forms.emplace_back();
    for (const Item& i : items)
      children.push_back({i.cls, "", "", 0, i.pseudoId, i.x, i.y, i.width, 0, 0, nullptr});
    const UI_FORMINFO form{"Layer", "", "", 0x7F0, -1, 0, 0, 800, 300, int(children.size()), children.data()};
    auto* page = new CTabPageLayer(model.get(), "");
    pages.push_back(page);
    page->SetTargetMode(mode);
    EXPECT_TRUE(page->Create(&form, window, ""));
    page->Show(false);
    page->SynchronizeAllControlWithParam(nullptr, true);
    return page;
  }
  template <class T>
  T* Graph(CTabPageLayer* page, int pseudoId) {
    auto* g = dynamic_cast<T*>(page->GetControlById(pseudoId, 0));
    EXPECT_NE(g, nullptr) << std::hex << pseudoId;
    return g;
  }
  int Held(int pid, int mode) {
    Q52230::ISection* s = nullptr;
    model->GetEditBuffer(mode)->FindSectionByPID(pid, &s);
    return s ? s->GetParamI(pid) : -1000;
  }
  // A different value from the one the edit buffer holds, near `wanted`.
  int Other(int pid, int wanted) { return Edit(pid)->GetParamI(pid) == wanted ? wanted + 1 : wanted; }

  // The program's routing graph at (x, y), bound through its manager to the program's effect words.
  CXBCtrlFxRoutingGraph* ProgramRouting(CTabPageLayer* page, int x, int y, FxRoutingGraphManager** manager = nullptr) {
    constexpr int N = -1;
    static constexpr int kTypes[] = {0xD00, 0xD01, 0xD02, 0xD03, 0xD04};
    static constexpr int kOnOff[] = {0xD05, 0xD06, 0xD07, 0xD08, 0xD09};
    static constexpr int kChainTo[] = {0xD2C, 0xD2D, 0xD2E};
    static constexpr int kChain[] = {0xD28, 0xD29, 0xD2A, 0xD2B};
    static constexpr int kOutputs[] = {0xD0F, 0xD10, 0xD11, 0xD12, 0xD13};
    static constexpr int kKitRouting[] = {5, N};
    static constexpr int kSourceBus[] = {3, N};
    static constexpr int kMode[] = {0};
    static constexpr int kKitBus[5][3] = {{0xC10, N}, {0xC11, N}, {0xC12, N}, {0xC13, N}, {0xC14, N}};
    static constexpr int kSecond[] = {0xC0B};
    auto* graph = Own(page, factory.CreateFxRoutingGraph(x, y, 400, 0, 0x7100));
    const int* kitBus[5] = {kKitBus[0], kKitBus[1], kKitBus[2], kKitBus[3], kKitBus[4]};
    auto* m = new FxRoutingGraphManager(page, graph, kTypes, kOnOff, kChainTo, kChain, kOutputs, kKitRouting,
                                        kSourceBus, kMode, kitBus, kSecond);
    page->AddGraphManager(kGraphFxRouting, m);
    if (manager) *manager = m;
    return graph;
  }

  XEControlCreater factory;
  std::list<std::vector<UI_FORMINFO>> forms;
};

}  // namespace pagetest

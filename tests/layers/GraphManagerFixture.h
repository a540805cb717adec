#pragma once
// Graph managers on a page bound to a model connected to the simulated instrument: a graph reports what the
// user asked for as its listener sees it, and changes at the instrument reach the graph at the next idle tick.
#include "Source/Common/Controls/XEControlCreater.h"
#include "tests/layers/PageFixture.h"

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
  void FromInstrument(CTabPageLayer* page, int pid, int value) {
    ASSERT_NE(Edit(pid)->GetParamI(pid), value) << std::hex << pid << ": a change is needed";
    page->Idle(16);  // what was queued before
    sim.SendParamChange(3, uint32_t(pid), value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return Edit(pid)->GetParamI(pid) == value; }, 60000)) << std::hex << pid << " holds " << std::dec << Edit(pid)->GetParamI(pid);
    ASSERT_TRUE(Notified(page));
    page->Idle(16);
  }
  XEControlCreater factory;
};

}  // namespace pagetest

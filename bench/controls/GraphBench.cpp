// Redrawing each graph after one of its values changed, against a memcpy of the graph's own pixels in
// the same run. The envelope and filter graphs redraw on every drag step, so their absolute times (the
// benchmark's time column) must stay far under a 16 ms frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "bench/controls/BenchSupport.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"

namespace {

CLumBmp* Image(const char* name) { return ResourceManager::GetInstance()->LoadImage(name); }

// Opens the bundle, draws `graph` (created by `make` at (2, 2)) after each `change`, closes the bundle.
template <class Graph, class Make, class Change>
void RedrawGraph(benchmark::State& state, Make make, Change change) {
  OpenBundle();
  {
    Graph graph;
    make(graph);
    graph.Show(false);
    const tagLumRect& rc = graph.GetRect();
    CLumOffscreenContext layer(rc.right + 2, rc.bottom + 2);
    const size_t bytes = size_t(rc.right - rc.left) * size_t(rc.bottom - rc.top) * 4;
    MeasureAgainstMemcpy(state, bytes, [&](int round) {
      change(graph, round);
      graph.Draw(&layer);
    });
  }
  FontManager::Uninitialize();
  ResourceManager::Uninitialize();
}

const int32_t kEditable[6] = {1, 1, 1, 1, 0, 1};

void BM_EnvelopeDragStep(benchmark::State& state) {
  RedrawGraph<CXBCtrlEnvelopeGraph>(
      state,
      [](CXBCtrlEnvelopeGraph& g) {
        const tagXBCtrlEnvelopeGraphParam p{4, 4, 140, 65, Image("Container_Graph_Large"), 2, 2, 6, 11,
                                            Image("PointNameFilterAmpEg"), 0, 198, 0xFF0000FFu, 0x7E0000FFu,
                                            0xFF0000FFu, 0xFF000000u, 0xFF000099u, 0xFF000000u, 1.0f, 10.0f, 0, 1,
                                            0, kEditable};
        g.Create(&p, 1, 0);
        for (int i = 0; i < 6; ++i) {
          tagEnvelopeValue v{i, 99, 198};
          g.SetEnvelopeValue(&v, false);
        }
        g.SetActivePoint(2, false);  // the dragged point's range is shown too
      },
      [](CXBCtrlEnvelopeGraph& g, int round) {
        tagEnvelopeValue v{2, round % 199, 198 - round % 199};
        g.SetEnvelopeValue(&v, true);
      });
}
BENCHMARK(BM_EnvelopeDragStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FilterDragStep(benchmark::State& state) {
  RedrawGraph<CXBCtrlTG01FilterGraph>(
      state,
      [](CXBCtrlTG01FilterGraph& g) {
        CLumBmp* frame = Image("Container_Graph_Small");
        const tagXBCtrlFilterGraphParam p{4, 4, 62, 39, frame, frame, 2, 2, 0, 9, Image("PointNameFilter"), 0, 198,
                                          0xFF0000FFu, 0x100000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF000099u,
                                          0xFF000000u, 1.0f, 10.0f, 0};
        g.Create(&p, 1, 0);
      },
      [](CXBCtrlTG01FilterGraph& g, int round) {
        tagFilterValue v{0, 99 + round % 100, round % 199, 0};
        g.SetFilterValue(&v, true);
      });
}
BENCHMARK(BM_FilterDragStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_KeyTrackingRamp(benchmark::State& state) {
  RedrawGraph<CXBCtrlKeyTrkGraph>(
      state,
      [](CXBCtrlKeyTrkGraph& g) {
        CLumBmp* well = Image("Image_KeyTrk");
        const tagXBCtrlKeyTrkGraphParam p{4, 4, 131, 52, 52, well, Image("Image_KeyTrk_Key"), 0, 0, 4, 0, 255, 1,
                                          0xFF0000FFu, 0.0f};
        g.Create(&p, 1, 0);
      },
      [](CXBCtrlKeyTrkGraph& g, int round) {
        tagKeyTrkValue v{1, 60, round % 201 - 100, 1};
        g.SetKeyTrkValue(&v, true);
      });
}
BENCHMARK(BM_KeyTrackingRamp)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LFOShapeChange(benchmark::State& state) {
  RedrawGraph<CLumCtrlLFOGraph>(
      state,
      [](CLumCtrlLFOGraph& g) {
        const tagLumCtrlLFOGraphParam p{4, 4, 142, 77, Image("Container_Graph_LFOwave"), 0, 0, 0, 0x55000000u,
                                        0xDD0000FFu, 0x99222222u};
        g.Create(&p, 1, 0);
        g.SetLFOType(CLFOWaveformTemplate::kSine);
      },
      [](CLumCtrlLFOGraph& g, int round) {
        g.SetShape(round % 199 - 99);
        g.Calc(true);
      });
}
BENCHMARK(BM_LFOShapeChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

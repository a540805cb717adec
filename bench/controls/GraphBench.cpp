// Redrawing each graph after one of its values changed, against a memcpy of the graph's own pixels in
// the same run. The envelope and filter graphs redraw on every drag step, so their absolute times (the
// benchmark's time column) must stay far under a 16 ms frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "bench/controls/BenchSupport.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"

namespace {

// Builds one control at a time and times its redraw when its values move. Each benchmark hands a
// shared template two lambdas: one creates the graph from a parameter record and seeds it, the
// other derives new values from the round number. The template owns the bundle, the graph and an
// offscreen layer, and passes change plus draw to the memcpy comparison as the timed work. Images
// are looked up through the resource manager, so they can be fetched only while the bundle is
// open.
CLumBmp* Image(const char* name) { return ResourceManager::GetInstance()->LoadImage(name); }

// Opens the bundle, draws `graph` (created by `make` at (2, 2)) after each `change`, closes the bundle.
template <class Graph, class Make, class Change>
void RedrawGraph(benchmark::State& state, Make make, Change change) {
  OpenBundle();
  {
    // The inner block destroys the graph and the layer before the font and resource managers are
    // shut down below. Without it they would outlive the managers their fonts and bitmaps come
    // from.
    Graph graph;
    make(graph);
    graph.Show(false);
    const tagLumRect& rc = graph.GetRect();
    // The layer starts at the origin, not at the graph's corner, so it has to reach past the
    // graph's right and bottom edges; 2 pixels are left over on each.
    CLumOffscreenContext layer(rc.right + 2, rc.bottom + 2);
    // Four bytes per pixel of the graph's own rectangle, without the layer's margin: 100 x 50
    // pixels would give 20000 bytes.
    const size_t bytes = size_t(rc.right - rc.left) * size_t(rc.bottom - rc.top) * 4;
    // Both the value change and the draw are inside the timed work, as no prepare step is passed.
    // Rounds count from 1.
    MeasureAgainstMemcpy(state, bytes, [&](int round) {
      change(graph, round);
      graph.Draw(&layer);
    });
  }
  FontManager::Uninitialize();
  ResourceManager::Uninitialize();
}

// One entry for each of the six points seeded below. The array has static storage, so the pointer
// put in the parameter record stays valid after the creating lambda returns.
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
        // The two values always add up to 198 and stay within 0 to 198: round 1 gives 1 and 197,
        // round 198 gives 198 and 0, round 199 starts again at 0 and 198. Consecutive rounds
        // therefore never repeat a value.
        tagEnvelopeValue v{2, round % 199, 198 - round % 199};
        g.SetEnvelopeValue(&v, true);
      });
}
// Manual time is required: the memcpy runs inside the same iteration and would otherwise be
// counted in the time column.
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
        // The second field runs from 99 to 198 and the third from 0 to 198. Their periods of 100
        // and 199 share no factor, so a pair recurs only after 19900 rounds.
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
        // Sweeps -100 to 100: round 1 gives -99, round 200 gives 100 and round 201 wraps to -100.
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
        // The shape runs from -99 to 99, with round 99 giving 0. It is set before Calc so that the
        // calculation works from this round's shape.
        g.SetShape(round % 199 - 99);
        g.Calc(true);
      });
}
BENCHMARK(BM_LFOShapeChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void BM_RoutingChange(benchmark::State& state) {
  RedrawGraph<CXBCtrlFxRoutingGraph>(
      state,
      [](CXBCtrlFxRoutingGraph& g) {
        const tagXBCtrlFxRoutingGraphParam p{4, 4, 660, 90, nullptr, Image("FxSrc"), 0, 0, 0};
        g.Create(&p, 1, 0);
      },
      [](CXBCtrlFxRoutingGraph& g, int round) {
        for (int e = 0; e < 16; ++e) {
          tagFxRoutingValue v{};
          // Reads the entry first so that the fields not assigned below go back as they were.
          g.GetFxRoutingValue(&v, e);
          // Every entry moves on by one each round, modulo 8: in round 1 entry 0 gets 1 and entry
          // 7 gets 0. The chain flag below is set only for entries 0 to 3, and only in odd rounds.
          v.sourceBus = (e + round) % 8;
          v.slotChain = e < 4 && round % 2;
          g.SetFxRoutingValue(&v, true);
        }
      });
}
BENCHMARK(BM_RoutingChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_VeloZoneChange(benchmark::State& state) {
  RedrawGraph<CXBCtrlVeloZoneGraph>(
      state,
      [](CXBCtrlVeloZoneGraph& g) {
        const tagXBCtrlVeloZoneGraphParam p{4, 4, 102, 175, 90, Image("Image_VeloZone2"), 0, 0, 8, 0, 127, 0, 0.0f};
        g.Create(&p, 1, 0);
      },
      [](CXBCtrlVeloZoneGraph& g, int round) {
        for (int z = 0; z < 8; ++z) {
          // Zones start 16 apart and shift by up to 7, so zone 0 covers 112 to 119 and zone 7
          // covers 0 to 7; the order never changes and the values stay within 0 to 127.
          tagVeloZoneValue v{z, 1, 112 - 16 * z + round % 8, 20, z % 3, 127, 1, {}, 1};
          g.SetVeloZoneValue(&v, true);
        }
      });
}
BENCHMARK(BM_VeloZoneChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ArpPatternChange(benchmark::State& state) {
  RedrawGraph<CXBCtrlArpPat>(
      state,
      [](CXBCtrlArpPat& g) {
        const tagXBCtrlArpPatParam p{4, 4, 0, 0, Image("Image_Arp_Tone"), 4, 4};
        g.Create(&p, 1, 0);
      },
      [](CXBCtrlArpPat& g, int round) {
        tagArpPatValue v{};
        v.pattern = 5;
        // Only this byte differs between rounds, from 0 to 47; the rest of the record is zeroed
        // afresh each time.
        v.record[CXBCtrlArpPat::kLengthByte] = uint8_t(round % 48);
        g.SetArpPatValue(&v, true);
      });
}
BENCHMARK(BM_ArpPatternChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ArpAssignChange(benchmark::State& state) {
  RedrawGraph<CXBCtrlArpAssign>(
      state,
      [](CXBCtrlArpAssign& g) {
        const tagXBCtrlArpAssignParam p{4, 4, 0, 0, Image("FxSrc"), 4, 4, {0, 0}};
        g.Create(&p, 1, 0);
      },
      [](CXBCtrlArpAssign& g, int round) {
        // The pair repeats every 48 rounds; round 17 gives 1 and 2.
        tagArpAssignValue v{round % 16, round % 3};
        g.SetArpAssignValue(&v, true);
      });
}
BENCHMARK(BM_ArpAssignChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ZoneSlopeBarDragStep(benchmark::State& state) {
  RedrawGraph<Q95ZoneSlopeBar>(
      state,
      [](Q95ZoneSlopeBar& g) {
        const tagP8CtrlZoneSlopeBarParam p{4, 4, 0, 0, 0, 0, Image("ZoneSlopeBarBack"), 0, 0, 0, 0, Image("ZoneBar"),
                                           Image("SlopeBar"), 0xFF003983u, 0xFFDB0330u, 0, 127, 10.0f};
        g.Create(&p, 1, 0);
        g.SetParamNeedleOn(60, false);
      },
      [](Q95ZoneSlopeBar& g, int round) {
        // The zone minimum stays within 0 to 39 and the slope minimum within 40 to 59, so the
        // first is always below the second: round 39 gives 39 and 59, round 40 gives 0 and 40.
        g.SetParamZoneMin(round % 40, true);
        g.SetParamSlopeMin(40 + round % 20, true);
      });
}
BENCHMARK(BM_ZoneSlopeBarDragStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

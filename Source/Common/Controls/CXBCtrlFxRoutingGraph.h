#pragma once
// The routing of the insert effects: which sources feed which of the five slots, how slots chain into
// each other and where each slot's output goes. Display only; recomputed completely at every draw.
#include <array>
#include <cstdint>
#include <memory>

#include "framework/LumControl.h"
#include "style/PanelStyle.h"

// 17 words. Words 1-5 describe slot i (i < 5), words 8-14 source i, words 15-16 are shared.
struct tagFxRoutingValue {
  int32_t index;
  int32_t slotAux;
  int32_t slotEffectType;  // above 171 the effect takes this slot and the next
  int32_t slotChain;
  int32_t slotChainTo;  // 1-based slot this slot chains into
  int32_t slotOutputBus;
  int32_t spareWord1, spareWord2;
  int32_t kitRouting;
  int32_t sourceBus;
  int32_t kitBus[5];   // -1: none
  int32_t sourceMode;  // shared: -1 sixteen sources, else the program's oscillator mode
  int32_t secondSourceBus;  // shared: the program's drum track
};

// Nine words, copied whole by Create.
struct tagXBCtrlFxRoutingGraphParam {
  int32_t x, y, width, height;
  CLumBmp* backImage;
  CLumBmp* sourceImage;
  int32_t backSrcX, backSrcY;
  int32_t sourceImageDx;
};

class CXBCtrlFxRoutingGraph : public CLumControl {
 public:
  static const tagXBCtrlFxRoutingGraphParam sm_mInitParam;
  static constexpr int kEntries = 16, kSlots = 5, kDoubleEffect = 171;
  static constexpr uint32_t kBlue = panelstyle::ArgbOf(panelstyle::kRouteLine), kGrey = 0xFF58626Fu,
                            kDrum = 0xFFE8E8E8u;

  ~CXBCtrlFxRoutingGraph() override;
  bool Create(const tagXBCtrlFxRoutingGraphParam* param, int id, int userValue);
  void Destroy() override;
  // Splits the graph at the band between the inputs and the chains, where a page places the slots' own
  // controls: this control keeps the inputs, the one returned (the caller's to place, with id -1) draws the
  // chains and outputs of the same routing. Null when the graph is too narrow for a band or already split.
  CXBCtrlFxRoutingGraph* SplitOffOutputs();
  void SetFxRoutingValue(int index, const tagFxRoutingValue* value, bool redraw);
  void SetFxRoutingValue(const tagFxRoutingValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  bool GetFxRoutingValue(tagFxRoutingValue* out, int index) const;
  void AdjustFieldRect() { m_field = {0, 0, m_param.width, m_param.height}; }
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  void DrawGraph(CLumDrawContext* ctx);

  // The row where the source lines start: above the source labels, which lie along the bottom edge.
  int SourceTop() const;
  int SourceX(int source) const;
  // Where the label of a program source (0 the program, 1 its drum track) ends, and the line to its bus.
  static constexpr int kSourceBusFromLabel = 19, kSourceBusLine = 6;

 protected:
  struct Pictures;
  // Slots a source feeds, each with its state (1 normal, 2 covered by the double effect before it).
  struct Reach {
    int state[kSlots] = {0, 0, 0, 0, 0};
  };
  Reach SlotsOf(const int* destinations, int count) const;
  void DrawRoutes(CLumDrawContext* ctx, const Pictures& pics, int sx, const Reach& reach, bool drum, bool* inputDrawn,
                  bool* reached);
  void DrawChains(CLumDrawContext* ctx, const Pictures& pics, const bool* reached, bool drum, bool (*chained)[kSlots]);
  void DrawSourceBus(CLumDrawContext* ctx, const Pictures& pics, int source, int frame, bool drum);
  void Copy(CLumDrawContext* ctx, CLumBmp* picture, int x, int y, int w, int h, int sy);
  void Line(CLumDrawContext* ctx, int x0, int y0, int x1, int y1);
  bool Double(int slot) const {
    return slot >= 0 && slot < kSlots && m_routing->entries[size_t(slot)].slotEffectType > kDoubleEffect;
  }

  struct Routing {
    std::array<tagFxRoutingValue, kEntries> entries{};
    bool set = false;
  };

  tagXBCtrlFxRoutingGraphParam m_param = sm_mInitParam;
  // The routing, shared by the two parts of a split graph.
  std::shared_ptr<Routing> m_routing = std::make_shared<Routing>();
  // The whole graph's rectangle, which its drawing is laid out in; a part draws only inside its own, which
  // starts `m_iPartX` into the whole.
  tagLumRect Whole() const {
    return {m_rc.left - m_iPartX, m_rc.top, m_rc.left - m_iPartX + m_param.width, m_rc.bottom};
  }
  int m_iPartX = 0;
  bool ShowsInputs() const { return m_iPartX == 0; }
  bool ShowsOutputs() const { return m_iPartX + GetWidth() >= m_param.width; }
  CXBCtrlFxRoutingGraph* m_pOtherPart = nullptr;
  tagLumRect m_field{};
};

#pragma once
// The routing of the insert effects: which sources feed which of the five slots, how slots chain into
// each other and where each slot's output goes. Display only; recomputed completely at every draw.
#include <array>
#include <cstdint>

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

  bool Create(const tagXBCtrlFxRoutingGraphParam* param, int id, int userValue);
  void Destroy() override;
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
  void Copy(CLumDrawContext* ctx, CLumBmp* picture, int x, int y, int w, int h, int sy);
  void Line(CLumDrawContext* ctx, int x0, int y0, int x1, int y1);
  bool Double(int slot) const { return slot >= 0 && slot < kSlots && m_entries[size_t(slot)].slotEffectType > kDoubleEffect; }

  tagXBCtrlFxRoutingGraphParam m_param = sm_mInitParam;
  std::array<tagFxRoutingValue, kEntries> m_entries{};
  bool m_bEntries = false;
  tagLumRect m_field{};
  uint32_t m_uVeilColour = 0x80FFFFFFu;
};

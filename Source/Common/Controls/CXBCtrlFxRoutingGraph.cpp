/*
 * Draws a routing diagram: lines rise from the sources at the bottom to five slot rows, and chains
 * and output arrows leave the slots on the right. The setters store records in a routing object,
 * and a draw works out the picture again from them. The input pass marks the slots that a source
 * reaches and the chain pass starts from those marks, so it must run first, even where no inputs
 * are shown. After a split, two controls share one routing object and lay out in the same whole
 * rectangle. Values are refused until Create has run.
 */
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"

#include <algorithm>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"

const tagXBCtrlFxRoutingGraphParam CXBCtrlFxRoutingGraph::sm_mInitParam{0, 0, 250, 100, nullptr, nullptr, 0, 0, 0};

namespace {
// Right edge of the input lines, start of the chains, end of the outputs (from the right edge).
constexpr int kInputEnd = 341, kBandStart = 340, kChainStart = 140, kOutputEnd = 18;
// Source rows in pixels, handed to Copy as sy; they are not frame numbers, so they have to agree
// with the arrow picture's height.
constexpr int kArrowHead = 0, kChainArrow = 4, kJunction = 12;
}  // namespace

struct CXBCtrlFxRoutingGraph::Pictures {
  CLumBmp* main = nullptr;
  CLumBmp* covered = nullptr;
  CLumBmp* drum = nullptr;
  CLumBmp* bus = nullptr;
  int aw = 0, ah = 0;
};

bool CXBCtrlFxRoutingGraph::Create(const tagXBCtrlFxRoutingGraphParam* p, int id, int userValue) {
  if (!p || p->width <= 0 || p->height <= 0) return false;
  m_param = *p;
  CLumControl::Create(p->x, p->y, p->width, p->height, id);
  for (int i = 0; i < kEntries; ++i) {
    tagFxRoutingValue& e = m_routing->entries[size_t(i)];
    e = {};
    e.index = i;
    // The target is 1-based, so slot 0 gets 2, the slot below it. It has no effect while slotChain
    // is 0.
    e.slotChainTo = i + 2;
    std::fill(std::begin(e.kitBus), std::end(e.kitBus), -1);
    e.sourceMode = e.secondSourceBus = -1;
  }
  m_routing->set = true;
  AdjustFieldRect();
  MarkCreated(id, userValue, true);
  return true;
}

CXBCtrlFxRoutingGraph::~CXBCtrlFxRoutingGraph() {
  if (m_pOtherPart) m_pOtherPart->m_pOtherPart = nullptr;
}

CXBCtrlFxRoutingGraph* CXBCtrlFxRoutingGraph::SplitOffOutputs() {
  const int W = m_param.width;
  // With W = 600 the inputs keep columns 0 to 259 and the outputs take 141 columns from 459.
  if (m_pOtherPart || m_iPartX != 0 || GetWidth() != W || W <= kBandStart) return nullptr;
  auto* outputs = new CXBCtrlFxRoutingGraph();
  // The outputs' part starts a column before the chains: their lines' pen reaches half a pixel left.
  const int from = W - kChainStart - 1;
  tagXBCtrlFxRoutingGraphParam p = m_param;
  p.x = m_rc.left + from;
  p.y = m_rc.top;
  p.width = W - from;
  if (!outputs->Create(&p, -1, 0)) {
    delete outputs;
    return nullptr;
  }
  // This must follow Create, which fills the part's own routing with defaults; sharing the routing
  // earlier would wipe the stored entries. With the whole graph's m_param, Whole() gives the part
  // the original left edge again.
  outputs->m_param = m_param;
  outputs->m_iPartX = from;
  outputs->m_routing = m_routing;
  outputs->m_fDisabledAlpha = m_fDisabledAlpha;
  outputs->m_pListener = m_pListener;
  outputs->m_pOtherPart = this;
  m_pOtherPart = outputs;
  // Only the rectangle shrinks, m_param.width stays. ShowsOutputs is now false here, as 260 >= 600
  // fails, and true for the other part with 459 + 141.
  Resize(W - kBandStart, GetHeight(), false);
  return outputs;
}

void CXBCtrlFxRoutingGraph::Destroy() {
  if (m_pOtherPart) m_pOtherPart->m_pOtherPart = nullptr;
  m_pOtherPart = nullptr;
  m_routing->set = false;
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

void CXBCtrlFxRoutingGraph::SetFxRoutingValue(int i, const tagFxRoutingValue* v, bool redraw) {
  if (!v || !m_routing->set || i < 0 || i >= kEntries) return;
  tagFxRoutingValue& e = m_routing->entries[size_t(i)];
  // The entry keeps its own index whatever the record says. The shared words are taken from the
  // record, so a caller writing entry 7 must fill them in too.
  const int index = e.index;
  e = *v;
  e.index = index;
  // The shared words live in entry 0.
  m_routing->entries[0].sourceMode = v->sourceMode;
  m_routing->entries[0].secondSourceBus = v->secondSourceBus;
  if (redraw) SetDirty();
  // The routing is shared but the dirty state is not, so the partner is marked as well.
  if (redraw && m_pOtherPart) m_pOtherPart->SetDirty();
}

void CXBCtrlFxRoutingGraph::SetFxRoutingValue(const tagFxRoutingValue* v, bool redraw) {
  if (v) SetFxRoutingValue(v->index, v, redraw);
}

void CXBCtrlFxRoutingGraph::SetPtrValue(void* v, bool redraw) { SetFxRoutingValue(static_cast<const tagFxRoutingValue*>(v), redraw); }

bool CXBCtrlFxRoutingGraph::GetFxRoutingValue(tagFxRoutingValue* out, int i) const {
  if (!out || !m_routing->set || i < 0 || i >= kEntries) return false;
  *out = m_routing->entries[size_t(i)];
  out->index = i;
  out->sourceMode = m_routing->entries[0].sourceMode;
  out->secondSourceBus = m_routing->entries[0].secondSourceBus;
  return true;
}

int CXBCtrlFxRoutingGraph::SourceTop() const {
  const int labels = m_param.sourceImage ? m_param.sourceImage->GetHeight() : 0;
  return Whole().bottom - labels - 1;
}

int CXBCtrlFxRoutingGraph::SourceX(int e) const {
  if (m_routing->entries[0].sourceMode != -1) return Whole().left + (e == 0 ? 7 : 70);
  return Whole().left + 7 + 19 * e;
}

void CXBCtrlFxRoutingGraph::Copy(CLumDrawContext* ctx, CLumBmp* picture, int x, int y, int w, int h, int sy) {
  XEGraphCopyInside(ctx, m_rc, x, y, w, h, picture, 0, sy);
}

void CXBCtrlFxRoutingGraph::Line(CLumDrawContext* ctx, int x0, int y0, int x1, int y1) {
  ctx->MoveTo(x0, y0);
  ctx->LineTo(x1, y1);
}

void CXBCtrlFxRoutingGraph::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  XEGraphClip clip(ctx, m_rc);
  const int X = Whole().left, Y = Whole().top, W = m_param.width, H = m_param.height;
  if (CLumBmp* back = m_param.backImage) {
    // The band between the inputs and the chains is left as it is.
    XEGraphCopyInside(ctx, m_rc, X, Y, std::max(W - kBandStart, 0), H, back, m_param.backSrcX, m_param.backSrcY);
    XEGraphCopyInside(ctx, m_rc, X + W - kChainStart, Y, kChainStart, H, back, m_param.backSrcX + W - kChainStart,
                      m_param.backSrcY);
  }
  DrawGraph(ctx);
  // The outputs of a split graph are veiled with its inputs.
  const bool enabled = m_iPartX != 0 && m_pOtherPart ? m_pOtherPart->m_bEnabled : m_bEnabled;
  if (!enabled) XEGraphFade(ctx, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_fDisabledAlpha);
}

CXBCtrlFxRoutingGraph::Reach CXBCtrlFxRoutingGraph::SlotsOf(const int* destinations, int count) const {
  Reach r;
  for (int i = 0; i < count; ++i) {
    const int d = destinations[i];
    // Numbers outside 0 to 4 name no slot and are skipped. With a double effect in slot 2,
    // destination 3 gets state 2.
    if (d < 0 || d >= kSlots) continue;
    r.state[d] = (d > 0 && Double(d - 1)) ? 2 : 1;
  }
  return r;
}

void CXBCtrlFxRoutingGraph::DrawRoutes(CLumDrawContext* ctx, const Pictures& pics, int sx, const Reach& reach, bool drum,
                                       bool* inputDrawn, bool* reached) {
  const int X = Whole().left, Y = Whole().top, W = m_param.width;
  const int inputEnd = X + W - kInputEnd;
  bool normalAbove = false;
  for (int k = 0; k < kSlots; ++k) {
    const int s = reach.state[k];
    if (s == 0) continue;
    // Rows go from the top down while the source's line starts at the bottom, so a lower slot's
    // line is painted over the lower part of the one before. A covered slot below a normal one
    // keeps the normal colour, or it would grey part of that line.
    const bool plain = s == 1 || normalAbove;
    CLumBmp* picture = plain ? (drum ? pics.drum : pics.main) : pics.covered;
    const uint32_t colour = plain ? (drum ? kDrum : kBlue) : kGrey;
    const int rowY = Y + 7 + 18 * k;
    // The outputs' part of a split graph only learns which slots are reached.
    if (ShowsInputs()) {
      ctx->SetPenColor(colour);
      Line(ctx, sx, SourceTop(), sx, rowY);
      // Sources come from left to right, so the first line along a row already passes the later
      // sources, which add just their vertical and a junction. Covered rows are not marked and are
      // painted again.
      if (!inputDrawn[k]) {
        if (s == 2) ctx->SetPenColor(kGrey);
        Line(ctx, sx, rowY, inputEnd, rowY);
        ctx->SetPenColor(colour);
        Copy(ctx, picture, inputEnd - pics.aw, rowY - pics.ah, pics.aw, pics.ah, kArrowHead);
        if (s == 1) inputDrawn[k] = true;
      }
      Copy(ctx, picture, sx - pics.aw / 2 + 1, rowY - pics.ah / 2 + 1, pics.aw, pics.ah, kJunction);
    }
    if (s == 1) {
      reached[k] = true;
      normalAbove = true;
    }
  }
}

// A short line from the source's label to the frame of the bus picture it goes to (L/R or Off).
void CXBCtrlFxRoutingGraph::DrawSourceBus(CLumDrawContext* ctx, const Pictures& pics, int source, int frame,
                                          bool drum) {
  if (frame < 0 || !pics.bus) return;
  // The picture holds eight frames one above the other; the chosen one is centred in the label
  // strip, and the line meets it at half height.
  const int h8 = pics.bus->GetHeight() / 8, y = SourceTop() + 1 + (Whole().bottom - SourceTop() - 1 - h8) / 2;
  const int x0 = SourceX(source) + kSourceBusFromLabel, x1 = x0 + kSourceBusLine;
  ctx->SetPenColor(drum ? kDrum : kBlue);
  Line(ctx, x0, y + h8 / 2, x1, y + h8 / 2);
  Copy(ctx, pics.bus, x1 + 1, y, pics.bus->GetWidth(), h8, h8 * frame);
}

void CXBCtrlFxRoutingGraph::DrawChains(CLumDrawContext* ctx, const Pictures& pics, const bool* reached, bool drum,
                                       bool (*chained)[kSlots]) {
  const int X = Whole().left, Y = Whole().top, W = m_param.width;
  const int x0 = X + W - kChainStart, outputEnd = X + W - kOutputEnd;
  CLumBmp* picture = drum ? pics.drum : pics.main;
  ctx->SetPenColor(drum ? kDrum : kBlue);
  for (int k = 0; k < kSlots; ++k) {
    if (!reached[k]) continue;
    for (int j = k; j < kSlots;) {
      const tagFxRoutingValue& slot = m_routing->entries[size_t(j)];
      const int y0 = Y + 18 * j + 13, t = slot.slotChainTo - 1;
      // The chain ends at the output bus when chaining is off or the target is not below, is past
      // the last slot or is covered by a double effect. As t must exceed j, the walk ends even
      // with circular settings. A double effect in slot 0 with slotChainTo 2 gives t = 1 and
      // Double(0), so it goes to its output.
      if (slot.slotChain == 0 || t <= j || t >= kSlots || Double(t - 1)) {
        Line(ctx, x0, y0, outputEnd, y0);
        Copy(ctx, picture, outputEnd - pics.aw, y0 - pics.ah, pics.aw, pics.ah, kArrowHead);
        // A bus outside the picture's eight frames shows no frame.
        if (pics.bus && slot.slotOutputBus >= 0 && slot.slotOutputBus < 8) {
          const int h8 = pics.bus->GetHeight() / 8;
          Copy(ctx, pics.bus, outputEnd + 1, y0 - h8 / 2 - 1, pics.bus->GetWidth(), h8, h8 * slot.slotOutputBus);
        }
        break;
      }
      // Higher slots turn further out, so the vertical parts lie on separate columns. Slot 0 into
      // slot 2 runs along y 13, down at x0 + 50 and back along y 40.
      const int x1 = x0 + 10 * (5 - j), y1 = Y + 18 * t + 4;
      Line(ctx, x0, y0, x1, y0);
      Line(ctx, x1, y0, x1, y1);
      Line(ctx, x1, y1, x0, y1);
      Copy(ctx, picture, x0, y1 - pics.ah + 1, pics.aw, pics.ah, kChainArrow);
      chained[t][j] = true;
      j = t;
    }
  }
}

void CXBCtrlFxRoutingGraph::DrawGraph(CLumDrawContext* ctx) {
  if (!m_routing->set) return;
  ResourceManager* images = ResourceManager::GetInstance();
  Pictures pics;
  if (images) {
    pics.main = images->LoadImage("FxArrowB");
    pics.covered = images->LoadImage("FxArrowE");
    pics.drum = images->LoadImage("FxArrowDr");
    pics.bus = images->LoadImage("FxBusSelect");
  }
  if (pics.main) {
    pics.aw = pics.main->GetWidth();
    pics.ah = pics.main->GetHeight() / 4;
  }
  const int X = Whole().left;
  if (CLumBmp* labels = m_param.sourceImage; labels && ShowsInputs())
    Copy(ctx, labels, X + m_param.sourceImageDx, SourceTop() + 1, labels->GetWidth(), labels->GetHeight(), 0);
  ctx->SetPenWidth(1.0f);

  bool inputDrawn[kSlots] = {}, reachedMain[kSlots] = {}, reachedDrum[kSlots] = {};
  bool chained[kSlots][kSlots] = {};
  const tagFxRoutingValue& first = m_routing->entries[0];
  const bool sixteen = first.sourceMode == -1;
  // A kit word is a 1-based slot and -1 is unused: 3, -1, 1, -1, -1 gives slots 2 and 0. At most
  // five come out, which fits d.
  auto kitDestinations = [](const tagFxRoutingValue& e, int* d) {
    int n = 0;
    for (int w : e.kitBus)
      if (w != -1) d[n++] = w - 1;
    return n;
  };
  for (int e = 0; e < (sixteen ? kEntries : 1); ++e) {
    int d[kSlots];
    int n = 0;
    const tagFxRoutingValue& src = m_routing->entries[size_t(e)];
    if (sixteen) {
      // Bus 0 hands over to the kit words, 1 feeds no slot, and 2 to 6 are slots 0 to 4.
      d[0] = src.sourceBus - 2;
      n = d[0] == -2 ? kitDestinations(src, d) : 1;
    } else if (first.kitRouting == 0 || (first.sourceMode != 2 && first.sourceMode != 3)) {
      // The program's bus counts one lower: 1 to 5 are slots 0 to 4, and 0 and 6 feed none.
      d[0] = src.sourceBus - 1;
      n = 1;
    } else {
      // Here the place of a kit word names the slot, not its value.
      for (int w = 0; w < kSlots; ++w)
        if (first.kitBus[w] != -1) d[n++] = w;
    }
    DrawRoutes(ctx, pics, SourceX(e), SlotsOf(d, n), false, inputDrawn, reachedMain);
  }
  if (!sixteen) {
    int d[kSlots];
    // The drum track counts like one of the sixteen sources, with entry 1 holding its kit words.
    d[0] = first.secondSourceBus - 2;
    const int n = d[0] == -2 ? kitDestinations(m_routing->entries[1], d) : 1;
    DrawRoutes(ctx, pics, SourceX(1), SlotsOf(d, n), true, inputDrawn, reachedDrum);
    // The program's and its drum track's labels stand apart: one that feeds no slot says where it goes.
    if (ShowsInputs()) {
      const bool kitRouted = first.kitRouting != 0 && (first.sourceMode == 2 || first.sourceMode == 3);
      // The program's 0 and 6 show the same frames as the drum track's 1 and 7; -1 draws nothing.
      DrawSourceBus(ctx, pics, 0, kitRouted ? -1 : first.sourceBus == 0 ? 0 : first.sourceBus == 6 ? 7 : -1, false);
      DrawSourceBus(ctx, pics, 1, first.secondSourceBus == 1 ? 0 : first.secondSourceBus == 7 ? 7 : -1, true);
    }
  }
  if (!ShowsOutputs()) return;
  // The program's chains are painted last and cover the drum track's where they coincide. Both
  // calls add to chained, so the junctions below count them together.
  DrawChains(ctx, pics, reachedDrum, true, chained);
  DrawChains(ctx, pics, reachedMain, false, chained);
  const int x0 = X + m_param.width - kChainStart;
  // The lowest j turns furthest out, so its line needs no mark and later ones join it. With slots
  // 0 and 1 into 2, the junction is at x0 + 40, y 40. Chains only lead downwards, so slot 0 is
  // left out.
  for (int t = 1; t < kSlots; ++t) {
    bool first_found = false;
    for (int j = 0; j < kSlots; ++j) {
      if (!chained[t][j]) continue;
      if (first_found)
        Copy(ctx, pics.main, x0 + 10 * (5 - j) - pics.aw / 2, Whole().top + 18 * t + 4 - pics.ah / 2, pics.aw, pics.ah,
             kJunction);
      first_found = true;
    }
  }
}

void CXBCtrlFxRoutingGraph::Erase(CLumDrawContext* ctx) {
  // Unlike Draw, this restores the band too. The shift by m_iPartX gives the outputs' part its own
  // piece of the picture.
  if (ctx && m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.backImage, m_param.backSrcX + m_iPartX,
                 m_param.backSrcY);
}

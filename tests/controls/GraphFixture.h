#pragma once
// The graphs' tests: an owner that writes down value records (and, like a page, can set them back), a
// drawing context that writes down the operations it is asked for, and probes of the drawn layer.
#include <cstdio>
#include <string>
#include <vector>

#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "framework/CLumOffscreenContext.h"
#include "tests/controls/ControlsFixture.h"

namespace graphtest {

struct GraphOwner : ctrltest::Owner {
  bool setsBack = false;
  void OnLumCtrlPtrValueChanged(CLumControl* c, void* p) override {
    char text[64] = "?";
    if (auto* env = dynamic_cast<CXBCtrlEnvelopeGraph*>(c)) {
      auto* v = static_cast<tagEnvelopeValue*>(p);
      std::snprintf(text, sizeof text, "%d:%d/%d", v->index, v->level, v->time);
      if (setsBack) env->SetEnvelopeValue(v, true);
    } else if (auto* filter = dynamic_cast<CXBCtrlFilterGraph*>(c)) {
      auto* v = static_cast<tagFilterValue*>(p);
      std::snprintf(text, sizeof text, "%d:%d/%d", v->index, v->yValue, v->xValue);
      if (setsBack) filter->SetFilterValue(v, true);
    } else if (auto* bar = dynamic_cast<Q95ZoneSlopeBar*>(c)) {
      auto* v = static_cast<tagZoneSlopeBarValue*>(p);
      std::snprintf(text, sizeof text, "{%d,%d}", v->kind, v->value);
      if (setsBack) bar->SetPtrValue(v, true);
    }
    log.push_back(text);
  }
  int OnLumCtrlMouseLostCapture(CLumControl*) override { return 0; }
};

// One drawing operation as the graph asked for it.
struct Op {
  std::string what;  // "line", "fill", "copy", "clear", "frame"
  float x0, y0, x1, y1;
  uint32_t colour;  // the pen for lines, the brush for fills
  float width;      // the pen width
  CLumBmp* image;
  int sx, sy;
};

// Draws into its bitmap as the layer would and writes every operation down.
class RecordingContext : public CLumOffscreenContext {
 public:
  explicit RecordingContext(CLumBmp* target) : CLumOffscreenContext(target) {}
  using CLumDrawContext::FillRect;
  using CLumDrawContext::LineTo;
  using CLumDrawContext::MoveTo;
  void MoveTo(float x, float y) override {
    m_x = x;
    m_y = y;
    CLumOffscreenContext::MoveTo(x, y);
  }
  void LineTo(float x, float y) override {
    ops.push_back({"line", m_x, m_y, x, y, GetPenColor(), GetPenWidth(), nullptr, 0, 0});
    m_x = x;
    m_y = y;
    CLumOffscreenContext::LineTo(x, y);
  }
  void FillRect(float x, float y, float w, float h) override {
    ops.push_back({"fill", x, y, x + w, y + h, GetBrushColor(), 0, nullptr, 0, 0});
    CLumOffscreenContext::FillRect(x, y, w, h);
  }
  void ClearRect(float x, float y, float w, float h) override {
    ops.push_back({"clear", x, y, x + w, y + h, 0, 0, nullptr, 0, 0});
    CLumOffscreenContext::ClearRect(x, y, w, h);
  }
  void CopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) override {
    ops.push_back({"copy", float(x), float(y), float(x + w), float(y + h), 0xFFFFFFFFu, 1.0f, src, sx, sy});
    CLumOffscreenContext::CopyBmp(x, y, w, h, src, sx, sy);
  }
  void CopyBmpAlpha(int x, int y, int w, int h, CLumBmp* src, float alpha, int sx, int sy) override {
    ops.push_back({"copy", float(x), float(y), float(x + w), float(y + h), 0xFFFFFFFFu, alpha, src, sx, sy});
    CLumOffscreenContext::CopyBmpAlpha(x, y, w, h, src, alpha, sx, sy);
  }
  std::vector<Op> Copies(CLumBmp* image) const {
    std::vector<Op> out;
    for (const Op& op : ops)
      if (op.what == "copy" && op.image == image) out.push_back(op);
    return out;
  }
  std::vector<Op> Lines(float width = -1) const {
    std::vector<Op> out;
    for (const Op& op : ops)
      if (op.what == "line" && (width < 0 || op.width == width)) out.push_back(op);
    return out;
  }
  // Whether every operation stays inside `rc` (a pen's half width may reach past a line's ends).
  bool AllInside(const tagLumRect& rc) const {
    for (const Op& op : ops) {
      const float pad = op.what == "line" ? op.width / 2 : 0;
      for (float x : {op.x0, op.x1})
        if (x - pad < float(rc.left) || x + pad > float(rc.right)) return false;
      for (float y : {op.y0, op.y1})
        if (y - pad < float(rc.top) || y + pad > float(rc.bottom)) return false;
    }
    return true;
  }
  std::vector<Op> ops;

 private:
  float m_x = 0, m_y = 0;
};

class GraphTest : public ctltest::ControlsTest {
 protected:
  void AddGraph(CLumControl& c) {
    Add(c);
    c.m_pListener = &graphOwner;
  }
  CLumBmp* Pixels() { return layer->GetOffscreen()->GetBitmap(); }
  // Draws `c` alone on a cleared layer through a recording context.
  RecordingContext& Record(CLumControl& c) {
    recording = std::make_unique<RecordingContext>(Pixels());
    recording->ClearRect(0, 0, 400, 300);
    recording->ops.clear();
    c.Draw(recording.get());
    return *recording;
  }
  // Whether nothing was drawn outside `rc` on the layer.
  bool BlankOutside(const tagLumRect& rc) {
    CLumBmp* px = Pixels();
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)
        if ((x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom) && !ctltest::Blank(px->GetPixel(x, y)))
          return false;
    return true;
  }
  GraphOwner graphOwner;
  std::unique_ptr<RecordingContext> recording;
};

}  // namespace graphtest

// The factory's graph controls, displays and the zone slope bar.
#include "Source/Common/Controls/XEControlCreater.h"
#include "framework/CLumBmp.h"
#include "style/PanelStyle.h"

namespace {

// A missing picture counts as 0 wide, so the record functions can run without checking; the Create
// functions test the image pointer afterwards.
int W(const CLumBmp* image) { return image ? image->GetWidth() : 0; }
int H(const CLumBmp* image) { return image ? image->GetHeight() : 0; }

constexpr uint32_t kBlue = 0xFF0000FFu;
// Curves drawn over the field and their own shaded areas.
constexpr uint32_t kCurve = panelstyle::ArgbOf(panelstyle::kGraphCurve);
// The miniatures lie on the dark panel, where the graphs' deep blue hardly shows.
constexpr uint32_t kBlueOnPanel = panelstyle::ArgbOf(panelstyle::kSchemeBlueText);
// Also the length of the enable arrays below; raising it without extending them would fill the new
// entries with 0, the value that locks a point.
constexpr int kEnvelopePoints = 6;

// Gives a new filter graph its starting type and two values. Callers run it only after Create has
// succeeded. It takes the base pointer, so the TG01 graphs and the plain one start alike.
void StartFilter(CXBCtrlFilterGraph* c, bool readOnly) {
  if (readOnly) c->SetReadOnly(true);
  c->SetFilterType(0, false);
  const tagFilterValue low{0, 99, 0, 0}, high{1, 0, 50, 0};
  c->SetFilterValue(&low, true);
  c->SetFilterValue(&high, true);
}

}  // namespace

tagP8CtrlZoneSlopeBarParam XEControlCreater::ZoneSlopeBarParam(int x, int y, int width) const {
  // Filled by position, so the order must match the struct. The limits 0 and 127 are the same ones
  // CreateZoneSlopeBar sets as starting values.
  return {X(x), Y(y), width, 0, 0, 0, Image("ZoneSlopeBarBack"), 0, 0, width, 0, Image("ZoneBar"), Image("SlopeBar"),
          0xFF003983u, 0xFFDB0330u, 0, 127, 10.0f};
}

// Create runs only when both the background and the zone bar picture were found. Finish receives
// the control either way, so it must cope with one that was never created.
Q95ZoneSlopeBar* XEControlCreater::CreateZoneSlopeBar(int x, int y, int id, int width) const {
  auto* c = new Q95ZoneSlopeBar();
  tagP8CtrlZoneSlopeBarParam p = ZoneSlopeBarParam(x, y, width);
  if (p.backImage && p.zoneBarImage && c->Create(&p, id, 0)) {
    // Slope and zone both start spread over the full range, 0 to 127, and are set only on a
    // control that was really created.
    c->SetMouseDownCursorId(10);
    c->SetParamSlopeMin(0, true);
    c->SetParamSlopeMax(127, true);
    c->SetParamZoneMin(0, true);
    c->SetParamZoneMax(127, true);
  }
  return Finish(c);
}

tagXBCtrlKeyTrkGraphParam XEControlCreater::KeyTrkGraphParam(int x, int y, int rampScaleMode) const {
  // Width and height come from the background picture, so replacing that picture resizes the
  // graph. If it is missing the size is 0 by 0, and CreateKeyTrkGraph hands Made a false
  // condition.
  CLumBmp* back = Image("Image_KeyTrk");
  return {X(x), Y(y), W(back), H(back), H(back), back, Image("Image_KeyTrk_Key"), 0, 0, 4, 0, 255, rampScaleMode,
          kCurve, 0.0f};
}

CXBCtrlKeyTrkGraph* XEControlCreater::CreateKeyTrkGraph(int x, int y, int rampScaleMode, int id) const {
  const tagXBCtrlKeyTrkGraphParam p = KeyTrkGraphParam(x, y, rampScaleMode);
  // Made takes the record together with a condition, here that the background was found. The other
  // creators built on Made follow the same pattern with the picture they cannot do without.
  return Made<CXBCtrlKeyTrkGraph>(p, p.backImage != nullptr, id, 0);
}

tagXBCtrlVeloZoneGraphParam XEControlCreater::VeloZoneGraphParam(int x, int y, bool wide) const {
  // Only the width depends on `wide`, 102 against 90; both forms share one background picture and
  // the range 0 to 127.
  return {X(x), Y(y), wide ? 102 : 90, 175, 90, Image("Image_VeloZone2"), 0, 0, 8, 0, 127, kBlue, 0.0f};
}

CXBCtrlVeloZoneGraph* XEControlCreater::CreateVeloZoneGraph(int x, int y, int id, bool wide) const {
  const tagXBCtrlVeloZoneGraphParam p = VeloZoneGraphParam(x, y, wide);
  return Made<CXBCtrlVeloZoneGraph>(p, p.backImage != nullptr, id, 0);
}

tagXBCtrlFxRoutingGraphParam XEControlCreater::FxRoutingGraphParam(int x, int y, int width, int kind) const {
  // Kind 0 has a source picture of its own and is also the only kind with the -12 offset at the
  // end of the record. Kinds 1 and 2 share a picture, and a new kind needs a branch here.
  const char* source = kind == 0 ? "FxSrc_Prog" : kind == 1 || kind == 2 ? "FxSrc" : "";
  // The source labels lie along the bottom edge, a clear row below the last slot's line (which is 79 down): at
  // 90 high the lowest route ran along the numbers' tops.
  return {X(x), Y(y), width, kRoutingGraphHeight, m_pBackImage, Image(source), X(x), Y(y), kind == 0 ? -12 : 0};
}

CXBCtrlFxRoutingGraph* XEControlCreater::CreateFxRoutingGraph(int x, int y, int width, int kind, int id) const {
  const tagXBCtrlFxRoutingGraphParam p = FxRoutingGraphParam(x, y, width, kind);
  // Reports the kind whenever its source picture is null, which includes a known kind whose
  // picture failed to load. Made is still called afterwards, with a false condition.
  if (!p.sourceImage) Unbuilt("effect routing kind", kind);
  return Made<CXBCtrlFxRoutingGraph>(p, p.sourceImage != nullptr, id, 0);
}

tagLumCtrlLFOGraphParam XEControlCreater::LFOGraphParam(int x, int y) const {
  // Both traces opaque enough to read at 4.5:1 on the graph's face: the shaped wave in the curve's colour, the
  // plain wave under it in dark grey.
  return {X(x), Y(y), 142, 77, Image("Container_Graph_LFOwave"), 0, 0, 0, 0x55000000u, kCurve | 0xFF000000u,
          0xDD222222u};
}

CLumCtrlLFOGraph* XEControlCreater::CreateLFOGraph(int x, int y, int id) const {
  const tagLumCtrlLFOGraphParam p = LFOGraphParam(x, y);
  return Made<CLumCtrlLFOGraph>(p, p.background != nullptr, id, 0);
}

tagXBCtrlOscImageParam XEControlCreater::OscImageParam(int x, int y) const {
  // The first picture sets the control's size and is also the one that decides whether
  // CreateOscImage builds it.
  CLumBmp* first = Image("OscImage000");
  return {X(x), Y(y), W(first), H(first), first, 0, 0, 0, {0, 0, 53}};
}

CXBCtrlOscImage* XEControlCreater::CreateOscImage(int x, int y, int id) const {
  const tagXBCtrlOscImageParam p = OscImageParam(x, y);
  return Made<CXBCtrlOscImage>(p, p.back != nullptr, id, 0);
}

tagXBCtrlArpPatParam XEControlCreater::ArpPatParam(int x, int y) const {
  return {X(x), Y(y), 0, 0, Image("Image_Arp_Tone"), x, y};
}

CXBCtrlArpPat* XEControlCreater::CreateArpPat(int x, int y, int id) const {
  const tagXBCtrlArpPatParam p = ArpPatParam(x, y);
  return Made<CXBCtrlArpPat>(p, p.image != nullptr, id, 0);
}

tagXBCtrlArpAssignParam XEControlCreater::ArpAssignParam(int x, int y) const {
  // Uses the same picture as routing kinds 1 and 2, so a change to it shows in both controls.
  return {X(x), Y(y), 0, 0, Image("FxSrc"), x, y, {0, 0}};
}

CXBCtrlArpAssign* XEControlCreater::CreateArpAssign(int x, int y, int id) const {
  const tagXBCtrlArpAssignParam p = ArpAssignParam(x, y);
  return Made<CXBCtrlArpAssign>(p, p.headerImage != nullptr, id, 0);
}

// ---- envelopes and filters -------------------------------------------------------------------------------

tagXBCtrlEnvelopeGraphParam XEControlCreater::EnvelopeGraphParam(int x, int y, int kind) const {
  // A kind outside 0 to 2 still gives a complete record, but with no points and an upper limit of
  // 0.
  const bool known = kind >= 0 && kind <= 2;
  // Kinds 0 and 1 get base 1 and kind 2 gets base 0. CreateEnvelopeGraph reads this back from the
  // record to choose its starting values.
  const int zoneBase = kind == 0 || kind == 1 ? 1 : 0;
  const char* container = !known ? "" : kind == 2 ? "Container_Graph_Unsigned_Large" : "Container_Graph_Large";
  // Point 4 (the sustain's end) cannot be edited on any of the three.
  static constexpr int32_t kPitchEnablePoints[kEnvelopePoints] = {1, 1, 1, 1, 0, 1};
  static constexpr int32_t kFilterEnablePoints[kEnvelopePoints] = {1, 1, 1, 1, 0, 1};
  static constexpr int32_t kAmpEnablePoints[kEnvelopePoints] = {1, 1, 1, 1, 0, 1};
  // The record carries only this pointer, so the arrays are static: local ones would be gone by
  // the time the caller passes the record to Create.
  const int32_t* const enablePoints = kind == 0 ? kPitchEnablePoints : kind == 1 ? kFilterEnablePoints : kAmpEnablePoints;
  return {X(x), Y(y), 140, kind == 2 ? 69 : 65, Image(container), 2, 2, known ? kEnvelopePoints : 0, 11,
          Image("PointNameFilterAmpEg"), 0, known ? 198 : 0, kCurve, 0x7E0000FFu, kBlue, 0xFF000000u, 0xFF000099u,
          0xFF000000u, 1.0f, 10.0f, 0, zoneBase, 0, enablePoints};
}

CXBCtrlEnvelopeGraph* XEControlCreater::CreateEnvelopeGraph(int x, int y, int kind, int id) const {
  auto* c = new CXBCtrlEnvelopeGraph();
  tagXBCtrlEnvelopeGraphParam p = EnvelopeGraphParam(x, y, kind);
  // Stops before Create when there is no container picture, and reports the kind; Finish still
  // gets the control.
  if (!p.backImage) {
    Unbuilt("envelope kind", kind);
    return Finish(c);
  }
  if (c->Create(&p, id, 0))
    for (int i = 0; i < p.pointCount; ++i) {
      // Starting values by kind: kind 0 sets {0, 99, 198} up to {4, 99, 198} and then {5, 99, 0},
      // kind 1 has 198 in all six, and kind 2 has 0 in the middle with 198 throughout.
      const tagEnvelopeValue v{i, p.zoneBase == 1 ? 99 : 0, kind == 0 && i == 5 ? 0 : 198};
      c->SetEnvelopeValue(&v, true);
    }
  return Finish(c);
}

tagXBCtrlEnvelopeGraphParam XEControlCreater::MiniEnvelopeGraphParam(int x, int y, int kind) const {
  const bool known = kind >= 0 && kind <= 2;
  // The small pitch graph fixes point 3 as well.
  static constexpr int32_t kPitchEnablePoints[kEnvelopePoints] = {1, 1, 1, 0, 0, 1};
  static constexpr int32_t kEnablePoints[kEnvelopePoints] = {1, 1, 1, 1, 0, 1};
  // There is no container here: the page picture, sampled at (x, y), serves as background, and the
  // name picture and the colours other than the line's are left null or 0. Only the height changes
  // with the kind: 38, 37 or 40.
  return {X(x), Y(y), 64, kind == 0 ? 38 : kind == 1 ? 37 : 40, m_pBackImage, x, y, known ? kEnvelopePoints : 0, 11,
          nullptr, 0, known ? 198 : 0, kBlueOnPanel, 0, 0, 0, 0, 0, 1.0f, 10.0f, 0, kind == 0 || kind == 1 ? 1 : 0, 0,
          kind == 0 ? kPitchEnablePoints : kEnablePoints};
}

CXBCtrlEnvelopeGraph* XEControlCreater::CreateMiniEnvelopeGraph(int x, int y, int kind, int id) const {
  auto* c = new CXBCtrlEnvelopeGraph();
  tagXBCtrlEnvelopeGraphParam p = MiniEnvelopeGraphParam(x, y, kind);
  // No picture is tested and no kind is reported, unlike in CreateEnvelopeGraph. An unknown kind
  // goes to Create with a point count of 0, so the loop sets nothing.
  if (c->Create(&p, id, 0)) {
    c->SetReadOnly(true);
    for (int i = 0; i < p.pointCount; ++i) {
      // Differs from the large graph in two ways: the middle value is 99 for every kind, and for
      // kind 0 the 0 falls on point 4 instead of point 5.
      const tagEnvelopeValue v{i, 99, kind == 0 && i == 4 ? 0 : 198};
      c->SetEnvelopeValue(&v, true);
    }
  }
  return Finish(c);
}

tagXBCtrlFilterGraphParam XEControlCreater::TG01FilterGraphParam(int x, int y, uint32_t colour) const {
  // Derives the other shades from the one colour. For 0xFF0000FF the first gets alpha 0x10, giving
  // 0x100000FF, and the masked one becomes 0xFF000099. The mask clears bits and does not scale, so
  // a channel of 0xFF turns into 0x99 but one of 0x66 into 0.
  return {X(x), Y(y), 62, 39, m_pBackImage, Image("Container_Graph_Small"), 2, 2, 0, 9, Image("PointNameFilter"), 0,
          198, colour, (colour & 0x00FFFFFFu) | 0x10000000u, colour, colour, colour & 0xFF999999u, 0xFF000000u, 1.0f,
          10.0f, 0};
}

CXBCtrlTG01FilterGraph* XEControlCreater::CreateTG01FilterGraph(int x, int y, uint32_t colour, int id) const {
  auto* c = new CXBCtrlTG01FilterGraph();
  tagXBCtrlFilterGraphParam p = TG01FilterGraphParam(x, y, colour);
  // Create depends on the frame picture alone; a missing name picture does not stop it.
  if (p.frameImage && c->Create(&p, id, 0)) StartFilter(c, false);
  return Finish(c);
}

tagXBCtrlFilterGraphParam XEControlCreater::MiniTG01FilterGraphParam(int x, int y) const {
  // Has neither frame nor name picture, and only the line has a colour, so
  // CreateMiniTG01FilterGraph has no image to test before Create.
  return {X(x), Y(y), 40, 25, m_pBackImage, nullptr, x, y, 0, 9, nullptr, 0, 198, kBlue, 0, 0, 0, 0, 0, 1.0f, 10.0f, 0};
}

CXBCtrlTG01FilterGraph* XEControlCreater::CreateMiniTG01FilterGraph(int x, int y, int id) const {
  auto* c = new CXBCtrlTG01FilterGraph();
  tagXBCtrlFilterGraphParam p = MiniTG01FilterGraphParam(x, y);
  if (c->Create(&p, id, 0)) StartFilter(c, true);
  return Finish(c);
}

tagXBCtrlFilterGraphParam XEControlCreater::MiniFilterGraphParam(int x, int y) const {
  // Starts from the TG01 miniature's record, so changes to its size, background or range carry
  // over. Only the overrides below differ: the background is sampled from (2, 2) whatever the
  // control's position, the point size is 11 instead of 9, and the line is white.
  tagXBCtrlFilterGraphParam p = MiniTG01FilterGraphParam(x, y);
  p.backSrcX = p.backSrcY = 2;
  p.pointSize = 11;
  p.lineColor = 0xFFFFFFFFu;
  return p;
}

CXBCtrlFilterGraph* XEControlCreater::CreateMiniFilterGraph(int x, int y, int id) const {
  auto* c = new CXBCtrlFilterGraph();
  tagXBCtrlFilterGraphParam p = MiniFilterGraphParam(x, y);
  // Read-only like the other miniatures, and given the same starting values as the large graph.
  if (c->Create(&p, id, 0)) StartFilter(c, true);
  return Finish(c);
}

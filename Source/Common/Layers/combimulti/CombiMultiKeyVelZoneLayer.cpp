/*
 * Edits the key and velocity zones of the timbres, shown both as fields and as sloped bars. Bar
 * drags, typed text and slope lists meet in ApplyZoneChange, which limits the new value by the
 * timbre's other three and writes the parameter. In the other direction,
 * OnPostSynchronizeControlWithParam sets the bars from the parameters. Within a timbre the four
 * parameters of a zone lie in a row: top, top slope, bottom slope, bottom; much of the arithmetic
 * here relies on that order. A played note fills the key or velocity field being edited.
 */
#include "Source/Common/Layers/combimulti/CombiMultiKeyVelZoneLayer.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "model/StringConverter.h"
#include "style/PanelStyle.h"

namespace {

// A slope parameter stores an index; these tables turn it into a width in notes or velocity steps.
// The searches below need ascending widths, with 0 in the first place.
constexpr int kKeySlopes[16] = {0, 1, 2, 3, 4, 6, 8, 10, 12, 18, 24, 30, 36, 48, 60, 72};
constexpr int kVelSlopes[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120};
constexpr int kBarWidth = 736;  // the 128 notes over the keyboard picture
constexpr int kBarHeight = 5;   // sixteen bars, one above the other
constexpr int kGroupWidth = 786;
// Timbre columns: the fields of timbre t at page x kFirstColumn + kColumnPitch t, under its header.
constexpr int kFirstColumn = 96, kColumnPitch = 44, kRowLabelWidth = 80;
// The narrow font's glyphs take the colour they are drawn in.
constexpr unsigned kLabelColour = panelstyle::ArgbOf(panelstyle::kTextOnPanel);

// A stored index outside the table reads its nearest end instead of running past it.
int Clamped(int index) { return std::clamp(index, 0, 15); }

// The slope index nearest a width, among the widths that fit in `maxWidth`; a tie goes to the smaller.
int Nearest(const int (&table)[16], int width, int maxWidth) {
  // With room to spare, width 9 in the key table lies between 8 and 10; the tie gives index 6,
  // width 8. With a maxWidth of 9 the search stops at index 6 too, because 10 no longer fits. A
  // negative width or room gives 0.
  for (int k = 0; k < 15; ++k) {
    if (table[k + 1] > maxWidth) return k;
    if (width < table[k + 1]) return std::abs(table[k] - width) <= std::abs(table[k + 1] - width) ? k : k + 1;
  }
  return 15;
}

// The largest index up to `index` whose width fits in `room`; 0 when none does.
int Fitting(const int (&table)[16], int index, int room) {
  // Key index 9 (18 notes) with room for 11 steps down past 12 to index 7, which is 10 notes wide.
  // An index above 15 starts at 15, and one of 0 or less gives 0.
  for (int j = std::min(index, 15); j > 0; --j)
    if (table[j] <= room) return j;
  return 0;
}

}  // namespace

int CombiMultiKeyVelZoneLayer::KeySlopeWidth(int index) { return kKeySlopes[Clamped(index)]; }
int CombiMultiKeyVelZoneLayer::VelSlopeWidth(int index) { return kVelSlopes[Clamped(index)]; }

namespace {
int SlopeWidth(bool key, int index) {
  return key ? CombiMultiKeyVelZoneLayer::KeySlopeWidth(index) : CombiMultiKeyVelZoneLayer::VelSlopeWidth(index);
}
}  // namespace

CombiMultiKeyVelZoneLayer::CombiMultiKeyVelZoneLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect)
    : CombiMultiLayerBase(synth, mode, trackSelect) {}

int CombiMultiKeyVelZoneLayer::OnCreate() {
  // The bars are cleared first, then built, then filled from the parameters, which the
  // synchronising step can do once they exist. The MIDI sink is registered after that, and
  // OnDestroy has to undo it.
  m_keyBars.fill(nullptr);
  m_velBars.fill(nullptr);
  CreateKeyZoneControls();
  CreateVelocityZoneControls();
  SynchronizeAllControlWithParam(GetParamSection(GetTargetMode(), GetParamIdBase(0) + kTopKey), true);
  if (m_pSynth) m_pSynth->AdviseMIDISink(this);
  return CombiMultiLayerBase::OnCreate();
}

int CombiMultiKeyVelZoneLayer::OnDestroy() {
  // Notes are cut off before the controls go, as OnNoteInput walks through the control list. With
  // the bar pointers cleared, a late synchronisation finds null and returns.
  if (m_pSynth) m_pSynth->UnadviseMIDISink(this);
  m_keyBars.fill(nullptr);
  m_velBars.fill(nullptr);
  return CombiMultiLayerBase::OnDestroy();
}

// ---- building -------------------------------------------------------------------------------------------------

void CombiMultiKeyVelZoneLayer::CreateTimbreNumbers(XEControlCreater* creater, XEControlContainer* group, int t) {
  AddTrackIndicator(*creater, group, (group->m_width - 42) / 2, 4, t, false);
}

void CombiMultiKeyVelZoneLayer::CreateKeyZoneControls() {
  XEControlCreater c;
  // Moves the creater's origin and background to a container, so that later positions are relative
  // to it.
  const auto originAt = [&](const XEControlContainer* g) {
    c.m_pBackImage = g->m_pBackground;
    c.m_iOriginX = g->m_x;
    c.m_iOriginY = g->m_y;
  };
  for (int t = 0; t < GetNumTracks(); ++t) {
    XEControlContainer* header =
        MakeGroup(kFirstColumn - 2 + kColumnPitch * t, 5, "Container_KeyZone_Timbre", 0, 0, IsMulti());
    AddContainer(header);
    AddTrackShiftList(t / 8, header);
    originAt(header);
    CreateTimbreNumbers(&c, header, t);
  }
  XEControlContainer* title = MakeGroup(9, 5, "Container_Horizontal_1", 78);
  AddContainer(title);
  originAt(title);
  title->AddControl(AddPlain(c.CreateLabel(5, 5, "K/V Zone", 72, 13, 2, 0, 1, -1, nullptr), false));
  // These follow the rows on the page, top, bottom, top slope, bottom slope, and not the order of
  // the parameters.
  const int offsets[4] = {kTopKey, kBottomKey, kTopKeySlope, kBottomKeySlope};
  CreateZoneHalf(26, 98, 115, "Key", offsets, kKeyBarId, 0, m_keyBars);
}

void CombiMultiKeyVelZoneLayer::CreateVelocityZoneControls() {
  const int offsets[4] = {kTopVel, kBottomVel, kTopVelSlope, kBottomVelSlope};
  // The last number but one is the bar's minimum: 1 for velocity where the keys have 0, matching
  // the limits in ApplyZoneChange.
  CreateZoneHalf(217, 289, 104, "Velocity", offsets, kVelBarId, 1, m_velBars);
}

void CombiMultiKeyVelZoneLayer::CreateZoneHalf(int rowsY, int graphY, int graphHeight, const char* name,
                                               const int offsets[4], int barId, int barMin,
                                               std::array<Q95ZoneSlopeBar*, 16>& bars) {
  static const char* const kRowLabels[2][4] = {{"Top Key", "Bottom Key", "Top Slope", "Bottom Slope"},
                                               {"Top Velocity", "Bottom Velocity", "Top Slope", "Bottom Slope"}};
  const bool key = barId == kKeyBarId;
  XEControlCreater c;
  // Four rows of 18 pixels end where the graph begins: 26 + 72 = 98 for the keys and 217 + 72 =
  // 289 for velocity. Moving one of these means moving the other.
  for (int r = 0; r < 4; ++r) {
    XEControlContainer* row = MakeGroup(9, rowsY + 18 * r, "Container_HorizontalBar", kGroupWidth, 0, IsMulti());
    AddContainer(row);
    c.m_pBackImage = row->m_pBackground;
    c.m_iOriginX = row->m_x;
    c.m_iOriginY = row->m_y;
    AddPlain(c.CreateStaticText(8, 2, kRowLabelWidth, 13, kRowLabels[key ? 0 : 1][r], FontManager::FontName_ParamValue,
                                kLabelColour, 0, 1, -1, nullptr),
             false);
    for (int t = 0; t < GetNumTracks(); ++t) {
      const int id = GetParamIdBase(t) + offsets[r];
      // Turns a page position into one relative to the row, so the fields stand under their
      // timbre's header: for t = 3, 96 - 9 + 132 = 219.
      const int x = kFirstColumn - row->m_x + kColumnPitch * t;
      // The first two rows are limits and take typed text; the slope rows choose an index from a
      // list.
      AddBound(r < 2 ? static_cast<CLumControl*>(c.CreateTextEdit(x, 2, 40, 13, id, false))
                     : c.CreateDropdownList(x, 2, 7, id),
               id);
    }
  }
  XEControlContainer* graph = MakeGroup(9, graphY, "Container_Base", kGroupWidth, graphHeight);
  AddContainer(graph);
  c.m_pBackImage = graph->m_pBackground;
  c.m_iOriginX = graph->m_x;
  c.m_iOriginY = graph->m_y;
  const int labelY = (graphHeight - 29) / 2;
  // "Velocity" takes the whole room before the bars, its last (blank) column the bars' first.
  for (const auto& [text, y] : {std::pair{name, labelY}, std::pair{"Zone", labelY + 16}})
    AddPlain(c.CreateStaticText(0, y, 47, 13, text, FontManager::FontName_ParamLabel, kLabelColour, 1, 1, -1, nullptr),
             false);
  // Timbre t's bar has id barId + t, from which the drag handler finds the timbre again.
  for (int t = 0; t < GetNumTracks(); ++t)
    bars[size_t(t)] = AddZoneBar(c, 46, 4 + kBarHeight * t, barId + t, kBarWidth, kBarHeight, "_Timbres", barMin);
}

void CombiMultiKeyVelZoneLayer::OnPostDrawBackground(CLumDrawContext* ctx) {
  // The pictures line up with the bars: the graph's x 9 plus 46 is 55, and sixteen bars of 5
  // pixels starting at 98 + 4 end at 182, just above the keyboard. The velocity bars end at 289 +
  // 4 + 80 = 373, where the scale starts.
  DrawImageAt(ctx, "Image_Keyboard_Big", 55, 183);
  DrawImageAt(ctx, "Image_VelocityScale", 55, 373);
}

// ---- edits ----------------------------------------------------------------------------------------------------

void CombiMultiKeyVelZoneLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  const int id = control->m_iId;
  // The bits under 0xF0000 tell a key bar from a velocity bar, and the low 16 bits are the timbre.
  // The other text and value changes are told apart by the control's exact type.
  if (typeid(*control) == typeid(Q95ZoneSlopeBar) && (id & 0xFFFF) < 16 &&
      ((id & 0xF0000) == kKeyBarId || (id & 0xF0000) == kVelBarId)) {
    const auto* v = static_cast<const tagZoneSlopeBarValue*>(value);
    if (!v || v->kind < 0 || v->kind > 3) return;
    const int base = GetParamIdBase(id & 0xFF);
    const bool key = (id & 0xF0000) == kKeyBarId;
    // Handles: zone minimum, zone maximum, slope minimum, slope maximum.
    static constexpr int kKeyOffsets[4] = {kBottomKey, kTopKey, kBottomKeySlope, kTopKeySlope};
    // Indexed by the handle's kind, as the key table is; the two must keep the same order.
    static constexpr int kVelOffsets[4] = {kBottomVel, kTopVel, kBottomVelSlope, kTopVelSlope};
    // A bar reports a position for its slope handles, not an index, so fromField is false and the
    // width is worked out later.
    ApplyZoneChange(base | (key ? kKeyOffsets : kVelOffsets)[v->kind], v->value, false, key);
  } else if (typeid(*control) == typeid(CLumCtrlCharEditText)) {
    const int n = ZoneTextValue(id, static_cast<const char*>(value));
    const int offset = id & 0xFF;
    // The range takes in the two slopes as well, since they lie between top and bottom.
    if (offset >= kTopKey && offset <= kBottomKey) ApplyKeyValueChange(id, n, true);
    else if (offset >= kTopVel && offset <= kBottomVel) ApplyVelValueChange(id, n, true);
  } else {
    XESynthLayer::OnLumCtrlPtrValueChanged(control, value);
  }
}

void CombiMultiKeyVelZoneLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  const int offset = control->m_iId & 0xFF;
  // Controls without a parameter have negative ids and are ignored, as are offsets outside both
  // zones.
  if (control->m_iId < 0) return;
  if (offset >= kTopKey && offset <= kBottomKey) ApplyKeyValueChange(control->m_iId, value, true);
  else if (offset >= kTopVel && offset <= kBottomVel) ApplyVelValueChange(control->m_iId, value, true);
}

void CombiMultiKeyVelZoneLayer::ApplyKeyValueChange(int paramId, int value, bool fromField) {
  ApplyZoneChange(paramId, value, fromField, true);
}

void CombiMultiKeyVelZoneLayer::ApplyVelValueChange(int paramId, int value, bool fromField) {
  ApplyZoneChange(paramId, value, fromField, false);
}

// Keeps bottom + bottom slope + top slope at or below top by bending the edited value; the other
// three parameters stay as they are. For limits v is a note or velocity. For slopes it is an index
// when it comes from a field and a position when it comes from a bar.
void CombiMultiKeyVelZoneLayer::ApplyZoneChange(int paramId, int v, bool fromField, bool key) {
  const int mode = GetTargetMode();
  const int base = paramId & 0xFF00, first = key ? kTopKey : kTopVel;
  const int (&table)[16] = key ? kKeySlopes : kVelSlopes;
  const int top = GetParamValue(mode, base | first);
  const int topSlope = SlopeWidth(key, GetParamValue(mode, base | (first + 1)));
  const int bottomSlope = SlopeWidth(key, GetParamValue(mode, base | (first + 2)));
  const int bottom = GetParamValue(mode, base | (first + 3));
  int result = 0;
  switch ((paramId & 0xFF) - first) {
    // With bottom 36 and slopes of 6 and 4 notes, a top of 40 becomes 46.
    case 0: result = std::max(v, bottom + bottomSlope + topSlope); break;
    // The mirror case: with top 60 and the same slopes, a bottom of 55 becomes 50.
    case 3: result = std::min(v, top - topSlope - bottomSlope); break;
    case 2: {
      // Room is what the other three values leave: top 60, top slope 4 and bottom 36 leave 20. A
      // bar handle dragged to 45 asks for width 9 and gets index 6 (8 notes); a field asking for
      // index 10 (24 notes) gets 9 (18 notes).
      const int room = top - topSlope - bottom;
      result = fromField ? Fitting(table, v, room) : Nearest(table, v - bottom, room);
      break;
    }
    case 1: {
      // Here the width runs downwards from the top: top 60 with the handle at 49 asks for 11, and
      // the tie between 10 and 12 gives index 7 if there is room.
      const int room = top - bottomSlope - bottom;
      result = fromField ? Fitting(table, v, room) : Nearest(table, top - v, room);
      break;
    }
    default: return;
  }
  // A bar dragged past its end asks for a limit outside the range: the limit stops at the range's end.
  const int offset = (paramId & 0xFF) - first;
  // Velocity limits start at 1. Slope results are table indices already and must not go through
  // this clamp.
  if (offset == 0 || offset == 3) result = std::clamp(result, key ? 0 : 1, 127);
  PutParamValue(mode, paramId, result);
}

int CombiMultiKeyVelZoneLayer::GetNearestKeyIndex(int width, int maxWidth) const {
  return Nearest(kKeySlopes, width, maxWidth);
}

int CombiMultiKeyVelZoneLayer::GetNearestVelIndex(int width, int maxWidth) const {
  return Nearest(kVelSlopes, width, maxWidth);
}

// ---- parameter to bar -----------------------------------------------------------------------------------------

void CombiMultiKeyVelZoneLayer::OnPostSynchronizeControlWithParam(CLumControl*, ISection*, int paramId) {
  // The timbre is the distance from timbre 0's base in steps of 0x100; ids outside the zones'
  // offsets are dropped below.
  const int t = ((paramId & 0xFF00) - GetParamIdBase(0)) >> 8;
  const int offset = paramId & 0xFF;
  if (t < 0 || t >= GetNumTracks() || offset < kTopKey || offset > kBottomVel) return;
  const bool key = offset <= kBottomKey;
  Q95ZoneSlopeBar* bar = key ? m_keyBars[size_t(t)] : m_velBars[size_t(t)];
  if (!bar) return;
  const int mode = GetTargetMode(), base = paramId & 0xFF00, first = key ? kTopKey : kTopVel;
  const auto value = [&](int off) { return GetParamValue(mode, base | (first + off)); };
  const int v = value(offset - first);
  switch (offset - first) {
    // The bar wants the slope's end as a position, so moving a limit moves that end too: top 60
    // with top slope index 4 puts it at 56.
    case 0:
      bar->SetParamZoneMax(v, true);
      bar->SetParamSlopeMax(v - SlopeWidth(key, value(1)), true);
      break;
    // A slope change leaves the zone's limit alone and moves the inner end of the slope.
    case 1: bar->SetParamSlopeMax(value(0) - SlopeWidth(key, v), true); break;
    case 2: bar->SetParamSlopeMin(value(3) + SlopeWidth(key, v), true); break;
    case 3:
      bar->SetParamZoneMin(v, true);
      bar->SetParamSlopeMin(v + SlopeWidth(key, value(2)), true);
      break;
    default: break;
  }
}

// ---- played notes ---------------------------------------------------------------------------------------------

void CombiMultiKeyVelZoneLayer::OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) {
  OnNoteInput(status, data1, data2);
  CombiMultiLayerBase::OnMidiIn(status, data1, data2);
}

void CombiMultiKeyVelZoneLayer::OnRemoteSynthMIDIIn(IRemoteSynth*, const void* data, unsigned int length) {
  // Notes from the synth arrive as raw bytes and count while the page is visible. The channel is
  // masked off, and missing data bytes read as 0.
  if (!IsVisible() || length == 0 || !data) return;
  const auto* b = static_cast<const unsigned char*>(data);
  if ((b[0] & 0xF0) != 0x90) return;
  OnNoteInput(b[0], length > 1 ? b[1] : 0, length > 2 ? b[2] : 0);
}

void CombiMultiKeyVelZoneLayer::OnNoteInput(unsigned char status, unsigned char data1, unsigned char data2) {
  if ((status & 0xF0) != 0x90) return;
  CLumCtrlCharEditText* field = nullptr;
  // Takes the first text field in edit state; with none, the note has no effect on this page.
  for (CLumControl* c : GetControls())
    if (typeid(*c) == typeid(CLumCtrlCharEditText) && static_cast<CLumCtrlCharEditText*>(c)->IsEditing()) {
      field = static_cast<CLumCtrlCharEditText*>(c);
      break;
    }
  if (!field) return;
  const SParamIdInfo info = GetParameterIdByControl(field);
  if (!info.section || info.paramId == -1) return;
  const int offset = info.paramId & 0xFF;
  int value = 0;
  // Note 60 at velocity 100 enters 60 in a key field and 100 in a velocity field; the slopes and
  // other fields take nothing.
  if (offset == kTopKey || offset == kBottomKey) value = data1;
  else if (offset == kTopVel || offset == kBottomVel) value = data2;
  else return;
  PARAMDESC desc;
  std::string text = std::to_string(value);
  // Where the parameter has a converter, the field gets its text form, cut at the first NUL;
  // otherwise the plain decimal number stands.
  if (info.section->GetParamDesc(info.paramId, &desc) && desc.converter) {
    text = desc.converter->Format(value);
    text = text.substr(0, text.find('\0'));
  }
  // The pointer belongs to a local string and is valid until this function returns.
  field->SetPtrValue(const_cast<char*>(text.c_str()), false);
}

// ---- leaves ---------------------------------------------------------------------------------------------------

CombiKeyVelZoneLayer::CombiKeyVelZoneLayer(IRemoteSynth* synth)
    : CombiMultiKeyVelZoneLayer(synth, Q52230::eModeCombiPlay, false) {}

// The two leaves differ in the mode and the track selection flag they pass on.
MultiKeyVelZoneLayer::MultiKeyVelZoneLayer(IRemoteSynth* synth)
    : CombiMultiKeyVelZoneLayer(synth, Q52230::eModeMulti, true) {}

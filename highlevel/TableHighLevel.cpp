// The macro-knob section's rows and initial image, from the id and offset rules of its parameters:
// knob positions, slot targets, then each kind of link parameter by knob, link and slot; then the
// preset ids, whose values live outside the image.
#include <array>
#include <vector>

#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "highlevel/ValueTranslator.h"
#include "model/HighLevelParamSection.h"
#include "model/StringUtils.h"
#include "model/TableData.h"

namespace Q52230 {
namespace {

// What the rows of one link parameter have in common; BuildHighLevelRows repeats it for each knob,
// link and slot.
struct LinkKind {
  const char* caption;  // followed by knob, slot and link: "<caption>1x2_3"
  PTYPE ptype;
  ATYPE atype;
  // Both ends are inclusive: 0 to 6 is a seven-bit field, 7 to 7 a single bit.
  uint16_t firstBit, lastBit;
  // The initial value feeds both the row's default and the initial image, so the two agree.
  int minValue, maxValue, initial;
  const char* format;
};

// In table order; the kind's index times 0x800 is its id step (see hlid::LinkPID).
const LinkKind kKinds[hlid::kLinkKinds] = {
    {"Translate Sub", PTYPE_LIST, ATYPE_UBF8, 0, 6, 0, 7, 0, FMTSTR_TRANSLATOR},
    {"OPT1 ", PTYPE_NUMBER, ATYPE_SBF8, 0, 7, -127, 127, 0, "%.0f,v"},
    {"OPT2 ", PTYPE_NUMBER, ATYPE_SBF8, 0, 7, -127, 127, 127, "%.0f,v"},
    {"CHAIN", PTYPE_SWITCH, ATYPE_UBF8, 7, 7, 0, 1, 0, "0\tOff\n1\tOn"},
    {"OPT3 ", PTYPE_NUMBER, ATYPE_SBF8, 0, 7, -100, 100, 10, "%.0f,v"},
    {"OPT4 ", PTYPE_NUMBER, ATYPE_SBF8, 0, 7, -100, 100, 0, "%.0f,v"},
    {"OPT5 ", PTYPE_NUMBER, ATYPE_SBF8, 0, 7, 0, 100, 0, "%.0f,v"},
    {"OPT6 ", PTYPE_NUMBER, ATYPE_SBF8, 0, 7, 0, 100, 0, "%.0f,v"},
};

// Makes the unsigned to signed conversion explicit, since the braces of a row reject an implicit
// narrowing.
int32_t Id(uint32_t u) { return static_cast<int32_t>(u); }

// Builds the rows in table order. Captions count from one while ids and offsets count from zero,
// and captions composed here pass through TableData::Intern, unlike the literal one.
std::vector<PARAMDESC> BuildHighLevelRows() {
  std::vector<PARAMDESC> rows;
  for (int k = 0; k < hlid::kKnobs; ++k)
    rows.push_back({.caption = TableData::Intern(formatstring("High Level %d", k + 1)), .pid = hlid::KnobPID(k),
                    .ptype = PTYPE_NUMBER, .atype = ATYPE_SBF8, .offset = uint32_t(k), .minValue = -100,
                    .maxValue = 100, .format = "%03.0f,v"});
  for (int k = 0; k < hlid::kKnobs; ++k)
    for (int s = 0; s < hlid::kSlots; ++s)
      rows.push_back({.caption = TableData::Intern(formatstring("High Level Sub%d-%d", k + 1, s + 1)),
                      .pid = hlid::TargetPID(k, s), .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF16L,
                      .offset = hlid::TargetOffset(k, s), .lastBit = 10, .maxValue = int(kHiLevelTargetLast),
                      .format = "%.0f,v"});
  // Slots run fastest, then links, knobs and kinds, yet the caption names the slot before the
  // link: k = 0, s = 1, l = 2 of the first kind gives "Translate Sub1x2_3".
  for (int kind = 0; kind < hlid::kLinkKinds; ++kind) {
    const LinkKind& t = kKinds[kind];
    for (int k = 0; k < hlid::kKnobs; ++k)
      for (int l = 0; l < hlid::kLinks; ++l)
        for (int s = 0; s < hlid::kSlots; ++s)
          rows.push_back({.caption = TableData::Intern(formatstring("%s%dx%d_%d", t.caption, k + 1, s + 1, l + 1)),
                          .pid = hlid::LinkPID(kind, k, s, l), .ptype = t.ptype, .atype = t.atype,
                          .offset = hlid::LinkOffset(kind, k, s, l), .firstBit = t.firstBit, .lastBit = t.lastBit,
                          .defaultValue = t.initial, .minValue = t.minValue, .maxValue = t.maxValue,
                          .format = t.format});
  }
  // Preset ids: offsets into the selector bytes and the knob target words (see PrepareParamDesc).
  rows.push_back({.caption = "Preset Selector", .pid = Id(hlid::kPresetSelector), .ptype = PTYPE_NUMBER,
                  .atype = ATYPE_UBF8, .maxValue = kHiLevelSetsPerHalf - 1, .format = "%.0f,v"});
  // Byte 0 belongs to the selector, so the byte of knob n is 1 + n.
  for (int n = 0; n < hlid::kKnobs; ++n)
    rows.push_back({.caption = TableData::Intern(formatstring("KNOB %d", n + 1)), .pid = hlid::KnobPresetPID(n),
                    .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .offset = uint32_t(1 + n),
                    .maxValue = kHiLevelKnobPresetLast, .format = "%.0f,v"});
  // Each target is a two-byte word and each knob has room for four: n = 2, m = 3 lands at 2 * (8 +
  // 3) = 22. More than four slots per knob would run into the next knob's words.
  for (int n = 0; n < hlid::kKnobs; ++n)
    for (int m = 0; m < hlid::kKnobPresetSlots; ++m)
      rows.push_back({.caption = TableData::Intern(formatstring("KNOB%d PID%d", n + 1, m + 1)),
                      .pid = hlid::KnobPresetTargetPID(n, m), .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF16L,
                      .offset = uint32_t(2 * (4 * n + m)), .lastBit = 15,
                      .maxValue = int(kHiLevelTargetLast), .format = "%.0f,v"});
  return rows;
}

// Starts from zeros and stores the initial value of every link parameter as a whole byte. That
// suits the part-byte kinds, Translate Sub and CHAIN, because both start at 0; a CHAIN that
// started on would need 0x80 here, as its field is bit 7.
std::array<unsigned char, kHighLevelImageSize> BuildInitImage() {
  std::array<unsigned char, kHighLevelImageSize> image{};
  for (int kind = 0; kind < hlid::kLinkKinds; ++kind)
    for (int k = 0; k < hlid::kKnobs; ++k)
      for (int l = 0; l < hlid::kLinks; ++l)
        for (int s = 0; s < hlid::kSlots; ++s)
          image[hlid::LinkOffset(kind, k, s, l)] = static_cast<unsigned char>(kKinds[kind].initial);
  return image;
}

}  // namespace

// Both objects are filled by functions run at start-up. The order between source files is not
// fixed, so static initialisers elsewhere must not read them.
const TABLEDESC TABLEDESC_HIGHLEVEL = TableData::Make(BuildHighLevelRows());
const std::array<unsigned char, kHighLevelImageSize> INIT_HIGHLEVELPARAM = BuildInitImage();

}  // namespace Q52230

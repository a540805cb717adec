/*
 * Hands out the parameter tables, building each one on the first request and keeping it for the
 * life of the process. Table and EffectTable guard each build with its own once flag, so threads
 * may ask at the same time and get the same rows. TableInfos describes each table by name, row
 * count and record size, and Info looks an entry up by id.
 */
#include "model/data/TableRegistry.h"

#include <array>
#include <mutex>

#include "model/Tables.h"
#include "model/data/Formats.h"
#include "model/data/Tables.h"

namespace Q52230::data {

// Entries must stand in the order of TableId, because Info uses the id as an index. The last two
// numbers are rows and record bytes: BuildProgEditPcm makes 766 rows over 1048 bytes. A builder
// that gains or loses a row needs its count changed here too.
const std::vector<TableInfo>& TableInfos() {
  static const std::vector<TableInfo> tables = {
      {TableId::ProgPlay, "TABLEDESC_PROGPLAY", 205, 1884},
      {TableId::ProgEdit, "TABLEDESC_PROGEDIT", 1, 1884},
      {TableId::ProgEditPcm, "TABLEDESC_PROGEDITPCM", 766, 1048},
      {TableId::CombiPlay, "TABLEDESC_COMBIPLAY", 156, 2628},
      {TableId::CombiEdit, "TABLEDESC_COMBIEDIT", 1, 2628},
      {TableId::CombiPlayTrk, "TABLEDESC_COMBIPLAYTRK", 68, 112},
      {TableId::CombiEditTrk, "TABLEDESC_COMBIEDITTRK", 56, 112},
      {TableId::CombiTrkTAdj, "TABLEDESC_COMBITRKTADJ", 40, 64},
      {TableId::Multi, "TABLEDESC_MULTI", 813, 2628},
      {TableId::MultiTrk, "TABLEDESC_MULTITRK", 67, 112},
      {TableId::MultiTrkExt, "TABLEDESC_MULTITRKEXT", 2, 1},
      {TableId::Global, "TABLEDESC_GLOBAL", 728, 17344},
      {TableId::DrumKit, "TABLEDESC_DRUMKIT", 21633, 25112},
      {TableId::ArpPattern, "TABLEDESC_ARPPATTERN", 835, 424},
      {TableId::RtCtl, "TABLEDESC_RTCTL", 9, 17},
      {TableId::Setup, "TABLEDESC_SETUP", 30, 404},
      {TableId::Automation, "TABLEDESC_AUTOMATION", 16, 0},
      {TableId::ToneAdjustParametersPcmTemplate, "TABLEDESC_TONEADJUST_PARAMETERS_PCM_TEMPLATE", 40, 64},
      {TableId::ToneAdjustCommonValueTemplate, "TABLEDESC_TONEADJUST_COMMON_VALUE_TEMPLATE", 35, 0},
      {TableId::ToneAdjustPcmOscValueTemplate, "TABLEDESC_TONEADJUST_PCMOSC_VALUE_TEMPLATE", 20, 0},
      {TableId::ToneAdjustPcmOscCommonValueTemplate, "TABLEDESC_TONEADJUST_PCMOSC_COMMON_VALUE_TEMPLATE", 3, 0},
  };
  return tables;
}

const TableInfo& Info(TableId id) { return TableInfos()[size_t(id)]; }

namespace {
std::vector<Row> Build(TableId id) {
  switch (id) {
    case TableId::ProgPlay: return BuildProgPlay();
    case TableId::ProgEdit: return BuildProgEdit();
    case TableId::ProgEditPcm: return BuildProgEditPcm();
    case TableId::CombiPlay: return BuildCombiPlay();
    case TableId::CombiEdit: return BuildCombiEdit();
    case TableId::CombiPlayTrk: return BuildCombiPlayTrk();
    case TableId::CombiEditTrk: return BuildCombiEditTrk();
    case TableId::CombiTrkTAdj: return BuildCombiTrkTAdj();
    case TableId::Multi: return BuildMulti();
    case TableId::MultiTrk: return BuildMultiTrk();
    case TableId::MultiTrkExt: return BuildMultiTrkExt();
    case TableId::Global: return BuildGlobal();
    case TableId::DrumKit: return BuildDrumKit();
    case TableId::ArpPattern: return BuildArpPattern();
    case TableId::RtCtl: return BuildRtCtl();
    case TableId::Setup: return BuildSetup();
    // Here the direction is reversed: the rows are copied out of an existing description instead
    // of being the source of one.
    case TableId::Automation:
      return {TABLEDESC_AUTOMATION.entries, TABLEDESC_AUTOMATION.entries + TABLEDESC_AUTOMATION.count};
    case TableId::ToneAdjustParametersPcmTemplate: return BuildToneAdjustParametersPcmTemplate();
    case TableId::ToneAdjustCommonValueTemplate: return BuildToneAdjustCommonValueTemplate();
    case TableId::ToneAdjustPcmOscValueTemplate: return BuildToneAdjustPcmOscValueTemplate();
    case TableId::ToneAdjustPcmOscCommonValueTemplate: return BuildToneAdjustPcmOscCommonValueTemplate();
    // Count is a size and not a table, so it falls through to an empty result.
    case TableId::Count: break;
  }
  return {};
}
}  // namespace

// The id must be below Count, since it indexes both arrays unchecked. The arrays never grow, so
// returned references stay valid. A builder may ask for a different table, but asking for its own
// would wait on itself.
const std::vector<Row>& Table(TableId id) {
  static std::array<std::vector<Row>, size_t(TableId::Count)> tables;
  static std::array<std::once_flag, size_t(TableId::Count)> once;
  std::call_once(once[size_t(id)], [id] { tables[size_t(id)] = Build(id); });
  return tables[size_t(id)];
}

const std::vector<Row>& EffectTable(int type) {
  static std::array<std::vector<Row>, kNumEffectTypes> tables;
  static std::array<std::once_flag, kNumEffectTypes> once;
  // Out-of-range types are clamped before they are used as an index: -3 gives type 0, and
  // kNumEffectTypes gives the last type.
  type = type < 0 ? 0 : type >= kNumEffectTypes ? kNumEffectTypes - 1 : type;
  std::call_once(once[size_t(type)], [type] { tables[size_t(type)] = BuildEffect(type); });
  return tables[size_t(type)];
}

}  // namespace Q52230::data

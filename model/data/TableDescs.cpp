// The model's static tables over the generated rows.
#include <array>
#include <string>

#include "model/Tables.h"
#include "model/data/Formats.h"
#include "model/data/TableRegistry.h"

namespace Q52230 {
namespace {

// The description only points into the vector, so the rows must outlive it and must not be added
// to or moved. Table and EffectTable meet this with static vectors that are filled once.
TABLEDESC Over(const std::vector<PARAMDESC>& rows) { return TABLEDESC{rows.data(), uint32_t(rows.size())}; }
TABLEDESC Over(data::TableId id) { return Over(data::Table(id)); }

// The array is static because TABLEARRAY_FX keeps a pointer to its first element. Index it with
// the effect type, below kNumEffectTypes.
const TABLEDESC* EffectTables() {
  static std::array<TABLEDESC, data::kNumEffectTypes> tables;
  for (int type = 0; type < data::kNumEffectTypes; ++type) tables[size_t(type)] = Over(data::EffectTable(type));
  return tables.data();
}

}  // namespace

// These constants are filled during static initialization, which builds the tables behind them at
// startup. The order between source files is not fixed in C++, so a static initializer elsewhere
// must not read them; it can call data::Table, which builds its rows on demand.
const TABLEDESC TABLEDESC_PROGPLAY = Over(data::TableId::ProgPlay);
const TABLEDESC TABLEDESC_PROGEDIT = Over(data::TableId::ProgEdit);
const TABLEDESC TABLEDESC_PROGEDITPCM = Over(data::TableId::ProgEditPcm);
const TABLEDESC TABLEDESC_COMBIPLAY = Over(data::TableId::CombiPlay);
const TABLEDESC TABLEDESC_COMBIEDIT = Over(data::TableId::CombiEdit);
const TABLEDESC TABLEDESC_COMBIPLAYTRK = Over(data::TableId::CombiPlayTrk);
const TABLEDESC TABLEDESC_COMBIEDITTRK = Over(data::TableId::CombiEditTrk);
const TABLEDESC TABLEDESC_COMBITRKTADJ = Over(data::TableId::CombiTrkTAdj);
const TABLEDESC TABLEDESC_MULTI = Over(data::TableId::Multi);
const TABLEDESC TABLEDESC_MULTITRK = Over(data::TableId::MultiTrk);
const TABLEDESC TABLEDESC_MULTITRKEXT = Over(data::TableId::MultiTrkExt);
const TABLEDESC TABLEDESC_GLOBAL = Over(data::TableId::Global);
const TABLEDESC TABLEDESC_DRUMKIT = Over(data::TableId::DrumKit);
const TABLEDESC TABLEDESC_ARPPATTERN = Over(data::TableId::ArpPattern);
const TABLEDESC TABLEDESC_RTCTL = Over(data::TableId::RtCtl);
const TABLEDESC TABLEDESC_SETUP = Over(data::TableId::Setup);
const TABLEDESC TABLEDESC_TONEADJUST_PARAMETERS_PCM_TEMPLATE = Over(data::TableId::ToneAdjustParametersPcmTemplate);
const TABLEDESC TABLEDESC_TONEADJUST_COMMON_VALUE_TEMPLATE = Over(data::TableId::ToneAdjustCommonValueTemplate);
const TABLEDESC TABLEDESC_TONEADJUST_PCMOSC_VALUE_TEMPLATE = Over(data::TableId::ToneAdjustPcmOscValueTemplate);
const TABLEDESC TABLEDESC_TONEADJUST_PCMOSC_COMMON_VALUE_TEMPLATE =
    Over(data::TableId::ToneAdjustPcmOscCommonValueTemplate);
// This builds the rows of all effect types at startup, as EffectTables asks for each one in turn.
const TABLEDESC* const TABLEARRAY_FX = EffectTables();

}  // namespace Q52230

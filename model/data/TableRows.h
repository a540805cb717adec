// Building the rows of the instrument's parameter tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ParamDesc.h"
#include "model/TableData.h"

namespace Q52230::data {

using Row = PARAMDESC;

// Short names for the value kinds and accessor kinds the generators use.
inline constexpr int32_t kNone = PTYPE_NONE, kCaption = PTYPE_CAPTION, kTitle = PTYPE_TITLE, kFrame = PTYPE_FRAME,
                         kText = PTYPE_TEXT, kNum = PTYPE_NUMBER, kList = PTYPE_LIST, kList7 = PTYPE_LIST2,
                         kSwitch = PTYPE_SWITCH, kNumFx = PTYPE_NUMBER2;
inline constexpr int32_t aStr16 = ATYPE_STR16, aU8 = ATYPE_UBF8, aCmbSts = ATYPE_CMBSTS, aS8 = ATYPE_SBF8,
                         aTAdjPcm = ATYPE_TADJPCM, aOscMode = ATYPE_OSCMODE, aBus1 = ATYPE_FXBUS1,
                         aBus2 = ATYPE_FXBUS2, aBus3 = ATYPE_FXBUS3, aFootSw = ATYPE_FOOTSW,
                         aFootPedal = ATYPE_FOOTPEDAL, aClkSrc = ATYPE_CLKSRC, aExBank = ATYPE_EXBANK,
                         aExBankKit = ATYPE_EXBANK2, aTAdjBank = ATYPE_EXBANK_TADJ, aSampleNum = ATYPE_SAMPLENUM,
                         aKitSampleNum = ATYPE_SAMPLENUM2, aTAdjSampleNum = ATYPE_SAMPLENUM_TADJ,
                         aSampleNumDkit = ATYPE_SAMPLENUM_DKIT, aU16B = ATYPE_UBF16B, aS16B = ATYPE_SBF16B,
                         aU24B = ATYPE_UBF24, aBankPgm = ATYPE_BNKPGM, aU16 = ATYPE_UBF16L, aS16 = ATYPE_SBF16L,
                         aU24 = ATYPE_UBF24L, aS24 = ATYPE_SBF24L, aStr24 = ATYPE_STR24, aStr32Z = ATYPE_STRVZ32,
                         aStr256 = ATYPE_STRV256;

// A text made at run time, kept for the life of the process.
inline const char* Intern(std::string_view text) { return TableData::Intern(std::string(text)); }

// Appends rows with the conventions of the section tables: blank caption, no unit.
class TableBuilder {
public:
  explicit TableBuilder(std::vector<Row>& rows) : rows_(rows) {}

  Row& Add(int32_t pid, int32_t ptype, int32_t atype, uint32_t offset, int firstBit, int lastBit, int32_t def,
           int32_t min, int32_t max, std::string_view format, uint32_t flags = 0);

  // A number over a bit field (whole byte by default).
  Row& Num(int32_t pid, uint32_t offset, int32_t min, int32_t max, int32_t def, std::string_view format,
           int32_t atype = aU8, int firstBit = 0, int lastBit = 7);
  // A list whose item values and texts come from the format.
  Row& List(int32_t pid, uint32_t offset, std::string_view format, int32_t def = 0, int32_t atype = aU8,
            int firstBit = 0, int lastBit = 7);
  // An "Off"/"On" switch in one bit.
  Row& Switch(int32_t pid, uint32_t offset, int bit, int32_t def = 0, std::string_view format = "0\tOff\n1\tOn");
  Row& Text(int32_t pid, uint32_t offset, int32_t atype);
  // A row without value (layout); the table set-up gives it id -1.
  Row& Empty(std::string_view caption = " ");
  // A copy of a shared row.
  Row& Copy(const Row& row) { return rows_.emplace_back(row); }

  size_t size() const { return rows_.size(); }

private:
  std::vector<Row>& rows_;
};

// Number of items of a list format (one per line).
int ListItemCount(std::string_view format);
// Raw value of each item of a list format, as the lines give them.
std::vector<int> ListItemValues(std::string_view format);
// The same for a format kept by the tables (parsed once per text).
const std::vector<int>& CachedItemValues(const char* format);

}  // namespace Q52230::data

// Rows of the instrument's parameter tables as the generators produce them.
// Field order follows the static part of a parameter row; the run-time part (accessor,
// converter, data) is added when a table is completed for use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Q52230::data {

struct Row {
  const char* caption = " ";
  const char* unit = "";
  int32_t pid = -1;
  int32_t ptype = 0;
  int32_t atype = 0;
  uint32_t offset = 0;
  uint16_t firstBit = 0;
  uint16_t lastBit = 0;
  int32_t defaultValue = 0;
  int32_t minValue = 0;
  int32_t maxValue = 0;
  int32_t resetValue = 0;
  uint32_t flags = 0;
  const char* format = "";
};

// Value kinds and accessor kinds used by the generators.
enum : int32_t { kNone = 0, kCaption = 1, kTitle = 2, kFrame = 3, kText = 4, kNum = 5, kList = 6, kList7 = 7, kSwitch = 8, kNumFx = 9 };
enum : int32_t {
  aStr16 = 1, aU8 = 2, aCmbSts = 3, aS8 = 4, aTAdjPcm = 5, aOscMode = 6, aBus1 = 7, aBus2 = 8, aBus3 = 9,
  aFootSw = 10, aFootPedal = 11, aClkSrc = 12, aExBank = 13, aExBankKit = 14, aTAdjBank = 15, aSampleNum = 16,
  aKitSampleNum = 17, aTAdjSampleNum = 18, aSampleNumDkit = 19, aU16B = 20, aS16B = 21, aU24B = 22, aBankPgm = 23,
  aU16 = 24, aS16 = 25, aU24 = 26, aS24 = 27, aStr24 = 28, aStr32Z = 29, aStr256 = 30
};

// Keeps generated texts alive for the life of the process; equal texts share storage.
const char* Intern(std::string_view text);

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

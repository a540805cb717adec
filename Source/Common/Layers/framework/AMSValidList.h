#pragma once
// Which alternate modulation sources each program-edit AMS parameter accepts: 108 parameters sharing 13
// lists of 51 flags.
#include <array>
#include <cstdint>

struct AMSValidListRecord {
  int mode;  // always 3, program edit
  int paramId;
  const uint8_t* flags;  // 51 entries, 1 = the source of that value is allowed
};

constexpr int kAMSSourceCount = 51;
constexpr int kAMSValidListCount = 108;
const std::array<AMSValidListRecord, kAMSValidListCount>& TABLE_ValidList();

// The parameter's record; null when the mode is not 3 or the parameter has none.
const AMSValidListRecord* GetAMSSRCList(int mode, int paramId);

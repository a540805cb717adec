#pragma once
// The macro-knob engine's section. So far only its assign list: the program parameters a macro-knob
// slot can target, by index, with their display names.
#include <array>
#include <string>

namespace Q52230 {

// Index into the assign list; 0 is "Off" (no target).
enum eHighLevelParam_AsignList : int {
  eHighLevelParam_AsignOff = 0,
  eHighLevelParam_AsignLast = 764,
};

constexpr int kHighLevelAsignCount = eHighLevelParam_AsignLast + 1;

class CHighLevelParamSectionImpl {
 public:
  // "" for an index outside 0 to 764.
  static std::string AsignIndex2Name(eHighLevelParam_AsignList index);

  // Program edit parameter id of each index (-1 for "Off"); callers limit the index to 0..764.
  static const std::array<int, kHighLevelAsignCount> m_PID_convert_tbl;
  static const std::array<std::string, kHighLevelAsignCount> m_str_convert_tbl;
};

}  // namespace Q52230

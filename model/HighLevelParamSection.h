#pragma once
// The macro-knob section: four knobs of Program mode, 16 target slots each, up to eight translator
// links per slot, and the ids that copy stored macro presets onto the knobs. Its assign list names
// the program parameters a slot can target, by index. The section's operations live with the rest of
// the macro-knob engine (highlevel/); the assign list here, where the converters reach it.
#include <atomic>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/EnumConverters.h"
#include "model/SectionImpl.h"
#include "model/SectionLinks.h"

namespace Q52230 {

// Index into the assign list; 0 is "Off" (no target).
enum eHighLevelParam_AsignList : int {
  eHighLevelParam_AsignOff = 0,
  eHighLevelParam_AsignLast = 764,
};

constexpr int kHighLevelAsignCount = eHighLevelParam_AsignLast + 1;

// Ids of the macro-knob section: knob positions, slot targets and link parameters (0x91...), and
// the preset ids (0x98...). Every link parameter of link 7 of any slot, up to its option 6
// (0x9100404F), lies inside the first range, so the program sections route all of them.
constexpr uint32_t kHighLevelFirstPID = 0x91000000u;
constexpr uint32_t kHighLevelLastPID = 0x910040FFu;
constexpr uint32_t kHighLevelFirstPresetPID = 0x98000000u;
constexpr uint32_t kHighLevelLastPresetPID = 0x9800FFFFu;

inline bool IsHighLevelPID(int pid) {
  const auto u = static_cast<uint32_t>(pid);
  return (u >= kHighLevelFirstPID && u <= kHighLevelLastPID) ||
         (u >= kHighLevelFirstPresetPID && u <= kHighLevelLastPresetPID);
}

class HighLevelParameter;
class ValueTranslator;
extern const TABLEDESC TABLEDESC_HIGHLEVEL;
constexpr unsigned kHighLevelImageSize = 14608;
extern const std::array<unsigned char, kHighLevelImageSize> INIT_HIGHLEVELPARAM;

class CHighLevelParamSectionImpl : public CSectionImplBaseT<CHighLevelParamSectionImpl, ISection>,
                                   public IHighLevelSectionLink {
  using Base = CSectionImplBaseT<CHighLevelParamSectionImpl, ISection>;

 public:
  CHighLevelParamSectionImpl();
  ~CHighLevelParamSectionImpl() override;

  // The play section is not kept; converters: preset names of the single and the double half, then
  // the same with a leading "no preset" entry.
  bool Init(IHostProxy* host, ISection* playSection, ISection* editSection, ISection* storageSection,
            CStringConverterEnumHiLevelParam* singleNames, CStringConverterEnumHiLevelParam* doubleNames,
            CStringConverterEnumHiLevelParam2* singleKnobNames, CStringConverterEnumHiLevelParam2* doubleKnobNames);
  std::unique_ptr<ValueTranslator> CreateChainTranslator(int type, std::unique_ptr<ValueTranslator> next,
                                                         int opt1, int opt2, int opt3) const;
  HighLevelParameter* GetKnob(int k) const;

  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;
  std::string PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) override;

  // Hooks of the framework, and what the program edit section tells this section.
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source) override;
  void OnReinitialized(SModeChangeInfo* info) override;
  void RefreshParamProps(int pid) override { FireOnSectionParamPropsChanged(pid); }

  // "" for an index outside 0 to 764.
  static std::string AsignIndex2Name(eHighLevelParam_AsignList index);

  // Program edit parameter id of each index (-1 for "Off"); callers limit the index to 0..764.
  static const std::array<int, kHighLevelAsignCount> m_PID_convert_tbl;
  static const std::array<std::string, kHighLevelAsignCount> m_str_convert_tbl;

 private:
  bool DoubleHalf() const;
  // Descriptions read the image without descriptions of their own (raw), which would recurse.
  int Raw(int pid) const;
  int TargetPID(int k, int s, bool raw = false) const;
  void BuildChain(int k, int s);
  void Reapply(int k);
  void OnPresetParamChanged(int pid);
  void OnLinkParamChanged(int pid, bool unchanged);

  ISection* edit = nullptr;
  ISection* storage = nullptr;
  CStringConverterEnumHiLevelParam* names[2] = {};
  CStringConverterEnumHiLevelParam2* knobNames[2] = {};
  std::array<std::unique_ptr<HighLevelParameter>, 4> knobs;
  // Written by whichever thread puts (the MIDI thread when a received program resets the knobs).
  std::atomic<int> lastPID{-1};
  std::atomic<int> lastValue{0};
  unsigned char selector[5] = {};
  unsigned char knobTargets[64] = {};
};

}  // namespace Q52230

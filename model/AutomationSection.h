#pragma once
// The host's sixteen automatable parameters: eight realtime-control knobs and the eight effect
// on/off switches of the current sound. Owns no record; every access goes to the section that
// holds the value.
#include <string>

#include "model/SectionImpl.h"

namespace Q52230 {

class CAutomationSectionImpl : public CSectionImplBaseT<CAutomationSectionImpl, ISection> {
 public:
  bool Init(IHostProxy* host, ISection* rtcSection, ISection* progPlaySection, ISection* combiPlaySection,
            ISection* multiSection);

  int GetParamI(int pid) const override;
  int PutParamI(int pid, int value) override;
  std::string GetParamS(int pid) const override;

  // No record behind the rows: the framework's own writes and unlimited reads do nothing.
  int PutParamIEx(int, int, unsigned, eChgSource) override { return 0; }
  std::string PutParamS(int, const char*) override { return sectiondetail::EmptyPair(); }
  std::string PutParamSEx(int, const char*, unsigned, eChgSource) override { return sectiondetail::EmptyPair(); }
  int GetParamI_AvoidToCallISectionsPrepareParamDesc(int) const override { return 0; }

  // The section and id of effect switch j (0 to 7; above 7 as 7) in the current mode; null when
  // the mode has none, id then unchanged.
  ISection* GetSwitchTargetSection(int* id, int j) const;

 private:
  ISection* rtcSection = nullptr;
  ISection* progPlaySection = nullptr;
  ISection* combiPlaySection = nullptr;
  ISection* multiSection = nullptr;
};

}  // namespace Q52230

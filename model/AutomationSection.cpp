/*
 * Presents sixteen automation parameters, 0xA0000000 to 0xA000000F, and forwards each access
 * instead of storing values. The first eight go to the knobs of the rtc section, the other eight
 * to switches in the section that matches the instrument's current mode. That target is looked up
 * on every call, so a mode change redirects the switches at once.
 */
#include "model/AutomationSection.h"

#include "model/Tables.h"

namespace Q52230 {

namespace {

constexpr int kAutomationBase = static_cast<int>(0xA0000000u);
constexpr int kFirstKnob = 0x8001;
constexpr int kNotMine = -1;

struct SwitchIds {
  int inserts;  // id of switch 0; switches 1 to 4 follow
  int master1, master2, total;
};

int KnobOrSwitch(int pid) {
  // Unsigned subtraction makes ids below the base wrap to huge numbers, so one comparison rejects
  // both sides. 0xA000000D gives 13.
  unsigned k = static_cast<unsigned>(pid) - static_cast<unsigned>(kAutomationBase);
  return k <= 15 ? static_cast<int>(k) : kNotMine;
}

}  // namespace

bool CAutomationSectionImpl::Init(IHostProxy* host, ISection* rtcSection, ISection* progPlaySection,
                                  ISection* combiPlaySection, ISection* multiSection) {
  this->rtcSection = rtcSection;
  this->progPlaySection = progPlaySection;
  this->combiPlaySection = combiPlaySection;
  this->multiSection = multiSection;
  return CSectionImplBaseT::Init(host, TABLEDESC_AUTOMATION, eModeCombiPlay, 0, nullptr, 0, nullptr);
}

// Returns null and leaves *id untouched when there is no host, the mode has no switches here or
// its section was not given.
ISection* CAutomationSectionImpl::GetSwitchTargetSection(int* id, int j) const {
  if (!host) return nullptr;
  ISection* section = nullptr;
  SwitchIds ids{};
  switch (host->GetRemoteMode()) {
    case eModeCombiPlay: section = combiPlaySection, ids = {0x2C05, 0x3202, 0x3203, 0x3501}; break;
    case eModeProgPlay:
    case eModeProgEdit: section = progPlaySection, ids = {0x0D05, 0x1302, 0x1303, 0x1601}; break;
    case eModeMulti: section = multiSection, ids = {0x6505, 0x6B02, 0x6B03, 0x6E01}; break;
    default: return nullptr;
  }
  if (!section) return nullptr;
  // Switches 0 to 4 are consecutive inserts: in combi play, 3 gives 0x2C05 + 3 = 0x2C08. Anything
  // above 6 means the total switch.
  if (j < 0) j = 0;
  *id = j <= 4 ? ids.inserts + j : j == 5 ? ids.master1 : j == 6 ? ids.master2 : ids.total;
  return section;
}

int CAutomationSectionImpl::GetParamI(int pid) const {
  int k = KnobOrSwitch(pid);
  if (!rtcSection || k == kNotMine) return 0;
  if (k <= 7) return rtcSection->GetParamI(kFirstKnob + k);
  int id = 0;
  // k 13 becomes switch 5, the first master.
  ISection* target = GetSwitchTargetSection(&id, k - 8);
  return target ? target->GetParamI(id) : 0;
}

// Hands back the target's own result; 0 also stands for an unknown id or a missing target.
int CAutomationSectionImpl::PutParamI(int pid, int value) {
  int k = KnobOrSwitch(pid);
  if (k == kNotMine) return 0;
  if (k <= 7) return rtcSection ? rtcSection->PutParamI(kFirstKnob + k, value) : 0;
  int id = 0;
  ISection* target = GetSwitchTargetSection(&id, k - 8);
  return target ? target->PutParamI(id, value) : 0;
}

std::string CAutomationSectionImpl::GetParamS(int pid) const {
  int k = KnobOrSwitch(pid);
  // Ids outside the sixteen go to the base class, unlike in the integer calls, which answer 0.
  if (k == kNotMine) return CSectionImplBaseT::GetParamS(pid);
  if (!rtcSection) return "error";
  if (k <= 7) return rtcSection->GetParamS(kFirstKnob + k);
  int id = 0;
  ISection* target = GetSwitchTargetSection(&id, k - 8);
  return target ? target->GetParamS(id) : "error";
}

}  // namespace Q52230

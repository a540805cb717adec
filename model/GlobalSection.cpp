/*
 * Builds descriptors for the global parameters and passes on the few settings that the host and
 * linked sections act on. Init has to run first, since the other methods work from the pointers it
 * stores. PrepareParamDesc adds read-only and hidden flags to ordinary ids, but answers the 0x73xx
 * ids with a descriptor borrowed from the section of the current mode. OnParamChanged forwards one
 * changed setting at a time, while OnReinitialized sends clock source, bank map and channel
 * together.
 */
#include "model/GlobalSection.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "model/InitChunks.h"
#include "model/Tables.h"
#include "model/XEUtils.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

// Ids from 0x80000000 up don't fit a positive int and turn negative here: 0x80000403 becomes
// -2147482621. That is the form in which they are compared with the int pids.
constexpr int Gid(uint32_t id) { return static_cast<int>(id); }

constexpr int kClockSource = Gid(0x80000403);
constexpr int kBankMap = Gid(0x80000200);
constexpr int kLocalTempoLock = Gid(0x80000402);
constexpr int kPattern = 0x7300;
constexpr int kArpChoice = 0x16;  // of the arpeggio-pattern section: 0 arpeggiator A, 1 B

// Global parameters the editor must not change.
constexpr uint32_t kReadOnly[] = {0x80000104, 0x80000105, 0x80000106, 0x80000107, 0x80000108, 0x80000109,
                                  0x80000204, 0x80000400, 0x80000405, 0x80000406, 0x8000040A, 0x8000040B,
                                  0x80000412};
constexpr uint32_t kFirstHidden = 0x81000180, kLastHidden = 0x81000183;

// Column 0 the global id; 1, 2 Program play and edit (program play section); 3, 4 arpeggiator A
// and B in Combination play and 5, 6 in Combination edit (combination play section); 7, 8 A and B
// in Multi (multi section). Rows 7 and 8 are unused.
constexpr int APIDS[14][9] = {
    {0x7300, 0x0700, 0x0700, 0x0900, 0x0A00, 0x0900, 0x0A00, 0x0800, 0x0900},
    {0x7301, 0x0701, 0x0701, 0x0901, 0x0A01, 0x0901, 0x0A01, 0x0801, 0x0901},
    {0x7302, 0x0702, 0x0702, 0x0902, 0x0A02, 0x0902, 0x0A02, 0x0802, 0x0902},
    {0x7306, 0x0706, 0x0706, 0x0906, 0x0A06, 0x0906, 0x0A06, 0x0806, 0x0906},
    {0x7307, 0x0707, 0x0707, 0x0907, 0x0A07, 0x0907, 0x0A07, 0x0807, 0x0907},
    {0x7308, 0x0708, 0x0708, 0x0908, 0x0A08, 0x0908, 0x0A08, 0x0808, 0x0908},
    {0x7309, 0x0709, 0x0709, 0x0909, 0x0A09, 0x0909, 0x0A09, 0x0809, 0x0909},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0x730F, 0x0602, 0x0602, 0x0804, 0x0804, 0x0804, 0x0804, 0x0704, 0x0704},
    {0x7310, 0x0603, 0x0603, 0x0805, 0x0805, 0x0805, 0x0805, 0x0705, 0x0705},
    {0x7311, 0x0604, 0x0604, 0x0806, 0x0806, 0x0806, 0x0806, 0x0706, 0x0706},
    {0x7313, 0x0600, 0x0600, 0x0800, 0x0800, 0x0800, 0x0800, 0x0700, 0x0700},
    {0x7314, 0x0601, 0x0601, 0x0801, 0x0801, 0x0801, 0x0801, 0x0701, 0x0701},
};

// Shifting as unsigned keeps the sign bit from spreading: 0x7314 gives 0x73 and matches,
// 0x80000104 gives 0x800001 and doesn't.
bool IsArpId(int pid) { return (static_cast<uint32_t>(pid) >> 8) == 0x73; }

}  // namespace

// Only a missing image is refused at this point. Section pointers are stored even when null, so
// the methods below test them before use.
bool CGlobalSectionImpl::Init(IHostProxy* h, IRTCSectionLink* rtc, ISection* arpPat, ISection* progPlay,
                              ISection* progEdit, ISection* combiPlay, ISection* combiEdit, ISection* multi,
                              CHUNK_REMOTESYNTH* img) {
  if (!img) return false;
  rtcSection = rtc;
  arpPatSection = arpPat;
  progPlaySection = progPlay;
  progEditSection = progEdit;
  combiPlaySection = combiPlay;
  combiEditSection = combiEdit;
  multiSection = multi;
  image = img;
  patternConverter.Init(img->arppattern, NUM_ARPPATTERNS);
  patternConverter.GuardWith(h ? h->GetImageLock() : nullptr);
  return Base::Init(h, TABLEDESC_GLOBAL, eModeGlobal, 0, img->global.b, SIZE_GLOBAL, INITCHUNK_GLOBAL.b);
}

bool CGlobalSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!Base::PrepareParamDesc(index, out)) return false;
  if (IsArpId(out->pid)) return PrepareArpParamDesc(out);
  const uint32_t pid = static_cast<uint32_t>(out->pid);
  // The local tempo lock isn't in the table because it is read-only only while the host reports
  // stand-alone operation.
  if (std::find(std::begin(kReadOnly), std::end(kReadOnly), pid) != std::end(kReadOnly) ||
      (out->pid == kLocalTempoLock && host && host->GetStandAlone()))
    out->flags |= PFLAG_READONLY;
  if (pid >= kFirstHidden && pid <= kLastHidden) out->flags |= PFLAG_HIDDEN;
  return true;
}

// Finds the row of the global id, picks the column from the current mode and lets that mode's
// section fill the descriptor. For 0x7306 in Multi with arpeggiator B chosen, column 8 gives id
// 0x0906 of the multi section. Gaps such as 0x7303 have no row and fail; the -1 rows can't match,
// since PrepareParamDesc sends only 0x73xx ids here.
bool CGlobalSectionImpl::PrepareArpParamDesc(PARAMDESC* out) const {
  const int globalId = out->pid;
  const auto* row = std::find_if(std::begin(APIDS), std::end(APIDS), [&](const int(&r)[9]) { return r[0] == globalId; });
  if (row == std::end(APIDS) || !host) return false;
  // Without an arpeggio-pattern section the choice falls back to arpeggiator A.
  const bool second = arpPatSection && arpPatSection->GetParamI(kArpChoice) != 0;
  int column = 0;
  const ISection* section = nullptr;
  switch (host->GetRemoteVirtualMode()) {
    case eModeProgPlay: column = 1, section = progPlaySection; break;
    case eModeProgEdit: column = 2, section = progPlaySection; break;
    case eModeCombiPlay: column = second ? 4 : 3, section = combiPlaySection; break;
    case eModeCombiEdit: column = second ? 6 : 5, section = combiPlaySection; break;
    case eModeMulti: column = second ? 8 : 7, section = multiSection; break;
    default: return false;
  }
  if (!section || !section->GetParamDesc((*row)[column], out)) return false;
  // The section was asked about its own id, so the global id is put back for the caller.
  out->pid = globalId;
  // For the pattern number, type, converter and both limits are replaced together, so that the
  // range agrees with the converter that names the entries.
  if (globalId == kPattern) {
    out->ptype = PTYPE_LIST;
    out->converter = &patternConverter;
    std::tie(out->minValue, out->maxValue) = patternConverter.Range();
  }
  return true;
}

void CGlobalSectionImpl::OnParamChanged(int pid, eChgSource) {
  FireOnSectionParamChanged(pid);
  if (pid == kClockSource) {
    if (host) host->SetExtCtlState(ClockSource());
    // The tempo control of the current sound is locked while the clock comes from outside.
    if (int tempo = TempoParamId(); tempo >= 0) FireOnSectionParamPropsChanged(tempo);
  } else if (pid == kBankMap) {
    if (host) host->SetBankMap(BankMapSetting());
  } else if (pid == kPattern) {
    // The cast yields null both for a missing section and for one without the link interface, so
    // one test covers both.
    if (auto* link = dynamic_cast<IArpPatSectionLink*>(arpPatSection)) link->APATUpdateSel();
  }
}

void CGlobalSectionImpl::OnReinitialized(SModeChangeInfo* info) {
  FireOnSectionReinitialized();
  if (rtcSection) rtcSection->OnReinitialized(info);
  // The notifications above go out even without a host or image; the settings below need both.
  if (!host || !image) return;
  host->SetExtCtlState(ClockSource());
  host->SetBankMap(BankMapSetting());
  // The instrument reads the channel from the low four bits; a damaged byte must not reach the
  // channel nibble of the link's messages.
  const int channel = image->global.b[OFS_GLOBAL_MIDICH] & 0x0F;
  if (IRemoteMIDI* link = host->GetRemoteMidi()) link->SetGlobalChannel(channel);
  host->SetGlobalChannel(channel);
}

MIDIClock CGlobalSectionImpl::ClockSource() const { return static_cast<MIDIClock>(GetParamI(kClockSource)); }

BankMap CGlobalSectionImpl::BankMapSetting() const { return static_cast<BankMap>(GetParamI(kBankMap)); }

// OnParamChanged takes a negative result to mean that there is no tempo parameter to refresh.
int CGlobalSectionImpl::TempoParamId() const {
  return XEUtils::GetTempoParamId(dynamic_cast<IRemoteSynth*>(host));
}

}  // namespace Q52230

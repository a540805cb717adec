// The instrument's option sample banks: their bank lists and sample names, asked for at connection,
// by the synchronise command and when the instrument reports that its option banks changed, and the
// refresh of every parameter that shows a sample name. A reply lands only when it holds exactly the
// entries it announces; anything shorter or longer changes nothing.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/LumMessageBox.h"
#include "framework/Trace.h"
#include "model/ToneAdjustSection.h"
#include "model/ToneAdjustUtil.h"
#include "platform/XThread.h"
#include "remote/ProgressWithUI.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

// The exchange is driven by HandleReceivePCMSampleNames, which sends requests through the link,
// while the OnRcv handlers take the replies. Both sides share one SMSDSBankDumpInfo: its kind says
// which stage is running and its size what was announced. First comes the question whether option
// banks exist, then the two bank lists, then the names of each bank that lacks some. The replies
// fill the lists in exBanks under imageLock. Once the exchange succeeds,
// SyncParamOnReceiveSampleNames makes the parameters that show sample names refresh.
constexpr int kBankExistPresent = 3;
constexpr uint32_t kBankListSize = 276;         // six entries
constexpr uint32_t kBankListSizePerEntry = 46;  // the announced size per entry, not its length
// These are the true entry lengths in a reply, and they differ from the announced ones. A bank
// list is announced as 276 bytes, 276 / 46 = 6 entries, but must arrive as 6 * 40 = 240.
constexpr unsigned kBankEntry = 40, kNameEntry = 28, kNameRequestPerSample = 33;

// The high byte comes first: 0x01 0x2C is 300.
unsigned BigEndian16(const uint8_t* at) { return unsigned(at[0]) << 8 | at[1]; }

// A name with at least one visible character before its first NUL, else "----".
std::string SampleName(const uint8_t* field) {
  bool visible = false;
  for (unsigned i = 0; i < 24 && field[i]; ++i) visible = visible || (field[i] >= 0x21 && field[i] <= 0x7F);
  if (!visible) return "----";
  char text[25];
  // The field may fill all 24 bytes without a NUL, so its length is bounded before the string is
  // built. The result is padded with spaces: "Kick" is followed by 20 of them.
  std::snprintf(text, sizeof text, "%-24.24s", std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), 24)).c_str());
  return text;
}

template <typename S>
void FireProps(S* section, int pid) {
  // Accepts null because callers pass the result of a dynamic_cast.
  if (section) section->FireOnSectionParamPropsChanged(pid);
}

}  // namespace

int CRemoteSynthImpl::OnRcvPCMBankExistInfo(IRemoteMIDI*, int state, SMSDSBankDumpInfo* info) {
  TRACE("Option Bank is \"%s\"\n", state == kBankExistPresent ? "Exist" : "None");
  // Without option banks info is left untouched, so its kind does not become kBankList and no bank
  // list is requested.
  if (state != kBankExistPresent || !info) return 1;
  info->kind = SMSDSBankDumpInfo::kBankList;
  info->size = kBankListSize;
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvPCMBankInfoBankListDump(IRemoteMIDI*, bool multisamples, SMSDSBankDumpInfo* info,
                                                   const void* data, unsigned int size) {
  const char* kind = multisamples ? "MS" : "DS";
  TRACE("OnRcvPCMBankInfoBankListDump() Option Bank List(%s)\n", kind);
  CExBankList* list = multisamples ? exBanks.GetMSBankList() : exBanks.GetDSBankList();
  if (!list || !info) {
    TRACE("NumSmplList---**!!! Failed !!!***---\n");
    return kRemoteFailed;
  }
  // The count comes from the announced size, not from the data, and the reply must then match it
  // exactly.
  const unsigned count = info->size / kBankListSizePerEntry;
  if (!data || size != count * kBankEntry) return RefuseSize("PCM BANK LIST", count * kBankEntry, size);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A page sees the whole list or none of it.
  CLumAutoLock imageGuard(imageLock);
  TRACE("%s Bank Info -------------------\n", kind);
  TRACE("#: Bank, Smpl, S_ID, Long Name  \n");
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = bytes + kBankEntry * i;
    // An entry holds the bank id at byte 0, a 4-byte short name at 2, a 32-byte long name at 6 and
    // the sample count at 38-39. The names may lack a NUL, hence strnlen.
    const std::string shortName(reinterpret_cast<const char*>(e + 2), strnlen(reinterpret_cast<const char*>(e + 2), 4));
    const std::string longName(reinterpret_cast<const char*>(e + 6), strnlen(reinterpret_cast<const char*>(e + 6), 32));
    const unsigned samples = BigEndian16(e + 38);
    TRACE("%d: %4d, %4d, %-4.4s, %-32.32s", int(i), int(e[0]), int(samples), shortName.c_str(), longName.c_str());
    // Ids below NUM_OF_DEFAULTBANKS belong to built-in banks, and a bank without samples has no
    // names to ask for, so neither is added.
    if (e[0] < NUM_OF_DEFAULTBANKS || samples == 0) {
      TRACE("\n");
      continue;
    }
    char shortText[5], longText[33];
    std::snprintf(shortText, sizeof shortText, "%-4.4s", shortName.c_str());
    std::snprintf(longText, sizeof longText, "%-.32s", longName.c_str());
    TRACE("%s\n", list->AddExBank(e[0], shortText, longText, int(samples)) ? "...Added" : "....Already Exist");
  }
  TRACE("------------------------%s Bank Info\n", kind);
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvPCMBankInfoSampleNameListDump(IRemoteMIDI*, bool multisamples, int bank,
                                                         SMSDSBankDumpInfo*, const void* data, unsigned int size) {
  TRACE("OnRcvPCMBankInfoSampleNameListDump(%s, Bank=%d) \n", multisamples ? "MS" : "DS", bank);
  if (bank < NUM_OF_DEFAULTBANKS) return kRemoteOK;
  CExBankList* list = multisamples ? exBanks.GetMSBankList() : exBanks.GetDSBankList();
  // The bank stays while its names land, and a page sees all of them or none.
  CLumAutoLock imageGuard(imageLock);
  // Looked up under the lock: a bank found before taking it could be gone by the time its names
  // are written.
  CExBank* exBank = list ? list->GetExBankFromExId(bank) : nullptr;
  if (!exBank) return kRemoteFailed;
  const unsigned count = unsigned(exBank->GetSampleCount());
  // The count was stored by the bank list reply, so that list must land first. A bank with 3
  // samples needs exactly 3 * 28 = 84 bytes.
  if (!data || size != count * kNameEntry) return RefuseSize("PCM SAMPLE NAMES", count * kNameEntry, size);
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = bytes + kNameEntry * i;
    exBank->AddSampleEntry(int(BigEndian16(e)), e[27] & 7, 1 - (e[26] & 1), SampleName(e + 2).c_str());
  }
  return kRemoteOK;
}

// The link's notification thread: the question and the exchange run on the main thread.
int CRemoteSynthImpl::OnRcvNotifyExPCMBankChanged() {
  if (dispatcher) dispatcher->NotifyEvent(this, RSEVENT_PCMBANKCHANGED, 0, true);
  return kRemoteOK;
}

// Asked on the main thread once the instrument reported a change of its option banks.
bool CRemoteSynthImpl::AskSyncSampleNames() {
  const std::string caption = GetModalCaption(kPMID, standalone);
  const std::string question = std::string("Halvo Bank was changed.\nSync Halvo Bank infomations to ") + caption + "?";
  constexpr long kOKCancel = 1, kIconSync = 3, kAnswerOK = 1;
  if (transfersStopped ||
      LumMessageBoxForWindow(question.c_str(), caption.c_str(), parentWindow, kOKCancel, kIconSync) != kAnswerOK)
    return true;
  return HandleReceivePCMSampleNames();
}

bool CRemoteSynthImpl::HandleReceivePCMSampleNames() {
  // The lists are emptied before the link is tested, so without a link they stay empty although
  // the call returns true.
  exBanks.ResetBankList();
  if (!link) return true;
  SMSDSBankDumpInfo* info = link->GetMSDSBankDumpInfo();
  const bool opened = OpenProgressWindow();
  int32_t result = kRemoteOK;
  // The way out for every path below. It clears the shared info so that a later exchange does not
  // start from a stale kind or size, and closes the progress window only if this call opened it.
  const auto end = [&](bool ok) {
    if (ok) SyncParamOnReceiveSampleNames(true);
    else TRACE("RemoteSynth: Receive PCM Sample List failed 0x%08X\n", unsigned(result));
    if (info) *info = SMSDSBankDumpInfo{};
    if (opened) link->UIDeactivate();
    return ok;
  };
  link->UIWait(200);
  link->UIConfigure("PCM Option Info..", 1000, 1000, 0);
  link->UIProgress(50, 50, "PCM Option Info");
  if ((result = link->SendLocalBankExistReq()) < 0 || !info) return end(info != nullptr && result >= 0);
  link->UIWait(100);
  link->UIConfigure("PCM Bank List..", 1000, 1000, 0);
  link->UIProgress(50, 50, "Bank List");
  // The kind is kBankList only if the exist reply came in during the request or the wait above.
  // The size is copied first, so both requests announce the same one.
  if (info->kind == SMSDSBankDumpInfo::kBankList) {
    const int size = int(info->size);
    if ((result = link->SendLocalBankInfoReq(true, size)) < 0) return end(false);
    Pause(100);
    if ((result = link->SendLocalBankInfoReq(false, size)) < 0) return end(false);
    Pause(100);
  }
  info->kind = SMSDSBankDumpInfo::kSampleNames;
  link->UIWait(100);
  if (info->kind != SMSDSBankDumpInfo::kSampleNames) return end(true);
  for (bool multisamples : {true, false}) {
    CExBankList* list = multisamples ? exBanks.GetMSBankList() : exBanks.GetDSBankList();
    for (int i = 0; i < list->GetNumOfBanks(); ++i) {
      CExBank* bank = list->GetExBankFromBankIndex(i);
      // A bank whose names are all present is skipped, so only incomplete banks cost an exchange.
      if (int(bank->GetNumOfEntries()) == bank->GetSampleCount()) continue;
      // The request announces 33 bytes per sample, though the reply carries 28: for 100 samples it
      // asks for 3300 and the handler expects 2800.
      const int size = bank->GetSampleCount() * int(kNameRequestPerSample);
      if (size <= 0) continue;
      const std::string title = std::string("Synchronize ") + bank->GetLongName() +
                                (multisamples ? " Multisample " : " Drumsample ") + " Names..";
      link->UIConfigure(title.c_str(), 990, 990, 0);
      link->UIProgress(50, 50, "Sample Name List");
      info->size = uint32_t(size);
      TRACE("id = %d \n", int(bank->GetExId()));
      if ((result = link->SendLocalSampleInfoReq(multisamples, int(bank->GetExId()), size)) < 0) {
        TRACE("SendLocalSampleInfoReq() error 0x%08X\n", unsigned(result));
        return end(false);
      }
      Pause(200);
      link->UIWait(100);
    }
    link->UIWait(100);
  }
  return end(true);
}

// Notifies only; no value is changed. With withBanks false the parameters that show bank names are
// left out, and just the sample parameters fire.
void CRemoteSynthImpl::SyncParamOnReceiveSampleNames(bool withBanks) {
  ISection* oscFound = nullptr;
  if (progEdit.FindSectionByPID(769, &oscFound)) {
    auto* osc = dynamic_cast<CProgEditOSCSectionImpl*>(oscFound);
    for (int k = 0; k < 8; ++k) {
      if (withBanks) FireProps(osc, 769 + 6 * k);
      FireProps(osc, 770 + 6 * k);
    }
    for (int k = 0; k < 7; ++k) {
      if (withBanks) FireProps(osc, 4865 + 6 * k);
      FireProps(osc, 4866 + 6 * k);
    }
    // The eighth entry of the second group, following the same step: 4865 + 6 * 7 = 4907, with its
    // sample at 4908.
    if (withBanks) FireProps(osc, 4907);
    FireProps(osc, 4908);
  }
  for (int key = 0; key < 128; ++key) {
    for (int j = 0; j < 7; ++j) {
      // Each key has its own block of 256 ids. For key 60 the bank ids run 15374, 15394 and so on,
      // and the eighth, 14 + 20 * 7 = 154, is fired after the loop.
      if (withBanks) drumKits.FireOnSectionParamPropsChanged(256 * key + 14 + 20 * j);
      drumKits.FireOnSectionParamPropsChanged(256 * key + 15 + 20 * j);
    }
    if (withBanks) drumKits.FireOnSectionParamPropsChanged(256 * key + 154);
    drumKits.FireOnSectionParamPropsChanged(256 * key + 155);
  }
  ISection* found = nullptr;
  if (progPlay.FindSectionByPID(256, &found)) SyncParamOnReceiveSampleNamesSubForToneAdjust(256, found);
  // Every combi timbre and multi track has its own tone-adjust section, with bases 256 ids apart:
  // timbre 2 of the combi is at 7168 + 512 = 7680.
  for (int t = 0; t < 16; ++t) {
    if (combiPlay.FindSectionByPID(7168 + 256 * t, &found)) SyncParamOnReceiveSampleNamesSubForToneAdjust(7168 + 256 * t, found);
    if (multi.FindSectionByPID(11008 + 256 * t, &found)) SyncParamOnReceiveSampleNamesSubForToneAdjust(11008 + 256 * t, found);
  }
}

void CRemoteSynthImpl::SyncParamOnReceiveSampleNamesSubForToneAdjust(int base, ISection* section) {
  auto* toneAdjust = dynamic_cast<CToneAdjustSectionImpl*>(section);
  for (int i = 0; i < 8; ++i) {
    // The parameter to refresh sits two ids after the assign for the first eight entries, but one
    // id after it for the next eight.
    FireProps(toneAdjust, base + CToneAdjustUtil::GetAssignSId(i) + 2);
    FireProps(toneAdjust, base + CToneAdjustUtil::GetAssignSId(i + 8) + 1);
  }
}

}  // namespace Q52230

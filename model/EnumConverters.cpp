/*
 * Builds list items on demand from the image's records, the built-in tables, the expansion banks
 * and the installed preset-name source. The base class tests an index against count() before it
 * calls getat, so getat does no full bounds check of its own and a direct caller must stay below
 * count(). Most items join a prefix to a name, and makemultisz packs the result.
 */
#include "model/EnumConverters.h"

#include "model/ExBank.h"
#include "model/InitChunks.h"
#include "model/StringUtils.h"

namespace Q52230 {

const char* const DEFAULTBANKNAMES[6] = {"Mono", "Stereo", "XL Mono", "XL Stereo", "Opt.Mono", "Opt.Stereo"};

std::atomic<unsigned> CStringConverterEnumCombiMIDICh::m_gch{0};

namespace {

// A record's name in the image, read under the lock its writers hold (the MIDI thread lands dumps).
std::string ImageRecordName(const uint8_t* record, CLumCriticalSection* lock) {
  CLumOptionalAutoLock hold(lock);
  return extractchunkname(record);
}

}  // namespace

CStringConverterEnumDKit::CStringConverterEnumDKit()
    : builtinKits(VINITCHUNK_DRUMKIT_Q52230), builtinCount(NUM_PRESET_DRUMKITS) {}

void CStringConverterEnumDKit::Init(const CHUNK_DRUMKIT* kits, unsigned int count) {
  imageKits = kits;
  // A null array forces the count to 0, so count() covers the built-in kits alone and getat never
  // indexes the null pointer.
  imageCount = kits ? count : 0;
}

std::string CStringConverterEnumDKit::getprefix(unsigned i) const {
  // With 40 image kits, item 31 is marked INT, item 32 USER and item 40 GM.
  if (i >= imageCount) return formatstring("%03u:(GM)", i);
  return i < 32 ? formatstring("%03u:(INT)", i) : formatstring("%03u:(USER)", i);
}

std::string CStringConverterEnumDKit::getat(unsigned i) const {
  const std::string name =
      i < imageCount ? ImageRecordName(imageKits[i].b, imageLock) : extractchunkname(builtinKits[i - imageCount].b);
  return makemultisz((getprefix(i) + name).c_str(), nullptr);
}

CStringConverterEnumArppat::CStringConverterEnumArppat()
    : builtinPatterns(VINITCHUNK_ARPPATTERN_ROM), builtinCount(NUM_PRESET_ARPPATTERNS) {}

void CStringConverterEnumArppat::Init(const CHUNK_ARPPATTERN* patterns, unsigned int count) {
  imagePatterns = patterns;
  imageCount = patterns ? count : 0;
}

std::string CStringConverterEnumArppat::getprefix(unsigned i) const {
  if (i < builtinCount) return formatstring("P%u:", i);
  unsigned user = i - builtinCount;
  // 905 counts from the start of the list: with five built-in patterns, item 904 reads U0899(INT)
  // and item 905 reads U0900(USER).
  return i < 905 ? formatstring("U%04u(INT):", user) : formatstring("U%04u(USER):", user);
}

std::string CStringConverterEnumArppat::getat(unsigned i) const {
  const std::string name = i < builtinCount ? extractchunkname(builtinPatterns[i].b)
                                            : ImageRecordName(imagePatterns[i - builtinCount].b, imageLock);
  return makemultisz((getprefix(i) + name).c_str(), nullptr);
}

unsigned CStringConverterEnumBankList::count() const {
  return NUM_OF_DEFAULTBANKS + (bankList ? static_cast<unsigned>(bankList->GetNumOfBanks()) : 0);
}

std::string CStringConverterEnumBankList::getat(unsigned i) const {
  // The first two expansion banks, items 4 and 5, take fixed names too; item 6 asks the list for
  // bank position 2.
  if (i < 6) return makemultisz(DEFAULTBANKNAMES[i], nullptr);
  // Beyond the six names: the bank's own short name.
  std::string name = std::string("Opt.") + bankList->GetBankShortNameFromIndex(static_cast<int>(i) - NUM_OF_DEFAULTBANKS);
  // Short names come padded to four characters, so "AB" followed by two spaces ends as "Opt.AB".
  name.erase(name.find_last_not_of(' ') + 1);
  return makemultisz(name.c_str(), nullptr);
}

int CStringConverterEnumCombiMIDICh::SetGlobalChannel(int channel) {
  // The mask keeps the channel in 0 to 15: 16 wraps to 0 and -1 to 15.
  m_gch = static_cast<unsigned>(channel & 15);
  return static_cast<int>(m_gch);
}

std::string CStringConverterEnumCombiMIDICh::getat(unsigned i) const {
  if (i == 16) return makemultisz(shortText.empty() ? "Global Channel" : shortText.c_str(), "Global Channel");
  std::string text = formatstring(i == m_gch ? "%uG" : "%u", i + 1);
  return makemultisz(text.c_str(), nullptr);
}

namespace {
std::atomic<HiLevelPresetNameFn> hiLevelNames{nullptr};
constexpr int kSetsPerHalf = 64;
}  // namespace

void SetHiLevelPresetNameSource(HiLevelPresetNameFn source) { hiLevelNames = source; }

std::string HiLevelPresetName(int index) {
  // One load serves both the test and the call, so a source swapped in between can't be called
  // untested.
  HiLevelPresetNameFn source = hiLevelNames;
  return source && index >= -1 && index < 2 * kSetsPerHalf ? source(index) : std::string();
}

std::string CStringConverterEnumHiLevelParam::getat(unsigned i) const {
  // In the single half, item 70 is labelled (S)70: but takes the name of set 6; in the double half
  // it takes that of set 70.
  const int set = (single ? 0 : kSetsPerHalf) + static_cast<int>(i % kSetsPerHalf);
  return makemultisz((getprefix(i) + HiLevelPresetName(set)).c_str(), nullptr);
}

std::string CStringConverterEnumHiLevelParam2::getprefix(unsigned i) const {
  return i == 0 ? std::string() : formatstring("%s%02u:", single ? "(S)" : "(D)", i - 1);
}

std::string CStringConverterEnumHiLevelParam2::getat(unsigned i) const {
  // In the double half, item 1 is set 64 and item 64 is set 127.
  const int set = i == 0 ? -1 : (single ? 0 : kSetsPerHalf) + static_cast<int>(i - 1);
  return makemultisz((getprefix(i) + HiLevelPresetName(set)).c_str(), nullptr);
}

}  // namespace Q52230

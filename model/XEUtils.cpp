/*
 * Answers questions about bank numbers, sound names and categories from the synth model passed in
 * with each call; the only state of its own that changes is mProductName. Stored sounds are
 * reached by mode, then bank, then sound, with the index checked at each level. The current sound
 * is read elsewhere: its name from the raw chunk, its category from the play section. Failed
 * lookups come back as dashes, an empty string, -1, 0 or false, so callers need no model checks of
 * their own.
 */
#include "model/XEUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/HighLevelParamSection.h"
#include "model/RemoteSynthChunk.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/StringUtils.h"
#include "remote/IRemoteSynth.h"

using namespace Q52230;

std::string XEUtils::mProductName;

namespace {

// Indexed by bank number, so kLastBank must stay the index of the last entry. IsGMBank also
// compares these spellings with the names the synth's banks report.
const char* const kProgramBankString[] = {"A",    "B",    "C",    "D",    "E",    "F",    "GM",   "g(1)", "g(2)",
                                          "g(3)", "g(4)", "g(5)", "g(6)", "g(7)", "g(8)", "g(9)", "g(d)"};
const char* const kCombiBankString[] = {"A", "B", "C", "D"};
constexpr int kLastBank = 16;
constexpr int kNone = 255;
// The parentheses matter: with braces std::string would take 24 and '-' as a list of two
// characters.
const std::string kNoName(24, '-');
const std::string kNoCategory = "-----";

constexpr int kProgCategoryOffset = 846;
constexpr int kCombiCategoryOffset = 824;
constexpr int kCategoryCount = 18;

// Cuts trailing spaces only. A text of nothing but spaces has no last non-space and comes back
// unchanged, not empty.
std::string TrimString(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? s : s.substr(0, end + 1);
}

std::string StripStar(std::string s) { return !s.empty() && s[0] == '*' ? s.substr(1) : s; }

IBank* FindBank(IRemoteSynth* synth, int mode, int bank) {
  IBankList* list = synth ? synth->GetAllSounds(mode) : nullptr;
  if (!list || bank < 0 || static_cast<unsigned>(bank) >= list->GetCount()) return nullptr;
  return list->GetAt(static_cast<unsigned>(bank));
}

ISound* FindSound(IRemoteSynth* synth, int mode, int bank, int prog) {
  IBank* b = FindBank(synth, mode, bank);
  if (!b || prog < 0 || static_cast<unsigned>(prog) >= b->GetCount()) return nullptr;
  return b->GetAt(static_cast<unsigned>(prog));
}

// The category byte of a stored sound: -1 when missing, 255 for modes without categories.
int CategoryByte(IRemoteSynth* synth, int mode, int bank, int prog) {
  // The index checks come before the mode check, so a missing bank gives -1 even in a mode without
  // categories. The edit modes count as modes without categories here.
  if (!synth || bank == kNone || prog == kNone || bank < 0 || bank > kLastBank) return -1;
  int offset = mode == eModeProgPlay ? kProgCategoryOffset : mode == eModeCombiPlay ? kCombiCategoryOffset : -1;
  if (offset < 0) return 255;
  ISound* sound = FindSound(synth, mode, bank, prog);
  unsigned char byte = 0;
  if (!sound || sound->RawGet(&byte, offset, 1) != 1) return -1;
  return byte;
}

// The play section holding the current sound's category (program or combination); null otherwise.
ISection* CategorySection(IRemoteSynth* synth, int mode, int* base) {
  // The category sits at this base and the sub-category at base + 1, which the four current-sound
  // functions below rely on.
  if (mode == eModeProgPlay) *base = 0;
  else if (mode == eModeCombiPlay) *base = 256;
  else return nullptr;
  return synth->GetFakeEditBuffer(mode);
}

// On false, `out` is left as it was, so the caller's placeholder survives.
bool GlobalTextName(std::string& out, IRemoteSynth* synth, int pid, bool trim) {
  ISection* global = synth ? synth->GetGlobal() : nullptr;
  if (!global) return false;
  out = shorttext(global->GetParamS(pid));
  if (trim) out = TrimString(out);
  return true;
}

}  // namespace

int XEUtils::Index2eBankID(int i) { return i >= 0 && i <= kLastBank ? i : -1; }

// The narrowing turns a bank or number of -1 into 255, the value SoundIndex2BankProg takes as
// none.
SSoundIndex XEUtils::BankProg2SoundIndex(eBankID bank, int prog, eMode, bool) {
  return SSoundIndex{static_cast<uint8_t>(bank), static_cast<uint8_t>(prog)};
}

// Both outputs are written even when the result is false; they may then hold 255, so test the
// result first.
bool XEUtils::SoundIndex2BankProg(const SSoundIndex& s, eBankID* bank, int* prog, eMode) {
  *bank = static_cast<eBankID>(s.bank);
  *prog = s.number;
  return s.bank != kNone && s.number != kNone;
}

// Splits a running number into banks of 128: 300 gives bank 2, number 44. Program modes accept up
// to 2175, the end of bank 16, and multi mode has one bank only. On false the outputs are not
// written.
bool XEUtils::Int2BankProg(int n, eBankID* bank, int* prog, eMode mode) {
  int b = n / 128;
  if ((mode == eModeProgPlay || mode == eModeProgEdit) && b > kLastBank) return false;
  if (mode == eModeMulti && b > 0) return false;
  *bank = static_cast<eBankID>(b);
  *prog = n % 128;
  return true;
}

int XEUtils::GetBankCount(IRemoteSynth* synth, eMode mode) {
  IBankList* list = synth ? synth->GetAllSounds(mode) : nullptr;
  return list ? static_cast<int>(list->GetCount()) : 0;
}

std::string XEUtils::GetProgramBankString(eBankID b) {
  return b >= 0 && b <= kLastBank ? kProgramBankString[b] : "";
}

std::string XEUtils::GetCombiBankString(eBankID b) { return b >= 0 && b <= 3 ? kCombiBankString[b] : ""; }

std::string XEUtils::GetBankName(IRemoteSynth* synth, eMode mode, eBankID bank) {
  IBank* b = FindBank(synth, mode, bank);
  return b ? b->GetName() : "-";
}

// Decides by the bank's name in the synth's list, not by its number. A missing bank is named "-",
// which matches no table entry, so it is not GM.
bool XEUtils::IsGMBank(IRemoteSynth* synth, eMode mode, eBankID bank) {
  if (mode != eModeProgPlay) return false;
  std::string name = GetBankName(synth, mode, bank);
  for (int b = eBankGM; b <= kLastBank; ++b)
    if (name == kProgramBankString[b]) return true;
  return false;
}

// GM banks count from 1 on screen: number 0 shows as "001" there and as "000" in other banks.
std::string XEUtils::GetProgNumberAsString(IRemoteSynth* synth, eMode mode, eBankID bank, int prog) {
  if (prog == kNone) return "---";
  char text[16];
  std::snprintf(text, sizeof text, "%03d", prog + (IsGMBank(synth, mode, bank) ? 1 : 0));
  return text;
}

std::string XEUtils::GetBankProgNumberAsString(IRemoteSynth* synth, eMode mode, eBankID bank, int prog) {
  return GetBankName(synth, mode, bank) + GetProgNumberAsString(synth, mode, bank, prog);
}

// Inverse of GetProgNumberAsString: "001" in a GM bank gives 0. Text after the digits is ignored,
// so "12abc" reads as 12. The upper limit keeps the cast to int in range; the bank's size is not
// checked here.
int XEUtils::GetProgramNumberByString(IRemoteSynth* synth, eMode mode, eBankID bank, const std::string& text) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || n < 0 || n > 100000) return -1;
  return static_cast<int>(n) - (IsGMBank(synth, mode, bank) ? 1 : 0);
}

// A missing bank gives dashes even when a number is asked for. A missing sound in a known bank
// gives dashes without the number, but with it only the prefix, such as "A005: " and no name.
std::string XEUtils::GetProgramName(IRemoteSynth* synth, eMode mode, eBankID bank, int prog, bool withNumber,
                                    bool stripStar) {
  if (!FindBank(synth, mode, bank)) return kNoName;
  ISound* sound = FindSound(synth, mode, bank, prog);
  std::string name = sound ? sound->GetName() : std::string();
  // Only banks 7 to 15, g(1) to g(9) in the table, lose a leading star.
  if (stripStar && (mode == eModeProgPlay || mode == eModeProgEdit) && bank >= 7 && bank <= 15)
    name = StripStar(name);
  if (withNumber) return GetBankName(synth, mode, bank) + GetProgNumberAsString(synth, mode, bank, prog) + ": " + name;
  return sound ? name : kNoName;
}

std::string XEUtils::GetCurrentProgramName(IRemoteSynth* synth, eMode mode, bool stripStar) {
  CHUNK_REMOTESYNTH* chunk = synth ? synth->GetRawChunkPtr() : nullptr;
  uint32_t offset = mode == eModeProgPlay   ? OFS_PROGEDIT
                    : mode == eModeCombiPlay ? OFS_COMBIEDIT
                    : mode == eModeMulti     ? OFS_SEQEDIT
                                             : 0;
  // Offset 0 stands for a mode that has no name here, the edit modes among them.
  if (!chunk || offset == 0) return kNoName;
  const auto* bytes = reinterpret_cast<const unsigned char*>(chunk) + offset;
  // Starts as spaces, so each byte outside printable ASCII stays a space. Trailing spaces are
  // kept.
  std::string name(SIZE_NAME, ' ');
  for (uint32_t i = 0; i < SIZE_NAME; ++i)
    if (bytes[i] >= 0x20 && bytes[i] <= 0x7E) name[i] = static_cast<char>(bytes[i]);
  return stripStar && mode == eModeProgPlay ? StripStar(name) : name;
}

// The byte packs the category in the low five bits and the sub-category in the top three: 0x65 is
// category 5, sub-category 3. The markers -1 and 255 must skip the mask, which would turn both
// into 31.
int XEUtils::GetCategory(IRemoteSynth* synth, eMode mode, eBankID bank, int prog) {
  int byte = CategoryByte(synth, mode, bank, prog);
  return byte < 0 || byte == 255 ? byte : byte & 0x1F;
}

int XEUtils::GetSubCategory(IRemoteSynth* synth, eMode mode, eBankID bank, int prog) {
  int byte = CategoryByte(synth, mode, bank, prog);
  return byte < 0 || byte == 255 ? byte : byte >> 5;
}

int XEUtils::GetCurSoundCategory(IRemoteSynth* synth, int mode) {
  if (!synth) return 0;
  int base = 0;
  ISection* section = CategorySection(synth, mode, &base);
  return section ? section->GetParamI(base) : -1;
}

// True means only that a synth was given; in a mode without a category section nothing is written.
bool XEUtils::SetCurSoundCategory(IRemoteSynth* synth, int mode, int value) {
  if (!synth) return false;
  int base = 0;
  if (ISection* section = CategorySection(synth, mode, &base)) section->PutParamI(base, value);
  return true;
}

int XEUtils::GetCurSoundSubCategory(IRemoteSynth* synth, int mode) {
  if (!synth) return 0;
  int base = 0;
  ISection* section = CategorySection(synth, mode, &base);
  return section ? section->GetParamI(base + 1) : -1;
}

bool XEUtils::SetCurSoundSubCategory(IRemoteSynth* synth, int mode, int value) {
  if (!synth) return false;
  int base = 0;
  if (ISection* section = CategorySection(synth, mode, &base)) section->PutParamI(base + 1, value);
  return true;
}

// False means the mode has no categories. A category out of range still returns true, with the
// dashes as its name.
bool XEUtils::GetCategoryName(std::string& out, IRemoteSynth* synth, int mode, int category, bool trim) {
  out = kNoCategory;
  if (mode != eModeProgPlay && mode != eModeCombiPlay) return false;
  if (category < 0 || category >= kCategoryCount) return true;
  int base = mode == eModeProgPlay ? 0x90000000 : 0x90000100;
  if (!GlobalTextName(out, synth, base + category, trim)) out = kNoCategory;
  return true;
}

bool XEUtils::GetSubCategoryName(std::string& out, IRemoteSynth* synth, int mode, int category, int subCategory,
                                 bool trim) {
  out = kNoCategory;
  if (mode != eModeProgPlay && mode != eModeCombiPlay) return false;
  if (subCategory < 0 || subCategory > 7 || category < 0 || category >= kCategoryCount) return true;
  // Each category owns eight consecutive ids: program category 2, sub-category 3 is 0x90000020 +
  // 19 = 0x90000033. The last program id used is 0x900000AF, below the combination names.
  int base = mode == eModeProgPlay ? 0x90000020 : 0x90000120;
  if (!GlobalTextName(out, synth, base + 8 * category + subCategory, trim)) out = kNoCategory;
  return true;
}

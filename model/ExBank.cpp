/*
 * Keeps the expansion banks and their sample names, and turns the names into list items. A bank is
 * either in the active list or among the retired ones: a reset empties it and retires it, and a
 * new report of its id brings the same object back at the end of the list. Methods that hold the
 * lock call others that take it again, so it must be re-entrant, and it must outlive the list
 * because the destructors take it too.
 */
#include "model/ExBank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/LumLock.h"

namespace Q52230 {

namespace {

// Left-aligned in exactly `width` characters, padded with spaces or cut.
void PutPadded(char* dst, const char* src, size_t width) {
  // The destination needs width + 1 bytes. With a width of 4, "AB" gains two spaces, "ABCDE" is
  // cut to "ABCD" and a null source gives four spaces.
  size_t n = src ? std::min(std::strlen(src), width) : 0;
  std::memset(dst, ' ', width);
  if (n) std::memcpy(dst, src, n);
  dst[width] = '\0';
}

unsigned Digits(int n) {
  unsigned d = 1;
  for (int v = n; v >= 10; v /= 10) ++d;
  return d;
}

}  // namespace

unsigned CStringConverterEnumExBankSampleName::count() const { return bank ? bank->GetNumOfEntries() : 0; }

std::string CStringConverterEnumExBankSampleName::getat(unsigned i) const {
  const SExBankNameEntry* e = bank ? bank->GetSampleNameEntry(i) : nullptr;
  // The list may have been emptied since count() was asked, so a position no longer there gives an
  // empty item.
  if (!e) return std::string(2, '\0');
  // The highest number, not the count, sets the width: 100 samples end at 99 and get two digits,
  // 101 get three. A count of 0 gives -1, which counts as one digit and so also prints two.
  unsigned digits = Digits(bank->GetSampleCount() - 1);
  const char* prefix = digits <= 2 ? "%02u:" : digits == 3 ? "%03u:" : "%04u:";
  char text[48];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(text, sizeof text, prefix, static_cast<unsigned>(static_cast<uint16_t>(e->sampleNumber)));
#pragma GCC diagnostic pop
  std::snprintf(text + n, sizeof text - n, "%s", e->name);
  return makemultisz(text, nullptr);
}

CExBank::CExBank(long exId, const char* shortName, const char* longName, int sampleCount, CLumCriticalSection* lock)
    : lock(lock), exId(exId), sampleCount(sampleCount) {
  Init(shortName, longName);
}

CExBank::~CExBank() { ClearSampleNameList(); }

void CExBank::Init(const char* shortName, const char* longName) {
  PutPadded(this->shortName, shortName, 4);
  std::snprintf(this->longName, sizeof this->longName, "%s", longName ? longName : "");
  // The converter is made once and survives Renew, so a pointer from GetNameConverter stays good
  // across a reset.
  if (!converter) {
    converter = std::make_unique<CStringConverterEnumExBankSampleName>();
    converter->Init(this);
  }
}

void CExBank::Renew(const char* shortName, const char* longName, int sampleCount) {
  CLumOptionalAutoLock hold(lock);
  ClearSampleNameList();
  Init(shortName, longName);
  this->sampleCount = sampleCount;
}

bool CExBank::AddSampleEntry(int sampleNumber, int secondStart, bool compressed, const char* name) {
  CLumOptionalAutoLock hold(lock);
  // The number is narrowed before the search just as it is when stored; otherwise 40000, kept as
  // -25536, would never be found as a duplicate.
  if (GetSampleNameEntryFromSampleNumber(static_cast<int16_t>(sampleNumber))) return false;
  auto entry = std::make_unique<SExBankNameEntry>();
  entry->sampleNumber = static_cast<int16_t>(sampleNumber);
  PutPadded(entry->name, name, 24);
  entry->secondStart = secondStart;
  entry->compressed = compressed ? 1 : 0;
  entries.push_back(std::move(entry));
  return true;
}

unsigned CExBank::GetNumOfEntries() const {
  CLumOptionalAutoLock hold(lock);
  return static_cast<unsigned>(entries.size());
}

// The entry belongs to the bank. It stays put while further entries are added, since the vector
// holds pointers, but ClearSampleNameList frees it.
SExBankNameEntry* CExBank::GetSampleNameEntry(unsigned position) const {
  CLumOptionalAutoLock hold(lock);
  return position < entries.size() ? entries[position].get() : nullptr;
}

int CExBank::GetSampleIndexFromSampleNumber(int sampleNumber) const {
  CLumOptionalAutoLock hold(lock);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i]->sampleNumber == sampleNumber) return static_cast<int>(i);
  return -1;
}

SExBankNameEntry* CExBank::GetSampleNameEntryFromSampleNumber(int sampleNumber) const {
  CLumOptionalAutoLock hold(lock);
  int i = GetSampleIndexFromSampleNumber(sampleNumber);
  return i < 0 ? nullptr : entries[i].get();
}

void CExBank::ClearSampleNameList() {
  CLumOptionalAutoLock hold(lock);
  while (!entries.empty()) entries.pop_back();
}

CExBankList::~CExBankList() {
  CLumOptionalAutoLock hold(lock);
  while (!banks.empty()) banks.pop_back();
  while (!retired.empty()) retired.pop_back();
}

bool CExBankList::AddExBank(long exId, const char* shortName, const char* longName, int sampleCount) {
  CLumOptionalAutoLock hold(lock);
  if (GetExBankFromExId(exId)) return false;
  const auto back = std::find_if(retired.begin(), retired.end(), [&](const auto& b) { return b->GetExId() == exId; });
  if (back == retired.end()) {
    banks.push_back(std::make_unique<CExBank>(exId, shortName, longName, sampleCount, lock));
  } else {
    (*back)->Renew(shortName, longName, sampleCount);
    // Renew has to run before this move, which leaves the retired slot null; the erase then drops
    // that slot.
    banks.push_back(std::move(*back));
    retired.erase(back);
  }
  return true;
}

int CExBankList::GetNumOfBanks() const {
  CLumOptionalAutoLock hold(lock);
  return static_cast<int>(banks.size());
}

int CExBankList::GetBankIndexFromExId(int exId) const {
  CLumOptionalAutoLock hold(lock);
  for (size_t i = 0; i < banks.size(); ++i)
    if (banks[i]->GetExId() == exId) return static_cast<int>(i);
  return -1;
}

int CExBankList::GetExIdFromBankIndex(int position) const {
  CLumOptionalAutoLock hold(lock);
  // An unknown position gives 0, which a caller can't tell from a bank whose id is 0.
  if (position < 0 || position >= GetNumOfBanks()) return 0;
  return static_cast<int>(banks[position]->GetExId());
}

CExBank* CExBankList::GetExBankFromExId(long exId) const {
  CLumOptionalAutoLock hold(lock);
  for (const auto& bank : banks)
    if (bank->GetExId() == exId) return bank.get();
  return nullptr;
}

CExBank* CExBankList::GetExBankFromBankIndex(int position) const {
  CLumOptionalAutoLock hold(lock);
  if (position < 0 || position >= GetNumOfBanks()) return nullptr;
  // Going by way of the id finds the right bank because AddExBank refuses an id already in the
  // list.
  return GetExBankFromExId(GetExIdFromBankIndex(position));
}

const char* CExBankList::GetBankShortNameFromIndex(int position) const {
  CExBank* bank = GetExBankFromBankIndex(position);
  return bank ? bank->GetShortName() : "---";
}

// Mended: a reset (each synchronisation of the sample names begins with one) freed the banks while
// descriptions and converters taken from them could still be used; they now stay, empty, until the list goes.
void CExBankList::ClearList(bool) {
  CLumOptionalAutoLock hold(lock);
  while (!banks.empty()) {
    // The names go but the bank object stays, so its converter then reports a count of 0 instead
    // of pointing at freed memory.
    banks.back()->ClearSampleNameList();
    retired.push_back(std::move(banks.back()));
    banks.pop_back();
  }
}

}  // namespace Q52230

#pragma once
// The instrument's expansion sample banks as the editor learnt them while connecting: a list of
// banks, each with its list of sample names. Positions follow arrival order. The lists land on the MIDI
// thread while pages read them: every call that touches a list holds the lock they are guarded with.
// A bank object lives as long as its list: descriptions and converters handed out point into it.
#include <memory>
#include <string>
#include <vector>

#include "model/EnumConverterBase.h"

class CLumCriticalSection;

namespace Q52230 {

constexpr int NUM_OF_DEFAULTBANKS = 4;

struct SExBankNameEntry {
  int16_t sampleNumber;
  char name[25];  // 24 characters, space padded, NUL
  int secondStart;
  int compressed;
};

class CExBank;

// The sample names of one expansion bank, prefixed with their sample numbers.
class CStringConverterEnumExBankSampleName
    : public CStringConverterEnumImplBaseT<CStringConverterEnumExBankSampleName> {
 public:
  void Init(CExBank* bank) { this->bank = bank; }
  unsigned count() const;
  std::string getat(unsigned i) const;

 private:
  CExBank* bank = nullptr;
};

class CExBank {
 public:
  // `lock`: the lock its list is guarded with; null for none.
  CExBank(long exId, const char* shortName, const char* longName, int sampleCount, CLumCriticalSection* lock = nullptr);
  ~CExBank();
  CExBank(const CExBank&) = delete;
  CExBank& operator=(const CExBank&) = delete;

  void Init(const char* shortName, const char* longName);
  bool AddSampleEntry(int sampleNumber, int secondStart, bool compressed, const char* name);
  SExBankNameEntry* GetSampleNameEntry(unsigned position) const;
  int GetSampleIndexFromSampleNumber(int sampleNumber) const;
  SExBankNameEntry* GetSampleNameEntryFromSampleNumber(int sampleNumber) const;
  void ClearSampleNameList();

  long GetExId() const { return exId; }
  const char* GetShortName() const { return shortName; }
  const char* GetLongName() const { return longName; }
  unsigned GetNumOfEntries() const;
  int GetSampleCount() const { return sampleCount; }
  CStringConverterEnumExBankSampleName* GetNameConverter() const { return converter.get(); }

 private:
  friend class CExBankList;
  // Back in its list after a reset, reported anew: the same object, so what kept it sees the new contents.
  void Renew(const char* shortName, const char* longName, int sampleCount);

  CLumCriticalSection* lock;
  long exId;
  char shortName[5];
  char longName[33];
  std::vector<std::unique_ptr<SExBankNameEntry>> entries;
  std::unique_ptr<CStringConverterEnumExBankSampleName> converter;
  int sampleCount;
};

class CExBankList {
 public:
  CExBankList() = default;
  ~CExBankList();
  CExBankList(const CExBankList&) = delete;
  CExBankList& operator=(const CExBankList&) = delete;

  // The lock the list's writers hold (the model's image lock); null for none. Set before the first bank.
  void GuardWith(CLumCriticalSection* lock) { this->lock = lock; }
  bool AddExBank(long exId, const char* shortName, const char* longName, int sampleCount);
  int GetNumOfBanks() const;
  int GetBankIndexFromExId(int exId) const;
  int GetExIdFromBankIndex(int position) const;
  CExBank* GetExBankFromExId(long exId) const;
  CExBank* GetExBankFromBankIndex(int position) const;
  const char* GetBankShortNameFromIndex(int position) const;
  void ClearList(bool unused);

 private:
  CLumCriticalSection* lock = nullptr;
  std::vector<std::unique_ptr<CExBank>> banks;
  // Banks a reset took out, emptied of their names: kept until the list goes, since a description or a
  // converter taken before the reset may still point at one. A bank reported again by its id comes back.
  std::vector<std::unique_ptr<CExBank>> retired;
};

// The synth model's two expansion-bank lists: multisample banks and drum-sample banks.
class CExBankManager {
 public:
  CExBankList* GetMSBankList() { return &lists[0]; }
  CExBankList* GetDSBankList() { return &lists[1]; }
  void GuardWith(CLumCriticalSection* lock) {
    lists[0].GuardWith(lock);
    lists[1].GuardWith(lock);
  }
  void ResetBankList() {
    lists[0].ClearList(false);
    lists[1].ClearList(false);
  }

 private:
  CExBankList lists[2];
};

}  // namespace Q52230

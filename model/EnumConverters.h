#pragma once
// List converters whose items are built on demand from the image, the expansion banks or fixed
// tables: drum kits, arpeggio patterns, sample banks, timbre MIDI channels.
#include <atomic>
#include <string>

#include "framework/LumLock.h"
#include "model/EnumConverterBase.h"
#include "model/RemoteSynthChunk.h"

namespace Q52230 {

class CExBankList;

// The image's kits, then the nine built-in kits.
class CStringConverterEnumDKit : public CStringConverterEnumImplBaseT<CStringConverterEnumDKit> {
 public:
  CStringConverterEnumDKit();
  void Init(const CHUNK_DRUMKIT* kits, unsigned int count);
  // The lock the image's writers hold; null for none. A page formats a value itself, outside any hold.
  void GuardWith(CLumCriticalSection* lock) { imageLock = lock; }
  unsigned count() const { return imageCount + builtinCount; }
  std::string getat(unsigned i) const;
  std::string getprefix(unsigned i) const;

 private:
  const CHUNK_DRUMKIT* builtinKits;
  unsigned builtinCount;
  const CHUNK_DRUMKIT* imageKits = nullptr;
  unsigned imageCount = 0;
  CLumCriticalSection* imageLock = nullptr;
};

// The five built-in patterns, then the image's patterns.
class CStringConverterEnumArppat : public CStringConverterEnumImplBaseT<CStringConverterEnumArppat> {
 public:
  CStringConverterEnumArppat();
  void Init(const CHUNK_ARPPATTERN* patterns, unsigned int count);
  // As the kits' converter's.
  void GuardWith(CLumCriticalSection* lock) { imageLock = lock; }
  unsigned count() const { return builtinCount + imageCount; }
  std::string getat(unsigned i) const;
  std::string getprefix(unsigned i) const;

 private:
  const CHUNK_ARPPATTERN* builtinPatterns;
  unsigned builtinCount;
  const CHUNK_ARPPATTERN* imagePatterns = nullptr;
  unsigned imageCount = 0;
  CLumCriticalSection* imageLock = nullptr;
};

// The four built-in sample banks, then one item per expansion bank.
class CStringConverterEnumBankList : public CStringConverterEnumImplBaseT<CStringConverterEnumBankList> {
 public:
  void Init(CExBankList* list) { bankList = list; }
  unsigned count() const;
  std::string getat(unsigned i) const;

 private:
  CExBankList* bankList = nullptr;
};

extern const char* const DEFAULTBANKNAMES[6];

// MIDI channels 1 to 16 of a timbre, the global one marked with G, then "Global Channel".
class CStringConverterEnumCombiMIDICh : public CStringConverterEnumImplBaseT<CStringConverterEnumCombiMIDICh> {
 public:
  void Init(const char* shortText) { this->shortText = shortText ? shortText : ""; }
  unsigned count() const { return 17; }
  std::string getat(unsigned i) const;
  // Shared by every instance; returns the channel stored (0 to 15).
  static int SetGlobalChannel(int channel);

 private:
  static std::atomic<unsigned> m_gch;
  std::string shortText;
};

// The macro-preset store as the preset lists read it: 128 presets, the single-oscillator sets in
// 0 to 63 and the double-oscillator sets in 64 to 127; -1 is the initial preset. The macro-knob
// engine installs its store's names; until then every name is empty.
using HiLevelPresetNameFn = std::string (*)(int index);
void SetHiLevelPresetNameSource(HiLevelPresetNameFn source);
std::string HiLevelPresetName(int index);

// The 64 sets of one half of the store, listed twice (items 64 to 127 repeat 0 to 63).
class CStringConverterEnumHiLevelParam : public CStringConverterEnumImplBaseT<CStringConverterEnumHiLevelParam> {
 public:
  void Init(bool single) { this->single = single; }
  unsigned count() const { return 128; }
  std::string getat(unsigned i) const;
  std::string getprefix(unsigned i) const { return formatstring("%s%02u:", single ? "(S)" : "(D)", i); }

 private:
  bool single = true;
};

// The initial preset, then the 64 sets of one half.
class CStringConverterEnumHiLevelParam2 : public CStringConverterEnumImplBaseT<CStringConverterEnumHiLevelParam2> {
 public:
  void Init(bool single) { this->single = single; }
  unsigned count() const { return 65; }
  std::string getat(unsigned i) const;
  std::string getprefix(unsigned i) const;

 private:
  bool single = true;
};

}  // namespace Q52230


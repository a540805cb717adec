#pragma once
// Readers and writers of one kind of field in a record: bit fields of 1 to 3 bytes in either byte
// order, a few fixed translations between shown and stored codes, bank and sample numbers of the
// expansion banks, list items over their stored codes, and fixed-size texts. The pool shares one
// object among all rows with the same description.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/ModelTypes.h"

namespace Q52230 {

class CExBankList;

class IAccessor {
 public:
  virtual ~IAccessor() = default;
};

class IAccessorI : public IAccessor {
 public:
  virtual int GetRaw(const void* data, unsigned int offset) const = 0;
  // Returns the raw value read back.
  virtual int PutRaw(void* data, unsigned int offset, int raw) const = 0;
  virtual int Get(const void* data, unsigned int offset) const = 0;
  virtual int Put(void* data, unsigned int offset, int value) const = 0;
};

class IAccessorS : public IAccessor {
 public:
  virtual std::string Get(const void* data, unsigned int offset) const = 0;
  // Returns the text as stored.
  virtual std::string Put(void* data, unsigned int offset, const char* text) const = 0;
};

// A bit field of Bytes bytes, high byte first when BigEndian, two's complement when Signed.
template <unsigned Bytes, bool BigEndian, bool Signed>
class CAccessorBitField : public IAccessorI {
 public:
  CAccessorBitField(unsigned char pmid, unsigned int firstBit, unsigned int lastBit);
  int GetRaw(const void* data, unsigned int offset) const override;
  int PutRaw(void* data, unsigned int offset, int raw) const override;
  int Get(const void* data, unsigned int offset) const override { return GetRaw(data, offset); }
  int Put(void* data, unsigned int offset, int value) const override { return PutRaw(data, offset, value); }

 protected:
  uint32_t ReadField(const void* data, unsigned int offset) const;
  void WriteField(void* data, unsigned int offset, uint32_t code) const;

  uint32_t mask;
  uint32_t shift;
  uint32_t sign;
};

class CAccessorUBF8 : public CAccessorBitField<1, false, false> { using CAccessorBitField::CAccessorBitField; };
class CAccessorSBF8 : public CAccessorBitField<1, false, true> { using CAccessorBitField::CAccessorBitField; };
class CAccessorUBF16B : public CAccessorBitField<2, true, false> { using CAccessorBitField::CAccessorBitField; };
class CAccessorSBF16B : public CAccessorBitField<2, true, true> { using CAccessorBitField::CAccessorBitField; };
class CAccessorUBF24 : public CAccessorBitField<3, true, false> { using CAccessorBitField::CAccessorBitField; };
class CAccessorUBF16L : public CAccessorBitField<2, false, false> { using CAccessorBitField::CAccessorBitField; };
class CAccessorSBF16L : public CAccessorBitField<2, false, true> { using CAccessorBitField::CAccessorBitField; };
class CAccessorUBF24L : public CAccessorBitField<3, false, false> { using CAccessorBitField::CAccessorBitField; };
class CAccessorSBF24L : public CAccessorBitField<3, false, true> { using CAccessorBitField::CAccessorBitField; };

// One byte whose stored codes differ from the values shown; Read and Write give the translation.
template <int (*Read)(uint32_t field), uint32_t (*Write)(int raw)>
class CAccessorTranslatedByte : public CAccessorBitField<1, false, false> {
 public:
  using CAccessorBitField::CAccessorBitField;
  int GetRaw(const void* data, unsigned int offset) const override {
    return data ? Read(ReadField(data, offset)) : 0;
  }
  int PutRaw(void* data, unsigned int offset, int raw) const override {
    if (!data) return 0;
    WriteField(data, offset, Write(raw));
    return GetRaw(data, offset);
  }
};

namespace accessorcodes {
int ReadCMBSTS(uint32_t f);
uint32_t WriteCMBSTS(int r);
int ReadOSCMODE(uint32_t f);
uint32_t WriteOSCMODE(int r);
int ReadFXBUS1(uint32_t f);
uint32_t WriteFXBUS1(int r);
int ReadFXBUS2(uint32_t f);
uint32_t WriteFXBUS2(int r);
int ReadFXBUS3(uint32_t f);
uint32_t WriteFXBUS3(int r);
int ReadFOOTSW(uint32_t f);
uint32_t WriteFOOTSW(int r);
int ReadFOOTPEDAL(uint32_t f);
uint32_t WritePlain(int r);
int ReadCLKSRC(uint32_t f);
uint32_t WriteCLKSRC(int r);
}  // namespace accessorcodes

class CAccessorCMBSTS
    : public CAccessorTranslatedByte<accessorcodes::ReadCMBSTS, accessorcodes::WriteCMBSTS> {
  using CAccessorTranslatedByte::CAccessorTranslatedByte;
};
class CAccessorUBF8FXBUS1
    : public CAccessorTranslatedByte<accessorcodes::ReadFXBUS1, accessorcodes::WriteFXBUS1> {
  using CAccessorTranslatedByte::CAccessorTranslatedByte;
};
class CAccessorUBF8FXBUS2
    : public CAccessorTranslatedByte<accessorcodes::ReadFXBUS2, accessorcodes::WriteFXBUS2> {
  using CAccessorTranslatedByte::CAccessorTranslatedByte;
};
class CAccessorUBF8FXBUS3
    : public CAccessorTranslatedByte<accessorcodes::ReadFXBUS3, accessorcodes::WriteFXBUS3> {
  using CAccessorTranslatedByte::CAccessorTranslatedByte;
};
class CAccessorUBF8FOOTSW
    : public CAccessorTranslatedByte<accessorcodes::ReadFOOTSW, accessorcodes::WriteFOOTSW> {
  using CAccessorTranslatedByte::CAccessorTranslatedByte;
};
class CAccessorUBF8FOOTPEDAL
    : public CAccessorTranslatedByte<accessorcodes::ReadFOOTPEDAL, accessorcodes::WritePlain> {
  using CAccessorTranslatedByte::CAccessorTranslatedByte;
};
class CAccessorUBF8CLKSRC
    : public CAccessorTranslatedByte<accessorcodes::ReadCLKSRC, accessorcodes::WriteCLKSRC> {
  using CAccessorTranslatedByte::CAccessorTranslatedByte;
};

// Oscillator mode: "Double Drums" is stored as 5.
class CAccessorUBF8OSCMODE : public CAccessorUBF8 {
 public:
  using CAccessorUBF8::CAccessorUBF8;
  int GetRaw(const void* data, unsigned int offset) const override;
  int PutRaw(void* data, unsigned int offset, int raw) const override;
};

// Tone-adjust assignment: three groups of codes folded into one byte.
class CAccessorUBF8TAdjPCM : public CAccessorUBF8 {
 public:
  using CAccessorUBF8::CAccessorUBF8;
  int GetRaw(const void* data, unsigned int offset) const override;
  int PutRaw(void* data, unsigned int offset, int raw) const override;
};

// Bank and program in two bytes: low 7 bits, then the value shifted right by 7.
class CAccessorBNKPGM : public IAccessorI {
 public:
  CAccessorBNKPGM(unsigned char pmid, unsigned int firstBit, unsigned int lastBit);
  int GetRaw(const void* data, unsigned int offset) const override;
  int PutRaw(void* data, unsigned int offset, int raw) const override;
  int Get(const void* data, unsigned int offset) const override { return GetRaw(data, offset); }
  int Put(void* data, unsigned int offset, int value) const override;

 private:
  unsigned char pmid;
};

// Bank numbers: 0-3 the built-in banks, 4 + i the expansion bank at list position i.
template <typename Base>
class CAccessorExBankT : public Base {
 public:
  using Base::Base;
  void InitBankList(CExBankList* list) { bankList = list; }
  int Get(const void* data, unsigned int offset) const override;
  int Put(void* data, unsigned int offset, int value) const override;

 private:
  CExBankList* bankList = nullptr;
};

class CAccessorU8ExBank : public CAccessorExBankT<CAccessorUBF8> {
  using CAccessorExBankT::CAccessorExBankT;
};
class CAccessorSI16ExBankForToneAdjust : public CAccessorExBankT<CAccessorSBF16L> {
  using CAccessorExBankT::CAccessorExBankT;
};

// 16-bit little-endian sample or drum-kit number; in kit mode the image's 48 kits read as
// themselves and the built-in kits (stored from 144) from 48.
class CAcccessorU16LSampleNumWithDKIT : public IAccessorI {
 public:
  CAcccessorU16LSampleNumWithDKIT(unsigned char pmid, unsigned int firstBit, unsigned int lastBit);
  void SetDKITSelectMode(bool on) { dkitMode = on ? 1 : 0; }
  int GetRaw(const void* data, unsigned int offset) const override;
  int PutRaw(void* data, unsigned int offset, int raw) const override;
  int Get(const void* data, unsigned int offset) const override { return GetRaw(data, offset); }
  int Put(void* data, unsigned int offset, int value) const override { return PutRaw(data, offset, value); }

 private:
  uint32_t mask;
  uint32_t shift;
  uint32_t dkitMode = 0;
};

// Sample numbers of an expansion bank shown as positions in its sample list.
template <typename Base, bool NegativesPass>
class CAccessorSampleNumT : public Base {
 public:
  using Base::Base;
  void InitBankList(CExBankList* list) { bankList = list; }
  void SetBankIndex(int index) { bankIndex = index; }
  int Get(const void* data, unsigned int offset) const override;
  int Put(void* data, unsigned int offset, int value) const override;

 private:
  int bankIndex = 0;
  CExBankList* bankList = nullptr;
};

class CAcccessorU16ExBankSampleNum : public CAccessorSampleNumT<CAccessorUBF16L, false> {
  using CAccessorSampleNumT::CAccessorSampleNumT;
};
class CAcccessorS16ExBankSampleNumForToneAdjust : public CAccessorSampleNumT<CAccessorSBF16L, true> {
  using CAccessorSampleNumT::CAccessorSampleNumT;
};
class CAcccessorU16ExBankSampleNumWithDKIT : public CAccessorSampleNumT<CAcccessorU16LSampleNumWithDKIT, false> {
  using CAccessorSampleNumT::CAccessorSampleNumT;
};

// A list row: the value is the item's position, the field holds the item's code.
template <typename T>
class CAccessorMapped : public T {
 public:
  CAccessorMapped(unsigned char pmid, unsigned int firstBit, unsigned int lastBit, const std::vector<int>& values)
      : T(pmid, firstBit, lastBit), values(values) {}
  int vp2vr(int index) const {
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[index] : 0;
  }
  int vr2vp(int raw) const {
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] == raw) return static_cast<int>(i);
    return 0;
  }
  int Get(const void* data, unsigned int offset) const override { return vr2vp(T::Get(data, offset)); }
  int Put(void* data, unsigned int offset, int index) const override {
    return vr2vp(T::Put(data, offset, vp2vr(index)));
  }

 private:
  std::vector<int> values;
};

// Fixed texts of Size bytes, padded with spaces; returned as text pairs.
template <unsigned Size>
class CAccessorStr : public IAccessorS {
 public:
  std::string Get(const void* data, unsigned int offset) const override;
  std::string Put(void* data, unsigned int offset, const char* text) const override;
};

// Variable text of up to Size bytes, space padded; an empty text leaves the field alone.
template <unsigned Size>
class CAccessorStrV : public IAccessorS {
 public:
  std::string Get(const void* data, unsigned int offset) const override;
  std::string Put(void* data, unsigned int offset, const char* text) const override;
};

// Variable text of up to Size bytes, zero padded, as a plain string; an empty text leaves the field alone.
template <unsigned Size>
class CAccessorStrVZ : public IAccessorS {
 public:
  std::string Get(const void* data, unsigned int offset) const override;
  std::string Put(void* data, unsigned int offset, const char* text) const override;
};

class CAccessorPool {
 public:
  static CAccessorPool& Instance();
  // Null when the description has no accessor. The pool owns what it returns.
  static IAccessor* Get(unsigned char pmid, PTYPE ptype, ATYPE atype, unsigned int firstBit, unsigned int lastBit,
                        const char* format);
  ~CAccessorPool();

  size_t Count() const;

 private:
  CAccessorPool() = default;
  IAccessor* Find(unsigned char pmid, PTYPE ptype, ATYPE atype, unsigned int firstBit, unsigned int lastBit,
                  const char* format);

  mutable std::mutex lock;
  std::map<std::vector<int>, std::unique_ptr<IAccessorI>> accessors;
};

}  // namespace Q52230

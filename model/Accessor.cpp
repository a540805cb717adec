/*
 * Reads and writes single parameters inside raw byte records. Numeric accessors work in layers: a
 * field is cut out by mask and shift, a raw step applies the sign or a code translation, and for
 * expansion banks and samples a further step turns stored ids into list positions. CAccessorPool
 * hands out one shared accessor per description, so callers with the same description also share
 * any bank list, bank index or drum-kit mode set on it. The record is passed in on each call, and
 * a null record reads as 0 or as empty text.
 */
#include "model/Accessor.h"

#include <algorithm>
#include <cstring>

#include "model/ExBank.h"
#include "model/StringUtils.h"

namespace Q52230 {

namespace {

// Bits first to last set, both inclusive: 4 and 6 give 0x7F without 0x0F, which is 0x70. An
// inverted range gives 0, so such a field reads as 0 and writes change nothing.
uint32_t MakeMask(unsigned first, unsigned last) {
  if (first > last || first > 31) return 0;
  // A last bit of 31 or more is handled apart because shifting a 32-bit value by 32 is undefined.
  uint32_t upper = last >= 31 ? 0xFFFFFFFFu : ((1u << (last + 1)) - 1);
  return upper & ~((1u << first) - 1);
}

// The field's top bit as it stands after the shift down to bit 0: bits 4 to 6 give 4, bits 0 to 7
// give 0x80.
uint32_t MakeSign(unsigned first, unsigned last) {
  if (first > last || last - first > 31) return 0;
  return 1u << (last - first);
}

const uint8_t* At(const void* data, unsigned offset) { return static_cast<const uint8_t*>(data) + offset; }
uint8_t* At(void* data, unsigned offset) { return static_cast<uint8_t*>(data) + offset; }

}  // namespace

// ---- Bit fields ----------------------------------------------------------------------------------

template <unsigned Bytes, bool BigEndian, bool Signed>
CAccessorBitField<Bytes, BigEndian, Signed>::CAccessorBitField(unsigned char, unsigned int firstBit,
                                                                unsigned int lastBit)
    : mask(MakeMask(firstBit, lastBit)), shift(std::min(firstBit, 31u)), sign(MakeSign(firstBit, lastBit)) {}

// Assembles the masked bytes into one number, then moves the field down to bit 0. Big-endian bytes
// 0x12 0x34 form 0x1234; with bits 4 to 11 the mask keeps 0x230 and the result is 0x23. All Bytes
// bytes are touched, even those the mask leaves out, so the record must extend that far.
template <unsigned Bytes, bool BigEndian, bool Signed>
uint32_t CAccessorBitField<Bytes, BigEndian, Signed>::ReadField(const void* data, unsigned int offset) const {
  const uint8_t* p = At(data, offset);
  uint32_t x = 0;
  for (unsigned j = 0; j < Bytes; ++j) {
    unsigned bitPos = 8 * (BigEndian ? Bytes - 1 - j : j);
    x |= (p[j] & ((mask >> bitPos) & 0xFFu)) << bitPos;
  }
  return x >> shift;
}

// Replaces the masked bits and keeps their neighbours, which may belong to other parameters. A
// code too wide for the field is cut, not limited: 9 in bits 4 to 6 is stored as 1.
template <unsigned Bytes, bool BigEndian, bool Signed>
void CAccessorBitField<Bytes, BigEndian, Signed>::WriteField(void* data, unsigned int offset, uint32_t code) const {
  uint8_t* p = At(data, offset);
  uint32_t shifted = code << shift;
  for (unsigned j = 0; j < Bytes; ++j) {
    unsigned bitPos = 8 * (BigEndian ? Bytes - 1 - j : j);
    uint8_t m = static_cast<uint8_t>(mask >> bitPos);
    p[j] = static_cast<uint8_t>((p[j] & ~m) | ((shifted >> bitPos) & m));
  }
}

template <unsigned Bytes, bool BigEndian, bool Signed>
int CAccessorBitField<Bytes, BigEndian, Signed>::GetRaw(const void* data, unsigned int offset) const {
  if (!data) return 0;
  uint32_t x = ReadField(data, offset);
  // Sign extension without a branch: 0xFF in an eight-bit field becomes 0x7F, minus 0x80 is -1.
  if (Signed) x = (x ^ sign) - sign;
  return static_cast<int>(x);
}

template <unsigned Bytes, bool BigEndian, bool Signed>
int CAccessorBitField<Bytes, BigEndian, Signed>::PutRaw(void* data, unsigned int offset, int raw) const {
  if (!data) return 0;
  uint32_t code = static_cast<uint32_t>(raw);
  // The inverse of the step in GetRaw: -1 plus 0x80 wraps to 0x7F, and the exclusive or gives
  // 0xFF. Higher bits are dropped by the mask.
  if (Signed) code = (code + sign) ^ sign;
  WriteField(data, offset, code);
  // Reading back tells the caller what the field really holds: 200 put into a signed eight-bit
  // field returns -56.
  return GetRaw(data, offset);
}

// The member templates are defined in this source file, so a width, byte order and sign
// combination used elsewhere needs its own line here.
template class CAccessorBitField<1, false, false>;
template class CAccessorBitField<1, false, true>;
template class CAccessorBitField<2, true, false>;
template class CAccessorBitField<2, true, true>;
template class CAccessorBitField<3, true, false>;
template class CAccessorBitField<2, false, false>;
template class CAccessorBitField<2, false, true>;
template class CAccessorBitField<3, false, false>;
template class CAccessorBitField<3, false, true>;

// ---- Translated bytes ----------------------------------------------------------------------------

namespace accessorcodes {

// Codes 2 and 3 both read as 2, and 2 is written as 3, so rewriting a stored 2 changes the byte
// though the value stays the same.
int ReadCMBSTS(uint32_t f) { return f <= 2 ? f : f - 1; }
uint32_t WriteCMBSTS(int r) { return r <= 1 ? r : r + 1; }
// All codes from 3 up share value 3, which is written back as 5.
int ReadOSCMODE(uint32_t f) { return f <= 2 ? f : 3; }
uint32_t WriteOSCMODE(int r) { return r <= 2 ? r : 5; }
int ReadFXBUS1(uint32_t f) { return f == 0 ? 0 : 1; }
uint32_t WriteFXBUS1(int r) { return r == 0 ? 0 : 7; }
// Codes above 6 collapse into value 6, whose written code is 12; FXBUS3 does the same one step
// later, with 7 and 13.
int ReadFXBUS2(uint32_t f) { return f <= 6 ? f : 6; }
uint32_t WriteFXBUS2(int r) { return r <= 5 ? r : 12; }
int ReadFXBUS3(uint32_t f) { return f <= 7 ? f : 7; }
uint32_t WriteFXBUS3(int r) { return r <= 6 ? r : 13; }

// Closes the gaps between the code ranges: 0..14 stay, 17 becomes 15, 20..37 become 16..33 and
// 50..53 become 34..37. Any other code reads as 0.
int ReadFOOTSW(uint32_t f) {
  if (f <= 14) return f;
  if (f == 17) return 15;
  if (f >= 20 && f <= 37) return f - 4;
  if (f >= 50 && f <= 53) return f - 16;
  return 0;
}

// Undoes ReadFOOTSW for 0..37, for example 33 to 37 and 34 to 50. A larger value yields a code
// that reads back as 0.
uint32_t WriteFOOTSW(int r) {
  if (r <= 14) return r;
  if (r == 15) return 17;
  if (r <= 33) return r + 4;
  return r + 16;
}

int ReadFOOTPEDAL(uint32_t f) { return f <= 27 ? f : 0; }
uint32_t WritePlain(int r) { return r; }
int ReadCLKSRC(uint32_t f) { return f <= 2 ? f : 3; }
uint32_t WriteCLKSRC(int r) { return r <= 2 ? r : 4; }

}  // namespace accessorcodes

int CAccessorUBF8OSCMODE::GetRaw(const void* data, unsigned int offset) const {
  return data ? accessorcodes::ReadOSCMODE(ReadField(data, offset)) : 0;
}

int CAccessorUBF8OSCMODE::PutRaw(void* data, unsigned int offset, int raw) const {
  if (!data) return 0;
  WriteField(data, offset, accessorcodes::WriteOSCMODE(raw));
  return GetRaw(data, offset);
}

// Two stored forms share one number line: a plain byte, or one with bit 7 set that counts on from
// 20. Numbers above 34 then drop by 13, so 48 reads as 35 and 0xB3, which is 51 + 20 = 71, reads
// as 58.
int CAccessorUBF8TAdjPCM::GetRaw(const void* data, unsigned int offset) const {
  if (!data) return 0;
  uint32_t f = ReadField(data, offset);
  int r = (f & 0x80) ? static_cast<int>(f - 128) + 20 : static_cast<int>(f);
  return r <= 34 ? r : r - 13;
}

int CAccessorUBF8TAdjPCM::PutRaw(void* data, unsigned int offset, int raw) const {
  if (!data) return 0;
  uint8_t* p = At(data, offset);
  uint32_t b = (*p & ~mask) | ((static_cast<uint32_t>(raw) << shift) & mask);
  b &= 0xFF;
  // Values up to 34 are stored as they are; higher ones regain the 13 and switch to the flagged
  // form past 70. So 57 is stored as 70, while 58 makes 71 and is stored as 51 with bit 7 set,
  // 0xB3.
  if (b > 34) {
    uint32_t c = (b + 13) & 0xFF;
    b = c <= 70 ? c : (((c - 20) & 0xFF) | 0x80);
  }
  *p = static_cast<uint8_t>(b);
  return GetRaw(data, offset);
}

// ---- Bank and program ----------------------------------------------------------------------------

CAccessorBNKPGM::CAccessorBNKPGM(unsigned char pmid, unsigned int, unsigned int) : pmid(pmid) {}

// Joins two bytes into one number, seven bits from the first and the second times 128: bytes 5 and
// 2 give 261. Bit 7 of the first byte is ignored here and cleared by PutRaw.
int CAccessorBNKPGM::GetRaw(const void* data, unsigned int offset) const {
  if (!data) return 0;
  const uint8_t* p = At(data, offset);
  return (p[0] & 127) + p[1] * 128;
}

int CAccessorBNKPGM::PutRaw(void* data, unsigned int offset, int raw) const {
  if (!data) return 0;
  uint8_t* p = At(data, offset);
  p[0] = static_cast<uint8_t>(raw & 127);
  p[1] = static_cast<uint8_t>((raw >> 7) & 0xFF);
  return GetRaw(data, offset);
}

int CAccessorBNKPGM::Put(void* data, unsigned int offset, int value) const {
  PutRaw(data, offset, value);
  return Get(data, offset);
}

// ---- Expansion banks and samples -----------------------------------------------------------------

template <typename Base>
int CAccessorExBankT<Base>::Get(const void* data, unsigned int offset) const {
  // Numbers below NUM_OF_DEFAULTBANKS are the same in storage and in the list. Above that the
  // record holds an expansion id, shown as its position in the bank list; an id that is not in the
  // list reads as bank 0.
  int r = this->GetRaw(data, offset);
  if (!bankList || r < NUM_OF_DEFAULTBANKS) return r;
  int i = bankList->GetBankIndexFromExId(r);
  return i < 0 ? 0 : NUM_OF_DEFAULTBANKS + i;
}

template <typename Base>
int CAccessorExBankT<Base>::Put(void* data, unsigned int offset, int value) const {
  int raw = value;
  if (bankList && value >= NUM_OF_DEFAULTBANKS) raw = bankList->GetExIdFromBankIndex(value - NUM_OF_DEFAULTBANKS);
  // The result is the raw stored id, so a caller that needs the list position has to ask Get.
  return this->PutRaw(data, offset, raw);
}

template class CAccessorExBankT<CAccessorUBF8>;
template class CAccessorExBankT<CAccessorSBF16L>;

CAcccessorU16LSampleNumWithDKIT::CAcccessorU16LSampleNumWithDKIT(unsigned char, unsigned int firstBit,
                                                                 unsigned int lastBit)
    : mask(MakeMask(firstBit, lastBit)), shift(std::min(firstBit, 31u)) {}

int CAcccessorU16LSampleNumWithDKIT::GetRaw(const void* data, unsigned int offset) const {
  if (!data) return 0;
  const uint8_t* p = At(data, offset);
  uint32_t f = ((p[0] & (mask & 0xFF)) | ((p[1] & ((mask >> 8) & 0xFF)) << 8)) >> shift;
  // In drum-kit mode codes 0..47 are plain and 144 upward continue at 48. The codes between fold
  // onto 32..47 by their low four bits, so 50 reads as 34.
  if (!dkitMode || f <= 47) return static_cast<int>(f);
  if (f >= 144) return static_cast<int>(f - 96);
  return static_cast<int>(32 + f % 16);
}

int CAcccessorU16LSampleNumWithDKIT::PutRaw(void* data, unsigned int offset, int raw) const {
  if (!data) return 0;
  // Skips the folded range: 48 is stored as 144, which GetRaw turns back into 48.
  uint32_t code = static_cast<uint32_t>(dkitMode && raw >= 48 ? raw + 96 : raw) << shift;
  uint8_t* p = At(data, offset);
  p[0] = static_cast<uint8_t>((p[0] & ~mask) | (code & mask));
  p[1] = static_cast<uint8_t>((p[1] & ~(mask >> 8)) | ((code & mask) >> 8));
  return GetRaw(data, offset);
}

// Turns a stored sample number into its position in the selected expansion bank. This depends on
// bankIndex, so the bank has to be set before the sample is read or written. Without a list, an
// expansion bank or a match, the raw number is returned as it is.
template <typename Base, bool NegativesPass>
int CAccessorSampleNumT<Base, NegativesPass>::Get(const void* data, unsigned int offset) const {
  int r = this->GetRaw(data, offset);
  if (NegativesPass && r < 0) return r;
  if (!bankList || bankIndex < NUM_OF_DEFAULTBANKS) return r;
  CExBank* bank = bankList->GetExBankFromBankIndex(bankIndex - NUM_OF_DEFAULTBANKS);
  if (!bank) return r;
  int position = bank->GetSampleIndexFromSampleNumber(r);
  return position < 0 ? r : position;
}

template <typename Base, bool NegativesPass>
int CAccessorSampleNumT<Base, NegativesPass>::Put(void* data, unsigned int offset, int value) const {
  int raw = value;
  if (!(NegativesPass && value < 0) && bankList && bankIndex >= NUM_OF_DEFAULTBANKS) {
    CExBank* bank = bankList->GetExBankFromBankIndex(bankIndex - NUM_OF_DEFAULTBANKS);
    // The position is looked up for its sample number; with no entry there the value itself is
    // stored. Negative values skip the lookup in the form that lets them pass.
    const SExBankNameEntry* entry = bank && value >= 0 ? bank->GetSampleNameEntry(value) : nullptr;
    if (entry) raw = entry->sampleNumber;
  }
  return this->PutRaw(data, offset, raw);
}

template class CAccessorSampleNumT<CAccessorUBF16L, false>;
template class CAccessorSampleNumT<CAccessorSBF16L, true>;
template class CAccessorSampleNumT<CAcccessorU16LSampleNumWithDKIT, false>;

// ---- Texts ---------------------------------------------------------------------------------------

template <unsigned Size>
std::string CAccessorStr<Size>::Get(const void* data, unsigned int offset) const {
  // Two zero characters make an empty multi-string, the list form that ends with an extra
  // terminator.
  if (!data) return std::string(2, '\0');
  const uint8_t* p = At(data, offset);
  std::string text(Size, ' ');
  // Stops at the first byte outside 0x20..0x7F and leaves the rest as spaces, so the text has the
  // full field width whatever follows a stray byte.
  for (unsigned i = 0; i < Size && p[i] >= 0x20 && p[i] <= 0x7F; ++i) text[i] = static_cast<char>(p[i]);
  return makemultisz(text.c_str(), nullptr);
}

template <unsigned Size>
std::string CAccessorStr<Size>::Put(void* data, unsigned int offset, const char* text) const {
  if (!data) return std::string(2, '\0');
  uint8_t* p = At(data, offset);
  // Overlong text is cut at Size, and a field that is filled completely has no terminator. Null
  // text leaves n at 0 and blanks the field.
  size_t n = text ? strnlen(text, Size) : 0;
  std::memset(p, ' ', Size);
  if (n) std::memcpy(p, text, n);
  std::string field(reinterpret_cast<const char*>(p), Size);
  return makemultisz(field.c_str(), nullptr);
}

template <unsigned Size>
std::string CAccessorStrV<Size>::Get(const void* data, unsigned int offset) const {
  if (!data) return std::string(2, '\0');
  const char* p = reinterpret_cast<const char*>(At(data, offset));
  std::string text(p, strnlen(p, Size));
  // For a field of spaces alone the search returns npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return makemultisz(text.c_str(), nullptr);
}

template <unsigned Size>
std::string CAccessorStrV<Size>::Put(void* data, unsigned int offset, const char* text) const {
  // Unlike CAccessorStr, null or empty text leaves the stored field as it was.
  if (!data || !text || !*text) return std::string(2, '\0');
  uint8_t* p = At(data, offset);
  size_t n = strnlen(text, Size);
  std::memset(p, ' ', Size);
  std::memcpy(p, text, n);
  return makemultisz(std::string(text, n).c_str(), nullptr);
}

// Returns plain text instead of a multi-string. strnlen keeps the read inside the field when all
// Size bytes are used.
template <unsigned Size>
std::string CAccessorStrVZ<Size>::Get(const void* data, unsigned int offset) const {
  if (!data) return {};
  const char* p = reinterpret_cast<const char*>(At(data, offset));
  std::string text(p, strnlen(p, Size));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

template <unsigned Size>
std::string CAccessorStrVZ<Size>::Put(void* data, unsigned int offset, const char* text) const {
  if (!data || !text || !*text) return {};
  uint8_t* p = At(data, offset);
  size_t n = strnlen(text, Size);
  // Pads with zeros where the other text accessors use spaces.
  std::memset(p, 0, Size);
  std::memcpy(p, text, n);
  return std::string(text, n);
}

template class CAccessorStr<16>;
template class CAccessorStr<24>;
template class CAccessorStrV<256>;
template class CAccessorStrVZ<32>;

// ---- Pool ----------------------------------------------------------------------------------------

namespace {

// The text accessors are static objects outside the pool's map, so Count does not include them.
// Kinds other than these four give null.
IAccessorS* TextAccessor(ATYPE atype) {
  static CAccessorStr<16> str16;
  static CAccessorStr<24> str24;
  static CAccessorStrVZ<32> strVZ32;
  static CAccessorStrV<256> strV256;
  switch (atype) {
    case ATYPE_STR16: return &str16;
    case ATYPE_STR24: return &str24;
    case ATYPE_STRVZ32: return &strVZ32;
    case ATYPE_STRV256: return &strV256;
    default: return nullptr;
  }
}

// The numeric accessor of an accessor kind, or its list form when values is given.
std::unique_ptr<IAccessorI> MakeAccessor(ATYPE atype, unsigned char pmid, unsigned first, unsigned last,
                                         const std::vector<int>* values) {
  // The accessor type cannot be deduced from the arguments, hence the explicit operator() calls
  // below. A kind marked not listable gives null when list values are supplied.
  auto make = [&]<typename T>(bool listable) -> std::unique_ptr<IAccessorI> {
    if (!values) return std::make_unique<T>(pmid, first, last);
    if (!listable) return nullptr;
    return std::make_unique<CAccessorMapped<T>>(pmid, first, last, *values);
  };
  switch (atype) {
    case ATYPE_UBF8: return make.template operator()<CAccessorUBF8>(true);
    case ATYPE_CMBSTS: return make.template operator()<CAccessorCMBSTS>(true);
    case ATYPE_SBF8: return make.template operator()<CAccessorSBF8>(true);
    case ATYPE_TADJPCM: return make.template operator()<CAccessorUBF8TAdjPCM>(true);
    case ATYPE_OSCMODE: return make.template operator()<CAccessorUBF8OSCMODE>(true);
    case ATYPE_FXBUS1: return make.template operator()<CAccessorUBF8FXBUS1>(true);
    case ATYPE_FXBUS2: return make.template operator()<CAccessorUBF8FXBUS2>(true);
    case ATYPE_FXBUS3: return make.template operator()<CAccessorUBF8FXBUS3>(true);
    case ATYPE_FOOTSW: return make.template operator()<CAccessorUBF8FOOTSW>(true);
    case ATYPE_FOOTPEDAL: return make.template operator()<CAccessorUBF8FOOTPEDAL>(true);
    case ATYPE_CLKSRC: return make.template operator()<CAccessorUBF8CLKSRC>(true);
    case ATYPE_EXBANK: case ATYPE_EXBANK2: return make.template operator()<CAccessorU8ExBank>(true);
    case ATYPE_EXBANK_TADJ: return make.template operator()<CAccessorSI16ExBankForToneAdjust>(true);
    case ATYPE_SAMPLENUM: case ATYPE_SAMPLENUM2: return make.template operator()<CAcccessorU16ExBankSampleNum>(true);
    case ATYPE_SAMPLENUM_TADJ: return make.template operator()<CAcccessorS16ExBankSampleNumForToneAdjust>(true);
    case ATYPE_SAMPLENUM_DKIT: return make.template operator()<CAcccessorU16ExBankSampleNumWithDKIT>(true);
    case ATYPE_UBF16B: return make.template operator()<CAccessorUBF16B>(true);
    case ATYPE_SBF16B: return make.template operator()<CAccessorSBF16B>(true);
    case ATYPE_UBF24: return make.template operator()<CAccessorUBF24>(false);
    case ATYPE_BNKPGM: return make.template operator()<CAccessorBNKPGM>(false);
    case ATYPE_UBF16L: return make.template operator()<CAccessorUBF16L>(true);
    case ATYPE_SBF16L: return make.template operator()<CAccessorSBF16L>(true);
    case ATYPE_UBF24L: return make.template operator()<CAccessorUBF24L>(true);
    case ATYPE_SBF24L: return make.template operator()<CAccessorSBF24L>(true);
    default: return nullptr;
  }
}

}  // namespace

// Built on first use, so it also works when called from another file's static initialiser.
CAccessorPool& CAccessorPool::Instance() {
  static CAccessorPool pool;
  return pool;
}

IAccessor* CAccessorPool::Get(unsigned char pmid, PTYPE ptype, ATYPE atype, unsigned int firstBit,
                              unsigned int lastBit, const char* format) {
  return Instance().Find(pmid, ptype, atype, firstBit, lastBit, format);
}

// Looks an accessor up by its full description and makes it on the first request. Null means a
// type that is neither text, number nor list, or an accessor kind that does not support the
// request.
IAccessor* CAccessorPool::Find(unsigned char pmid, PTYPE ptype, ATYPE atype, unsigned int firstBit,
                               unsigned int lastBit, const char* format) {
  if (ptype == PTYPE_TEXT) return TextAccessor(atype);
  bool number = ptype == PTYPE_NUMBER || ptype == PTYPE_NUMBER2 || ptype == PTYPE_NUMBER3;
  bool list = ptype == PTYPE_LIST || ptype == PTYPE_LIST2 || ptype == PTYPE_SWITCH;
  if (!number && !list) return nullptr;
  // Every part of the description is a key element of its own, so no two descriptions can meet.
  std::vector<int> key = {pmid, ptype, atype, static_cast<int>(lastBit), static_cast<int>(firstBit)};
  std::vector<int> values;
  if (list) {
    breakenumstring(format, &values, nullptr, nullptr);
    // A mapped accessor carries its value list, so the values must be part of the key. Captions
    // are left out, and two lists with equal numbers but different words share an accessor.
    key.insert(key.end(), values.begin(), values.end());
  }
  // Taken after the format is parsed and held through the insertion, so two threads asking for the
  // same description cannot both create it.
  std::lock_guard<std::mutex> hold(lock);
  auto it = accessors.find(key);
  if (it != accessors.end()) return it->second.get();
  std::unique_ptr<IAccessorI> made = MakeAccessor(atype, pmid, firstBit, lastBit, list ? &values : nullptr);
  // Failures are not stored, so the same request is tried again next time.
  if (!made) return nullptr;
  // The pool keeps ownership; the object stays in place when further accessors are added, and the
  // pointer is valid until the pool is destroyed.
  return accessors.emplace(std::move(key), std::move(made)).first->second.get();
}

size_t CAccessorPool::Count() const {
  std::lock_guard<std::mutex> hold(lock);
  return accessors.size();
}

CAccessorPool::~CAccessorPool() = default;

}  // namespace Q52230

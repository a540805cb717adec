/*
 * Turns short field descriptions into table rows with byte and bit positions. The makers fill in a
 * Field's types, width and range; LayOut then walks a list of them in order and adds one row per
 * field to the TableBuilder. Order matters: inserting or moving a field shifts the ids after it
 * and can shift positions too.
 */
#include "model/data/FieldLayout.h"

#include "model/data/Formats.h"

namespace Q52230::data {

Field F_Num(const char* name, int32_t min, int32_t max, int32_t def, const char* format) {
  return {name, kNum, aU8, 8, min, max, def, format};
}

Field F_SNum(const char* name, int32_t min, int32_t max, int32_t def, const char* format) {
  return {name, kNum, aS8, 8, min, max, def, format};
}

Field F_Wide(const char* name, int32_t min, int32_t max, int32_t def, const char* format, bool isSigned) {
  return {name, kNum, isSigned ? aS16 : aU16, 16, min, max, def, format};
}

Field F_List(const char* name, const char* format, int32_t def, int bits) {
  bool negative = false;
  // One negative item value is enough to store the whole list as aS8.
  for (int v : ListItemValues(format)) negative |= v < 0;
  return {name, kList, negative ? aS8 : aU8, bits, 0, ListItemCount(format) - 1, def, format};
}

Field F_Sw(const char* name, int32_t def, const char* format) {
  return {name, kSwitch, aU8, 1, 0, 1, def, format};
}

Field F_Note(const char* name, int32_t def) {
  return {name, kList, aU8, 8, 0, 127, def, NoteNames(), 0x100};
}

// 50 is the last index of the 51 items in AmsSourceList(), so the two change together.
Field F_Ams(const char* name) { return {name, kList, aU8, 8, 0, 50, 0, AmsSourceList()}; }

uint32_t LayOut(TableBuilder& table, int32_t firstId, uint32_t offset, const std::vector<Field>& fields,
                bool captions) {
  uint32_t next = offset;   // first free whole byte
  int packByte = -1;        // byte that packed fields fill, -1 when none is open
  int packBit = 0;
  int32_t id = firstId;
  for (const Field& f : fields) {
    uint32_t at;
    int first = 0, last;
    if (f.bits < 8) {
      // A packed field never straddles two bytes. Whole-byte fields leave the open byte open:
      // widths 1, 8, 2 from offset 10 take byte 10 bit 0, byte 11, then byte 10 bits 1-2, and 12
      // is returned.
      if (packByte < 0 || packBit + f.bits > 8) {
        packByte = int(next++);
        packBit = 0;
      }
      at = uint32_t(packByte);
      first = packBit;
      last = packBit + f.bits - 1;
      packBit += f.bits;
    } else {
      at = next;
      next += uint32_t(f.bits / 8);
      last = f.bits - 1;
    }
    Row& row = table.Add(id++, f.ptype, f.atype, at, first, last, f.def, f.min, f.max, f.format, f.flags);
    if (captions) row.caption = Intern(f.name);
  }
  return next;
}

}  // namespace Q52230::data

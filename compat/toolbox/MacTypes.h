/*
 * Gives the toolbox calls their fixed-width integer names, small records and status codes, so that
 * these files agree on sizes and error values.
 */
#pragma once
// The scalar types, records and status codes shared by the toolbox calls.
#include <cstdint>

#include "compat/CoreFoundation.h"

using UInt8 = uint8_t;
using SInt8 = int8_t;
using UInt16 = uint16_t;
using SInt16 = int16_t;
using UInt32 = uint32_t;
using SInt32 = int32_t;
using UInt64 = uint64_t;
using SInt64 = int64_t;
using OSStatus = int32_t;
using OSErr = int16_t;
using OSType = uint32_t;
using FourCharCode = uint32_t;
using ResType = uint32_t;
using UniChar = uint16_t;
using ItemCount = unsigned long;
using ByteCount = unsigned long;
using Size = long;
using Str255 = unsigned char[256];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;
using CFAllocatorRef = const void*;
constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Four-character codes are written MakeOSType("user"); multi-character literals would warn.
constexpr OSType MakeOSType(const char (&code)[5]) {
  // The cast to uint8_t keeps a char above 0x7F from spreading its sign bit over the higher bytes.
  // The first character lands in the top byte: "user" gives 0x75736572. The parameter takes an
  // array of five chars, four plus the terminating null, so a literal of another length does not
  // compile.
  return (OSType(uint8_t(code[0])) << 24) | (OSType(uint8_t(code[1])) << 16) |
         (OSType(uint8_t(code[2])) << 8) | OSType(uint8_t(code[3]));
}

// The platform's 16-bit point and rectangle (vertical first).
struct Point {
  int16_t v;
  int16_t h;
};
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// These values also fit into 16 bits, so calls that return OSErr can hand them back unchanged.
enum : OSStatus {
  noErr = 0,
  ioErr = -36,
  eofErr = -39,
  fnfErr = -43,
  dupFNErr = -48,
  opWrErr = -49,
  paramErr = -50,
  rfNumErr = -51,
  posErr = -40,
  permErr = -54,
  wrPermErr = -61,
  memFullErr = -108,
  dirNFErr = -120,
  errFSBadFSRef = -1401,
  errAECoercionFail = -1700,
  userCanceledErr = -128,
  gestaltUndefSelectorErr = -5551,
};

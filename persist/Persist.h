#pragma once
// State streams: the editor's own data files and the plug-in's chunks in a host's song. A native
// stream is a 32-byte big-endian header and a body of image regions; types 15 to 18 put a VST chunk
// header in front; the same entry points hand .PCG files to their writer and reader.
#include <cstdint>
#include <istream>
#include <ostream>

#include "persist/PersistTypes.h"

namespace Q52230 {

class CDirtyFlagSet;

constexpr uint32_t kNativeHeaderSize = 32;
constexpr uint32_t kVSTBankHeaderSize = 160;
constexpr uint32_t kVSTProgramHeaderSize = 60;

// Writes the stream of the request's type; 1 on success, 0 on failure (traced, never thrown).
int PersistSaveStream(std::ostream& out, const PERSISTPARAMS* params);
// Recognises the stream, sets the request's type (native type for a wrapped stream), reads it into the
// request's image and marks what changed; returns 1 with the read position back at its start. Throws
// fileioerror, or the stream's failure for a stream that ends early; the flags then stay as they were.
int PersistLoadStream(std::istream& in, PERSISTPARAMS* params, CDirtyFlagSet& dirty);
// Recognises a stream without reading its body; type and product 0 when nothing matches.
bool PersistFindStreamType(std::istream& in, FTYPE* type, unsigned char* product);
bool PersistFindStreamType(const char* path, FTYPE* type, unsigned char* product);

bool SaveStreamNativeHeader(std::ostream& out, const PERSISTPARAMS* params);
bool SaveStreamVSTHeader(std::ostream& out, const PERSISTPARAMS* params);
bool SaveStreamNativeBody(std::ostream& out, const PERSISTPARAMS* params);
bool ParseStreamNativeHeader(std::istream& in, FTYPE* type, unsigned char* product, int* version);
bool ParseStreamVSTHeader(std::istream& in);
bool LoadStreamNativeBody(std::istream& in, int version, PERSISTPARAMS* params, CDirtyFlagSet& dirty);

// Reads n bytes over the region; whether they differ from what was there.
bool loadBlock(std::istream& in, void* region, unsigned long n);

// Covers a header written at the stream's position: finish() writes the bytes written since, less 8,
// into the size field at offset 4.
class ChunkWrite {
 public:
  explicit ChunkWrite(std::ostream& out) : out(out), start(out.tellp()) {}
  ~ChunkWrite();
  void finish();

 private:
  std::ostream& out;
  std::streampos start;
  bool finished = false;
};

}  // namespace Q52230

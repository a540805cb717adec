/*
 * Checks the frame of a host's chunk and, when asked, decodes it as a trial; null means success,
 * anything else is a short reason for refusal. CheckChunk settles the size and any outer header,
 * then hands the stream itself to CheckNative. DecodeChunk begins with that same check, so
 * PersistLoadStream is given only well-framed bytes, through a BoundedReader that refuses to seek
 * outside them.
 */
#include "plugin/ChunkReader.h"

#include <cstring>
#include <exception>
#include <memory>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/Persist.h"

namespace vstchunk {

namespace {

uint32_t BE32(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

// Our native stream at `b`, `size` bytes to the chunk's end: the tag of the kind, and a length that names
// every byte after its first 8.
const char* CheckNative(const uint8_t* b, size_t size, Kind kind) {
  if (size < Q52230::kNativeHeaderSize) return "chunk shorter than a stream header";
  if (std::memcmp(b + 16, "VZMR", 4) != 0) return "no stream of ours";
  // Four-letter tags: the whole state, or a program, combination or multi.
  const char* tags = kind == Kind::Bank ? "trx " : "trp trc trm ";
  bool known = false;
  // Steps four bytes at a time, so each tag keeps its trailing space; the string's terminator ends
  // the search.
  for (const char* tag = tags; *tag && !known; tag += 4) known = std::memcmp(b, tag, 4) == 0;
  if (!known) return kind == Kind::Bank ? "no bank stream" : "no preset stream";
  const uint32_t length = BE32(b + 4);
  // Widened first, because 0xFFFFFFFF + 8 would wrap to 7 in 32 bits and slip past this test.
  if (uint64_t(length) + 8 > size) return "chunk shorter than its header says";
  if (uint64_t(length) + 8 < size) return "bytes after the chunk's end";
  return nullptr;
}

}  // namespace

const char* CheckChunk(const void* data, int64_t size, Kind kind) {
  if (!data) return "no chunk";
  if (size <= 0) return "empty chunk";
  if (uint64_t(size) > kMaxChunkSize) return "chunk larger than any state";
  const auto* b = static_cast<const uint8_t*>(data);
  const size_t n = size_t(size);
  if (n < 4 || std::memcmp(b, "Ccnk", 4) != 0) return CheckNative(b, n, kind);
  // Behind a VST chunk header: the header's own length, its kind, then the stream it holds.
  const size_t header = kind == Kind::Bank ? Q52230::kVSTBankHeaderSize : Q52230::kVSTProgramHeaderSize;
  if (n < header) return "chunk shorter than a chunk header";
  if (std::memcmp(b + 8, kind == Kind::Bank ? "FBCh" : "FPCh", 4) != 0 || std::memcmp(b + 16, "VZMR", 4) != 0)
    return "chunk header of another kind";
  const uint32_t length = BE32(b + 4);
  if (uint64_t(length) + 8 > n) return "chunk shorter than its header says";
  if (uint64_t(length) + 8 < n) return "bytes after the chunk's end";
  // Both lengths must end on the same byte: in a chunk of n bytes the outer one is n - 8, the
  // inner one n - header - 8.
  return CheckNative(b + header, n - header, kind);
}

const char* DecodeChunk(const void* data, int64_t size, Kind kind) {
  if (const char* refused = CheckChunk(data, size, kind)) return refused;
  auto scratch = std::make_unique<Q52230::CHUNK_REMOTESYNTH>();
  BoundedReader in(data, size_t(size));
  Q52230::PERSISTPARAMS params{};
  params.image = scratch.get();
  Q52230::CDirtyFlagSet dirty;
  try {
    if (Q52230::PersistLoadStream(in, &params, dirty) != 1) return "chunk not read";
  } catch (const std::exception&) {
    return "chunk does not decode";
  }
  return nullptr;
}

BoundedReader::BoundedReader(const void* data, size_t size) : std::istream(nullptr) {
  char* begin = const_cast<char*>(static_cast<const char*>(data));
  setg(begin, begin, begin + size);
  // The istream was built without a buffer and so starts in a bad state; attaching this one also
  // clears that state.
  rdbuf(this);
}

BoundedReader::Pos BoundedReader::seekoff(Off off, std::ios_base::seekdir dir, std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return Pos(Off(-1));
  const Off size = egptr() - eback();
  Off base = 0;
  if (dir == std::ios_base::cur) base = gptr() - eback();
  else if (dir == std::ios_base::end) base = size;
  const Off to = base + off;
  // The end itself is a valid position: with 100 bytes, -20 from the end gives 80, while +1 fails
  // and leaves the position alone.
  if (to < 0 || to > size) return Pos(Off(-1));
  setg(eback(), eback() + to, egptr());
  return Pos(to);
}

BoundedReader::Pos BoundedReader::seekpos(Pos pos, std::ios_base::openmode which) {
  return seekoff(Off(pos), std::ios_base::beg, which);
}

}  // namespace vstchunk

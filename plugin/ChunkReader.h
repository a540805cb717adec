#pragma once
// Reading a chunk the host hands back: its frame is checked against what a chunk of the kind the call names
// is (our bank or preset stream, bare or behind a VST chunk header, naming exactly the bytes handed over),
// and the stream reads only the bytes the host named, never past them.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>

namespace vstchunk {

// The largest chunk the plug-in ever hands out (the whole state with every record, stored uncompressed,
// behind a VST bank header), with room to spare; anything larger is no chunk of ours.
constexpr size_t kMaxChunkSize = 8u * 1024 * 1024;

// What effSetChunk's index names: the whole state, or the current sound.
enum class Kind { Bank, Preset };

// Why a chunk is refused before it is read (no chunk, a size no state has, a header of another kind, lengths
// that name a byte more or less than there is); null when it can be read.
const char* CheckChunk(const void* data, int64_t size, Kind kind);

// CheckChunk, then the whole stream decoded into a scratch image: for a chunk answered before it is loaded
// (held while a song plays, or loaded once a transfer is over). Null when it decodes completely.
const char* DecodeChunk(const void* data, int64_t size, Kind kind);

// An input stream over a fixed run of bytes; seeks and reads stay inside it.
class BoundedReader : private std::streambuf, public std::istream {
 public:
  BoundedReader(const void* data, size_t size);

 private:
  using Pos = std::streambuf::pos_type;
  using Off = std::streambuf::off_type;
  Pos seekoff(Off off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  Pos seekpos(Pos pos, std::ios_base::openmode which) override;
};

}  // namespace vstchunk

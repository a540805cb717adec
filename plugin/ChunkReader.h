#pragma once
// Reading a chunk the host hands back: its size is checked against what a state stream can be, and the
// stream reads only the bytes the host named, never past them.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>

namespace vstchunk {

// The largest chunk the plug-in ever hands out (the whole state with every record, stored uncompressed,
// behind a VST bank header), with room to spare; anything larger is no chunk of ours.
constexpr size_t kMaxChunkSize = 8u * 1024 * 1024;

// Why a chunk is refused before it is read (no chunk, a size no state has, a header claiming more bytes
// than there are); null when it can be read.
const char* CheckChunk(const void* data, int64_t size);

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

#include "plugin/ChunkReader.h"

#include <cstring>

namespace vstchunk {

const char* CheckChunk(const void* data, int64_t size) {
  if (!data) return "no chunk";
  if (size <= 0) return "empty chunk";
  if (uint64_t(size) > kMaxChunkSize) return "chunk larger than any state";
  // Our streams, bare or behind a VST chunk header, say their length after their first 8 bytes.
  const auto* b = static_cast<const uint8_t*>(data);
  if (size >= 20 && (std::memcmp(b, "Ccnk", 4) == 0 || std::memcmp(b + 16, "VZMR", 4) == 0)) {
    const uint32_t length = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
    if (uint64_t(length) > uint64_t(size) - 8) return "chunk shorter than its header says";
  }
  return nullptr;
}

BoundedReader::BoundedReader(const void* data, size_t size) : std::istream(nullptr) {
  char* begin = const_cast<char*>(static_cast<const char*>(data));
  setg(begin, begin, begin + size);
  rdbuf(this);
}

BoundedReader::Pos BoundedReader::seekoff(Off off, std::ios_base::seekdir dir, std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return Pos(Off(-1));
  const Off size = egptr() - eback();
  Off base = 0;
  if (dir == std::ios_base::cur) base = gptr() - eback();
  else if (dir == std::ios_base::end) base = size;
  const Off to = base + off;
  if (to < 0 || to > size) return Pos(Off(-1));
  setg(eback(), eback() + to, egptr());
  return Pos(to);
}

BoundedReader::Pos BoundedReader::seekpos(Pos pos, std::ios_base::openmode which) {
  return seekoff(Off(pos), std::ios_base::beg, which);
}

}  // namespace vstchunk

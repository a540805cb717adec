#include "plugin/ChunkReader.h"

namespace vstchunk {

const char* CheckChunk(const void* data, int64_t size) {
  if (!data) return "no chunk";
  if (size <= 0) return "empty chunk";
  if (uint64_t(size) > kMaxChunkSize) return "chunk larger than any state";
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

#pragma once
// Small .PCG files for the reader tests (a file header, then chunks built by hand), and what the .PCG and
// stream reader tests share: images, streams over bytes, dirty flags as text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"

namespace persist_test {

using Bytes = std::vector<uint8_t>;

inline void BE32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
inline void BE16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

inline Bytes Chunk(const char* tag, uint16_t version, const Bytes& body) {
  Bytes b(tag, tag + 4);
  BE32(b, uint32_t(body.size()));
  BE16(b, version);
  b.push_back(0);
  b.push_back(0);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A bank chunk: header, sub-header (count, record size, bank id), records.
inline Bytes Bank(const char* tag, uint16_t version, uint32_t bankId, uint32_t recordSize, const Bytes& records) {
  Bytes body;
  BE32(body, uint32_t(records.size() / recordSize));
  BE32(body, recordSize);
  BE32(body, bankId);
  body.insert(body.end(), records.begin(), records.end());
  return Chunk(tag, version, body);
}

inline Bytes PcgFile(uint8_t product, const Bytes& chunks) {
  Bytes f = {'V', 'A', 'E', 'L', product, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes pcg = Chunk("PCG1", 0, chunks);
  f.insert(f.end(), pcg.begin(), pcg.end());
  return f;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline std::stringstream StreamOf(const Bytes& b) {
  return std::stringstream(std::string(b.begin(), b.end()), std::ios::in | std::ios::out | std::ios::binary);
}

inline Bytes BytesOf(const std::stringstream& s) {
  const std::string str = s.str();
  return Bytes(str.begin(), str.end());
}

using Image = std::unique_ptr<Q52230::CHUNK_REMOTESYNTH>;

inline Image RandomImage(uint32_t seed) {
  Image image = std::make_unique<Q52230::CHUNK_REMOTESYNTH>();
  std::mt19937 gen(seed);
  uint8_t* p = reinterpret_cast<uint8_t*>(image.get());
  for (size_t i = 0; i + 4 <= sizeof(Q52230::CHUNK_REMOTESYNTH); i += 4) {
    const uint32_t v = gen();
    std::memcpy(p + i, &v, 4);
  }
  image->mode = 2;
  return image;
}

inline Image CopyOf(const Q52230::CHUNK_REMOTESYNTH& image) { return std::make_unique<Q52230::CHUNK_REMOTESYNTH>(image); }

inline bool Same(const Q52230::CHUNK_REMOTESYNTH& a, const Q52230::CHUNK_REMOTESYNTH& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string Flags(const Q52230::CDirtyFlagSet& d) {
  return "programs " + d.programDirty.to_string() + " combinations " + d.combinationDirty.to_string() + " kits " +
         std::to_string(d.drumKitDirty) + " patterns " + std::to_string(d.arpPatternDirty) + " global " +
         std::to_string(d.globalDirty) + " current " + std::to_string(d.currentDirty) + " songs " +
         d.sequenceDirty.to_string();
}

// Bytes in memory read as a seekable stream without a copy of them.
class BytesView : public std::streambuf {
 public:
  explicit BytesView(const Bytes& b) {
    char* data = reinterpret_cast<char*>(const_cast<uint8_t*>(b.data()));
    setg(data, data, data + b.size());
  }

 protected:
  pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override {
    const off_type base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? gptr() - eback() : egptr() - eback();
    if (base + off < 0 || base + off > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + base + off, egptr());
    return pos_type(base + off);
  }
  pos_type seekpos(pos_type pos, std::ios::openmode which) override { return seekoff(off_type(pos), std::ios::beg, which); }
};

// Bytes in memory read as a file that another program cut short while it loads: seeking to the end finds the
// whole file's size, reads stop at `cut`.
class CutWhileReadBuf : public std::streambuf {
 public:
  CutWhileReadBuf(const Bytes& b, size_t cut) : size(off_type(b.size())) {
    char* data = reinterpret_cast<char*>(const_cast<uint8_t*>(b.data()));
    setg(data, data, data + std::min(cut, b.size()));
  }

 protected:
  pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override {
    const off_type held = egptr() - eback();
    const off_type base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? (beyond >= 0 ? beyond : gptr() - eback()) : size;
    const off_type to = base + off;
    if (to < 0 || to > size) return pos_type(off_type(-1));
    beyond = to > held ? to : -1;
    setg(eback(), eback() + std::min(to, held), egptr());
    return pos_type(to);
  }
  pos_type seekpos(pos_type pos, std::ios::openmode which) override { return seekoff(off_type(pos), std::ios::beg, which); }

 private:
  off_type size;
  off_type beyond = -1;  // a position past the cut, where reads find nothing
};

// A stream over bytes in memory that notes where each large read ended.
class ReadEndsBuf : public std::stringbuf {
 public:
  explicit ReadEndsBuf(const Bytes& b) : std::stringbuf(std::string(b.begin(), b.end()), std::ios::in) {}
  std::vector<size_t> ends;

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    const std::streamoff at = seekoff(0, std::ios::cur, std::ios::in);
    const std::streamsize got = std::stringbuf::xsgetn(s, n);
    if (got >= 4096) ends.push_back(size_t(at + got));
    return got;
  }
};

}  // namespace persist_test

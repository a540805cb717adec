// The file code against baselines measured in the same run: archive encode and decode of a program
// bank against liblhasa's decode of the same coded data (memcpy where it is missing), the encoder
// against its own decode on a whole memory image and that decode against memcpy, .PCG write and read
// and a type 1 stream's save and load against memcpy of the same bytes, and both through real files
// against plain write(2) and read(2) of the same bytes, beside the least any comparing reader must do
// (BM_PcgFilePieces*, BM_StreamFilePiecesCompared) and the whole load a user waits for (BM_PcgLoadFile).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <streambuf>
#include <vector>

#include "bench/Ratio.h"
#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileInStream.h"
#include "persist/FileLoader.h"
#include "persist/Pcg.h"
#include "persist/Persist.h"
#include "persist/PieceBuffer.h"
#include "persist/VaelArchiver.h"
#include "sim/SimMemory.h"
#include "tests/support/QuietFileLoadHost.h"

#ifdef ZEMRA_HAVE_LHASA
#include <lhasa.h>
#endif

using namespace Q52230;

namespace {

// A fixed buffer as a seekable stream, so the benchmarks measure our code and not string growth.
class MemoryBuf : public std::streambuf {
 public:
  explicit MemoryBuf(std::vector<char>& bytes) {
    setp(bytes.data(), bytes.data() + bytes.size());
    setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
  }

 protected:
  pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override {
    const off_type size = epptr() - pbase();
    char* base = pbase();
    const off_type cur = (which & std::ios::out) ? pptr() - base : gptr() - eback();
    const off_type pos = dir == std::ios::beg ? off : dir == std::ios::cur ? cur + off : size + off;
    if (pos < 0 || pos > size) return pos_type(off_type(-1));
    if (which & std::ios::out) {
      setp(base, epptr());
      pbump(int(pos));
    }
    if (which & std::ios::in) setg(eback(), eback() + pos, egptr());
    return pos_type(pos);
  }
  pos_type seekpos(pos_type pos, std::ios::openmode which) override { return seekoff(off_type(pos), std::ios::beg, which); }
};

CHUNK_REMOTESYNTH* Image() {
  static CHUNK_REMOTESYNTH* image = [] {
    auto* i = new CHUNK_REMOTESYNTH();
    InitAllChunk(i);
    return i;
  }();
  return image;
}

const uint8_t* ProgramBank() { return Image()->prog[0][0].b; }

std::vector<unsigned char>& CodedBank() {
  static std::vector<unsigned char> coded = [] {
    unsigned size = 0;
    std::unique_ptr<unsigned char[]> a(CVaelArchiver::compressData(ProgramBank(), SIZE_PROGBANK, &size));
    return std::vector<unsigned char>(a.get(), a.get() + size);
  }();
  return coded;
}

void MemcpyBench(benchmark::State& state, size_t n) {
  std::vector<char> from(n, 1), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * n));
}

void BM_Memcpy_ProgramBank(benchmark::State& state) { MemcpyBench(state, SIZE_PROGBANK); }
void BM_Memcpy_Pcg(benchmark::State& state) { MemcpyBench(state, kPcgFileSize); }
void BM_Memcpy_Type1Stream(benchmark::State& state) { MemcpyBench(state, 4795270); }

void BM_ArchiveEncode_ProgramBank(benchmark::State& state) {
  for (auto _ : state) {
    unsigned size = 0;
    std::unique_ptr<unsigned char[]> a(CVaelArchiver::compressData(ProgramBank(), SIZE_PROGBANK, &size));
    benchmark::DoNotOptimize(a.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * SIZE_PROGBANK));
  state.counters["coded"] = double(CodedBank().size());
}

void BM_ArchiveDecode_ProgramBank(benchmark::State& state) {
  std::vector<uint8_t> out(SIZE_PROGBANK);
  for (auto _ : state) {
    if (CVaelArchiver::extractData(CodedBank().data(), CodedBank().size(), out.data(), SIZE_PROGBANK) != SIZE_PROGBANK)
      state.SkipWithError("decode failed");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * SIZE_PROGBANK));
}

#ifdef ZEMRA_HAVE_LHASA
struct Feed {
  const unsigned char* data;
  size_t left;
};

size_t FeedCoded(void* buf, size_t len, void* user) {
  auto* f = static_cast<Feed*>(user);
  const size_t n = std::min(len, f->left);
  std::memcpy(buf, f->data, n);
  f->data += n;
  f->left -= n;
  return n;
}

void BM_LhasaDecode_ProgramBank(benchmark::State& state) {
  std::vector<uint8_t> out(SIZE_PROGBANK);
  char method[] = "-lh5-";
  LHADecoderType* type = lha_decoder_for_name(method);
  for (auto _ : state) {
    Feed feed{CodedBank().data() + 16, CodedBank().size() - 16};
    LHADecoder* d = lha_decoder_new(type, FeedCoded, &feed, SIZE_PROGBANK);
    size_t got = 0;
    while (got < out.size()) {
      const size_t n = lha_decoder_read(d, out.data() + got, out.size() - got);
      if (n == 0) break;
      got += n;
    }
    lha_decoder_free(d);
    if (got != SIZE_PROGBANK || std::memcmp(out.data(), ProgramBank(), got) != 0) state.SkipWithError("lhasa differs");
  }
  state.SetBytesProcessed(int64_t(state.iterations() * SIZE_PROGBANK));
}
BENCHMARK(BM_LhasaDecode_ProgramBank);
#endif

void BM_PcgWrite(benchmark::State& state) {
  std::vector<char> bytes(kPcgFileSize);
  for (auto _ : state) {
    MemoryBuf buf(bytes);
    std::ostream out(&buf);
    if (!CExportPcg(Image(), out).saveAs(FTYPE_PCG_EXPORT) || !out) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kPcgFileSize));
}

void BM_PcgRead(benchmark::State& state) {
  std::vector<char> bytes(kPcgFileSize);
  {
    MemoryBuf buf(bytes);
    std::ostream out(&buf);
    CExportPcg(Image(), out).saveAs(FTYPE_PCG_EXPORT);
  }
  auto target = std::make_unique<CHUNK_REMOTESYNTH>(*Image());
  for (auto _ : state) {
    MemoryBuf buf(bytes);
    std::istream in(&buf);
    CDirtyFlagSet dirty;
    if (!CImportPcg(target.get(), dirty).import(in)) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kPcgFileSize));
}

PERSISTPARAMS Type1(CHUNK_REMOTESYNTH* image) {
  PERSISTPARAMS p{};
  p.type = FTYPE_ALL;
  p.image = image;
  return p;
}

void BM_SaveStream_Type1(benchmark::State& state) {
  std::vector<char> bytes(4795270);
  const PERSISTPARAMS p = Type1(Image());
  for (auto _ : state) {
    MemoryBuf buf(bytes);
    std::ostream out(&buf);
    if (PersistSaveStream(out, &p) != 1) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void BM_LoadStream_Type1(benchmark::State& state) {
  std::vector<char> bytes(4795270);
  {
    MemoryBuf buf(bytes);
    std::ostream out(&buf);
    const PERSISTPARAMS p = Type1(Image());
    PersistSaveStream(out, &p);
  }
  auto target = std::make_unique<CHUNK_REMOTESYNTH>(*Image());
  for (auto _ : state) {
    MemoryBuf buf(bytes);
    std::istream in(&buf);
    PERSISTPARAMS p = Type1(target.get());
    CDirtyFlagSet dirty;
    PersistLoadStream(in, &p, dirty);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

// The whole memory image coded, against decoding the same coded form; "ratio" is coded over plain size.
void ArchiveEncodeAgainstDecode(benchmark::State& state, const CHUNK_REMOTESYNTH& image) {
  const auto* plain = reinterpret_cast<const uint8_t*>(&image);
  const unsigned size = sizeof image;
  unsigned codedSize = 0;
  std::unique_ptr<unsigned char[]> coded(CVaelArchiver::compressData(plain, size, &codedSize));
  auto out = std::make_unique_for_overwrite<uint8_t[]>(size);
  MeasureAgainst(
      state, "x_decode",
      [&](int) {
        unsigned n = 0;
        std::unique_ptr<unsigned char[]> a(CVaelArchiver::compressData(plain, size, &n));
        benchmark::DoNotOptimize(a.get());
      },
      [&] {
        if (CVaelArchiver::extractData(coded.get(), codedSize, out.get(), size) != size)
          state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
      });
  state.counters["ratio"] = double(codedSize) / size;
}

void BM_ArchiveEncode_InitialImage(benchmark::State& state) { ArchiveEncodeAgainstDecode(state, *Image()); }

// The simulated instrument's memory: the initial records with a quarter of their parameters varied.
CHUNK_REMOTESYNTH& SimulatedMemory() {
  static auto* memory = [] {
    auto* m = new zemra::sim::SimMemory();
    zemra::sim::SeedMemory(*m, 1, 0);
    return m;
  }();
  return memory->image;
}

void BM_ArchiveEncode_SimulatedMemory(benchmark::State& state) { ArchiveEncodeAgainstDecode(state, SimulatedMemory()); }

// The decode a restore waits for: the simulated memory's coded form (the blocks of a full saved state, as
// one archive) expanded, in bytes out a second, against memcpy of the same bytes.
void BM_ArchiveDecode_SimulatedMemory(benchmark::State& state) {
  const auto* plain = reinterpret_cast<const uint8_t*>(&SimulatedMemory());
  const unsigned size = sizeof(CHUNK_REMOTESYNTH);
  unsigned codedSize = 0;
  std::unique_ptr<unsigned char[]> coded(CVaelArchiver::compressData(plain, size, &codedSize));
  auto out = std::make_unique_for_overwrite<uint8_t[]>(size);
  auto copy = std::make_unique_for_overwrite<uint8_t[]>(size);
  MeasureAgainst(
      state, "x_memcpy",
      [&](int) {
        if (CVaelArchiver::extractData(coded.get(), codedSize, out.get(), size) != size)
          state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
      },
      [&] {
        std::memcpy(copy.get(), plain, size);
        benchmark::ClobberMemory();
      });
  state.SetBytesProcessed(int64_t(state.iterations() * size));
  state.counters["coded"] = double(codedSize);
}

// Temporary files of this process; removed at exit.
class TempFile {
 public:
  TempFile() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/zemra-bench-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
  }
  ~TempFile() { unlink(path.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path;
};

// A file's bytes in memory that starts `offset` bytes into a cache line. Where a buffer starts changes how
// fast the kernel copies into and out of it (about a tenth), and a vector starts wherever the allocator
// put it: the plain reads and writes use memory that starts a line, the case the kernel copies fastest.
class FileBytes {
 public:
  explicit FileBytes(const std::vector<char>& from, size_t offset = 0) : storage(from.size() + CPieceBuffer::kLineBytes) {
    bytes = storage.data() + ((offset - reinterpret_cast<uintptr_t>(storage.data())) & (CPieceBuffer::kLineBytes - 1));
    length = from.size();
    std::memcpy(bytes, from.data(), length);
  }
  FileBytes(FileBytes&&) = default;  // the vector's memory moves with it
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  char* data() { return bytes; }
  const char* data() const { return bytes; }
  size_t size() const { return length; }

 private:
  std::vector<char> storage;
  char* bytes;
  size_t length;
};

void PlainWrite(const std::string& path, const FileBytes& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  if (fd >= 0) close(fd);
}

void PlainRead(const std::string& path, FileBytes& bytes) {
  const int fd = open(path.c_str(), O_RDONLY);
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  if (fd >= 0) close(fd);
  benchmark::ClobberMemory();
}

FileBytes SavedBytes(const PERSISTPARAMS& p, size_t size) {
  std::vector<char> bytes(size);
  MemoryBuf buf(bytes);
  std::ostream out(&buf);
  PersistSaveStream(out, &p);
  return FileBytes(bytes);
}

// An image (the initial one unless given) saved as one file type into a temporary file, with its bytes kept
// for the plain I/O.
struct SavedFile {
  SavedFile(FTYPE type, size_t size, CHUNK_REMOTESYNTH* from = Image()) : bytes(SavedBytes(WithType(type, from), size)) {
    PlainWrite(file.path, bytes);
  }
  static PERSISTPARAMS WithType(FTYPE type, CHUNK_REMOTESYNTH* from) {
    PERSISTPARAMS p = Type1(from);
    p.type = type;
    return p;
  }
  FileBytes bytes;
  TempFile file;
};

// Saving to a real file as the editor does, against a plain write of the same bytes to another file.
void SaveFileAgainstPlainWrite(benchmark::State& state, FTYPE type, size_t size) {
  PERSISTPARAMS p = Type1(Image());
  p.type = type;
  const FileBytes bytes = SavedBytes(p, size);
  TempFile file, plain;
  MeasureAgainst(
      state, "x_plain_write",
      [&](int) {
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        if (PersistSaveStream(out, &p) != 1) state.SkipWithError("save failed");
      },
      [&] { PlainWrite(plain.path, bytes); });
  state.SetBytesProcessed(int64_t(state.iterations() * size));
}

// Loading from a real file as the editor does, against a plain read of the same file.
void LoadFileAgainstPlainRead(benchmark::State& state, FTYPE type, size_t size) {
  SavedFile saved(type, size);
  FileBytes& bytes = saved.bytes;
  const TempFile& file = saved.file;
  auto target = std::make_unique<CHUNK_REMOTESYNTH>(*Image());
  MeasureAgainst(
      state, "x_plain_read",
      [&](int) {
        CFileInStream in(file.path.c_str());
        PERSISTPARAMS p = Type1(target.get());
        CDirtyFlagSet dirty;
        if (PersistLoadStream(in, &p, dirty) != 1) state.SkipWithError("load failed");
      },
      [&] { PlainRead(file.path, bytes); });
  state.SetBytesProcessed(int64_t(state.iterations() * size));
}

// A .PCG that differs from the image in every bank, as when a musician loads another set of sounds: two
// files, each loaded over what the other left, against a plain read of the file being loaded into the same
// memory each time, as in the other figures. BM_PcgReadFile, the initial image read over itself, is the
// other end: every byte compared, none copied.
void BM_PcgReadFileDiffers(benchmark::State& state) {
  SavedFile files[2] = {{FTYPE_PCG_EXPORT, kPcgFileSize}, {FTYPE_PCG_EXPORT, kPcgFileSize, &SimulatedMemory()}};
  auto target = std::make_unique<CHUNK_REMOTESYNTH>(*Image());
  SavedFile* loading = &files[0];
  MeasureAgainst(
      state, "x_plain_read", [&](int round) { loading = &files[round % 2]; },
      [&](int) {
        CFileInStream in(loading->file.path.c_str());
        PERSISTPARAMS p = Type1(target.get());
        CDirtyFlagSet dirty;
        if (PersistLoadStream(in, &p, dirty) != 1) state.SkipWithError("load failed");
        if (dirty.programDirty.count() != NUM_PROGBANKS || dirty.combinationDirty.count() != NUM_COMBIBANKS ||
            !dirty.drumKitDirty || !dirty.arpPatternDirty || !dirty.globalDirty)
          state.SkipWithError("a bank did not change");
      },
      [&] { PlainRead(loading->file.path, files[0].bytes); });
  state.SetBytesProcessed(int64_t(state.iterations() * kPcgFileSize));
}

// A .PCG loaded as the user loads it (the model's loader: working copy, load, put into the image), against
// the same plain read.
void BM_PcgLoadFile(benchmark::State& state) {
  SavedFile saved(FTYPE_PCG_EXPORT, kPcgFileSize);
  FileBytes& bytes = saved.bytes;
  const TempFile& file = saved.file;
  auto image = std::make_unique<CHUNK_REMOTESYNTH>(*Image());
  QuietFileLoadHost host(image.get());
  MeasureAgainst(
      state, "x_plain_read",
      [&](int) {
        if (CFileLoader(host).LoadFile(file.path.c_str(), 0) != 1) state.SkipWithError("load failed");
      },
      [&] { PlainRead(file.path, bytes); });
  state.SetBytesProcessed(int64_t(state.iterations() * kPcgFileSize));
}

// What stands under the .PCG and stream reads: any reader that compares the file with the image does at
// least the kernel's copy of the file, a piece at a time, into one buffer that stays in the cache, and a
// comparison of each piece with the image. Both against the same plain read; the image here is a copy of the file's
// bytes, so that every comparison runs its whole length.
void PiecesAgainstPlainRead(benchmark::State& state, bool compare, FTYPE type = FTYPE_PCG_EXPORT,
                            size_t size = kPcgFileSize) {
  SavedFile saved(type, size);
  FileBytes& bytes = saved.bytes;
  const TempFile& file = saved.file;
  const std::vector<char> image(bytes.data(), bytes.data() + bytes.size());
  CPieceBuffer piece;
  MeasureAgainst(
      state, "x_plain_read",
      [&](int) {
        const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        bool differs = false;
        while (fd >= 0 && done < image.size()) {
          uint8_t* into = piece.at(done);
          const ssize_t n = pread(fd, into, std::min(piece.size(), image.size() - done), off_t(done));
          if (n <= 0) break;
          if (compare) differs |= std::memcmp(image.data() + done, into, size_t(n)) != 0;
          done += size_t(n);
        }
        if (fd >= 0) close(fd);
        if (done != image.size() || differs) state.SkipWithError("pieces differ");
        benchmark::ClobberMemory();
      },
      [&] { PlainRead(file.path, bytes); });
  state.SetBytesProcessed(int64_t(state.iterations() * size));
}

// A plain read into memory that starts 16 bytes into a cache line, where the allocator puts a large
// vector, against the plain read of the other figures: what a baseline in such memory would change.
void BM_PlainReadOffLine(benchmark::State& state) {
  SavedFile saved(FTYPE_PCG_EXPORT, kPcgFileSize);
  FileBytes& bytes = saved.bytes;
  const TempFile& file = saved.file;
  FileBytes offLine(std::vector<char>(kPcgFileSize), 16);
  MeasureAgainst(
      state, "x_plain_read", [&](int) { PlainRead(file.path, offLine); }, [&] { PlainRead(file.path, bytes); });
  state.SetBytesProcessed(int64_t(state.iterations() * kPcgFileSize));
}

void BM_PcgFilePiecesCompared(benchmark::State& state) { PiecesAgainstPlainRead(state, true); }
void BM_PcgFilePiecesCopied(benchmark::State& state) { PiecesAgainstPlainRead(state, false); }
void BM_StreamFilePiecesCompared(benchmark::State& state) { PiecesAgainstPlainRead(state, true, FTYPE_ALL, 4795270); }

void BM_PcgWriteFile(benchmark::State& state) { SaveFileAgainstPlainWrite(state, FTYPE_PCG_EXPORT, kPcgFileSize); }
void BM_PcgReadFile(benchmark::State& state) { LoadFileAgainstPlainRead(state, FTYPE_PCG_EXPORT, kPcgFileSize); }
void BM_SaveStreamFile_Type1(benchmark::State& state) { SaveFileAgainstPlainWrite(state, FTYPE_ALL, 4795270); }
void BM_LoadStreamFile_Type1(benchmark::State& state) { LoadFileAgainstPlainRead(state, FTYPE_ALL, 4795270); }

}  // namespace

BENCHMARK(BM_ArchiveEncode_SimulatedMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveDecode_SimulatedMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveEncode_InitialImage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcgWriteFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcgReadFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcgReadFileDiffers)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcgLoadFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcgFilePiecesCompared)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcgFilePiecesCopied)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadOffLine)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStreamFile_Type1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStreamFile_Type1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamFilePiecesCompared)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_ProgramBank);
BENCHMARK(BM_ArchiveEncode_ProgramBank);
BENCHMARK(BM_ArchiveDecode_ProgramBank);
BENCHMARK(BM_Memcpy_Pcg);
BENCHMARK(BM_PcgWrite);
BENCHMARK(BM_PcgRead);
BENCHMARK(BM_Memcpy_Type1Stream);
BENCHMARK(BM_SaveStream_Type1);
BENCHMARK(BM_LoadStream_Type1);

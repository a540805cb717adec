// Stream headers, and saving, loading and recognising whole streams.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "framework/Trace.h"
#include "model/RemoteSynthChunk.h"
#include "persist/BigEndian.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileInStream.h"
#include "persist/Pcg.h"
#include "persist/Persist.h"

namespace Q52230 {

namespace {

// One row per native tag. The size field of a header leaves out its first 8 bytes, so minimumSize
// still counts the header's other 24: 1920 for "trp " means at least 1896 bytes of body.
struct NativeType {
  FTYPE type;
  // The trailing space is part of a short tag; the terminator is neither written nor compared.
  char tag[5];
  // Goes into new headers only; a load follows the version it finds in the stream.
  // SaveStreamNativeBody lays every body out as version 2, which matters only to the layouts of
  // "tra " and "trx ", so those two rows have to say 2 as well.
  uint32_t version;
  uint32_t minimumSize;  // smallest size field a stream of this tag may have
  const char* extension;
};

// Searched by type when saving and by tag when loading. "trx " has no minimum of its own because
// the filter at the start of its body decides how much follows.
constexpr NativeType kTypes[] = {
    {FTYPE_ALL, "tra ", 2, 4795260, ".ZMRall"},     {FTYPE_SELECTEDBANKS, "trx ", 2, 0, nullptr},
    {FTYPE_ALLPROGRAMS, "trpa", 1, 1446940, ".ZMRapr"}, {FTYPE_ALLCOMBIS, "trca", 1, 1345564, ".ZMRacm"},
    {FTYPE_ALLMULTIS, "trma", 1, 336924, ".ZMRasq"},  {FTYPE_PROGBANK, "trpb", 1, 241180, ".ZMRbpr"},
    {FTYPE_COMBIBANK, "trcb", 1, 336412, ".ZMRbcm"}, {FTYPE_PROGRAM, "trp ", 1, 1920, ".ZMRpr"},
    {FTYPE_COMBI, "trc ", 1, 2664, ".ZMRcm"},        {FTYPE_MULTI, "trm ", 1, 2664, ".ZMRsq"},
    {FTYPE_ALLDRUMKITS, "trda", 1, 1205404, ".ZMRadk"}, {FTYPE_ALLARPPATTERNS, "trua", 2, 435900, ".ZMRaap"},
    {FTYPE_DRUMKIT, "trd ", 1, 25140, ".ZMRdk"},     {FTYPE_ARPPATTERN, "tru ", 1, 452, ".ZMRap"},
};

// Types 15 to 18 wrap the native stream of types 2, 8, 9 and 10.
FTYPE NativeOf(FTYPE type) {
  switch (type) {
    case FTYPE_VSTBANK: return FTYPE_SELECTEDBANKS;
    case FTYPE_VSTPROGRAM: return FTYPE_PROGRAM;
    case FTYPE_VSTCOMBI: return FTYPE_COMBI;
    case FTYPE_VSTMULTI: return FTYPE_MULTI;
    default: return type;
  }
}

// Accepts wrapped types too: FTYPE_VSTPROGRAM finds the "trp " row. Null for a type without a
// native stream, such as the .PCG ones.
const NativeType* Find(FTYPE type) {
  for (const NativeType& t : kTypes)
    if (t.type == NativeOf(type)) return &t;
  return nullptr;
}

// With eofbit in the mask, a body that ends early raises the stream's own failure at the read that
// ran short.
constexpr std::ios::iostate kThrowAll = std::ios::badbit | std::ios::failbit | std::ios::eofbit;

// Puts a stream's exception mask back when a load or save leaves, however it leaves.
template <class Stream>
class ExceptionMask {
 public:
  explicit ExceptionMask(Stream& s) : stream(s), saved(s.exceptions()) {}
  ~ExceptionMask() {
    try {
      // Setting a mask throws at once if the stream is already in a state it covers, and an
      // exception leaving a destructor would end the program.
      stream.exceptions(saved);
    } catch (...) {
      // The state that the restored mask would raise is left for the caller to see.
    }
  }

 private:
  Stream& stream;
  std::ios::iostate saved;
};

void Rewind(std::istream& in, std::streampos start) {
  // Must come before the seek: a probe that ran short leaves failbit set, and seekg does nothing
  // on a failed stream.
  in.clear();
  in.seekg(start);
}

// The .PCG file type of the stream's first 28 bytes, or none.
FTYPE PcgType(std::istream& in) {
  int kind = -1;
  if (!CImportPcg::getPcgStreamInfoEx(in, &kind)) return FTYPE_NONE;
  // Any other kind counts as not recognised.
  return kind == 0 ? FTYPE_PCG_R17 : kind == 2 ? FTYPE_PCG_EXPORT : FTYPE_NONE;
}

}  // namespace

const char* FileExtension(FTYPE type) {
  if (type == FTYPE_PCG || type == FTYPE_PCG_EXPORT || type == FTYPE_PCG_R17) return ".PCG";
  // Has to precede Find, which would map a wrapped type to its native row and give
  // FTYPE_VSTPROGRAM the extension ".ZMRpr".
  if (type >= FTYPE_VSTBANK) return nullptr;
  const NativeType* t = Find(type);
  return t ? t->extension : nullptr;
}

// Covers the exits that skip finish(), such as a body writer that returned false.
ChunkWrite::~ChunkWrite() {
  if (finished) return;
  try {
    finish();
  } catch (...) {
    // Unwinding from a failed write: the size field of a broken stream does not matter.
  }
}

void ChunkWrite::finish() {
  // Set before any output, so that the destructor does not try again after a finish() that threw.
  finished = true;
  const std::streampos end = out.tellp();
  out.seekp(start + std::streamoff(4));
  // With a bank header at 0, the native stream at 160 and the end at 1160, the inner chunk writes
  // 992 at 164 and the outer one 1152 at 4.
  WriteBE32(out, uint32_t(end - start - 8));
  // Without this the next tellp() would give 8 bytes past the chunk's start, and an enclosing
  // chunk would measure its size from there.
  out.seekp(end);
}

// Bytes 4 to 7 stay zero here; the caller's ChunkWrite, made before this call, fills them in. A
// wrapped type gets the tag of its native type.
bool SaveStreamNativeHeader(std::ostream& out, const PERSISTPARAMS* p) {
  const NativeType* t = p ? Find(p->type) : nullptr;
  if (t == nullptr || p->type > FTYPE_VSTMULTI) return false;
  uint8_t h[kNativeHeaderSize] = {};
  std::memcpy(h, t->tag, 4);
  PutBE32(h + 8, t->version);
  std::memcpy(h + 16, "VZMR", 4);
  WriteBytes(out, h, sizeof h);
  return true;
}

bool SaveStreamVSTHeader(std::ostream& out, const PERSISTPARAMS* p) {
  if (p == nullptr || p->type < FTYPE_VSTBANK || p->type > FTYPE_VSTMULTI) return false;
  const bool bank = p->type == FTYPE_VSTBANK;
  // Sized for the longer header; the program, combination and multi types write only its first 60
  // bytes.
  uint8_t h[kVSTBankHeaderSize] = {};
  std::memcpy(h, "Ccnk", 4);
  std::memcpy(h + 8, bank ? "FBCh" : "FPCh", 4);
  std::memcpy(h + 16, "VZMR", 4);
  WriteBytes(out, h, bank ? kVSTBankHeaderSize : kVSTProgramHeaderSize);
  return true;
}

// The outputs may be null and are set only on a match, which leaves the read position at the body.
// After a failure the position is wherever the read stopped, so the caller rewinds before the next
// probe.
bool ParseStreamNativeHeader(std::istream& in, FTYPE* type, unsigned char* product, int* version) {
  uint8_t h[kNativeHeaderSize];
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (in.gcount() != std::streamsize(sizeof h) || std::memcmp(h + 16, "VZMR", 4) != 0) return false;
  for (const NativeType& t : kTypes) {
    if (std::memcmp(h, t.tag, 4) != 0) continue;
    // Tags are unique, so a size below the minimum ends the search: "trp " with 1919 is refused.
    if (GetBE32(h + 4) < t.minimumSize) return false;
    if (type) *type = t.type;
    if (product) *product = kProductZemra;
    if (version) *version = int32_t(GetBE32(h + 8));
    return true;
  }
  return false;
}

bool ParseStreamVSTHeader(std::istream& in) {
  const std::streampos start = in.tellg();
  uint8_t h[28];
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (in.gcount() != std::streamsize(sizeof h) || std::memcmp(h, "Ccnk", 4) != 0 || std::memcmp(h + 16, "VZMR", 4) != 0)
    return false;
  uint32_t size = 0;
  if (std::memcmp(h + 8, "FBCh", 4) == 0) size = kVSTBankHeaderSize;
  else if (std::memcmp(h + 8, "FPCh", 4) == 0) size = kVSTProgramHeaderSize;
  else return false;
  // Counted from the header's start, not from the 28 bytes just read, so the native header comes
  // next, at 160 or 60.
  in.seekg(start + std::streamoff(size));
  return bool(in);
}

// A null request counts as FTYPE_NONE and fails like any unknown type. The mask guard stands
// outside the try block, so the caller's mask returns after the failure has been traced.
int PersistSaveStream(std::ostream& out, const PERSISTPARAMS* p) {
  ExceptionMask<std::ostream> mask(out);
  try {
    // An error left from earlier use would otherwise make the next line throw before anything is
    // written.
    out.clear();
    out.exceptions(std::ios::badbit | std::ios::failbit);
    const FTYPE type = p ? p->type : FTYPE_NONE;
    if (type >= FTYPE_ALL && type <= FTYPE_ARPPATTERN) {
      ChunkWrite chunk(out);
      if (!SaveStreamNativeHeader(out, p) || !SaveStreamNativeBody(out, p)) throw std::runtime_error("save native failed");
      // Called here rather than left to the destructor, which swallows exceptions: a size field
      // that could not be written must make the save return 0.
      chunk.finish();
    } else if (type >= FTYPE_VSTBANK && type <= FTYPE_VSTMULTI) {
      ChunkWrite outer(out);
      if (!SaveStreamVSTHeader(out, p)) throw std::runtime_error("save VST failed");
      // Made after the VST header is out, because its start has to be the first byte of the native
      // header.
      ChunkWrite inner(out);
      if (!SaveStreamNativeHeader(out, p) || !SaveStreamNativeBody(out, p)) throw std::runtime_error("save VST failed");
      inner.finish();
      outer.finish();
    } else if (type == FTYPE_PCG_EXPORT) {
      return CExportPcg(p->image, out).saveAs(type) ? 1 : 0;
    } else {
      throw fileioerror("invalid argument");
    }
    return 1;
  } catch (const std::exception& e) {
    TRACE("FileIO: Save failed, %s\n", e.what());
  } catch (...) {
    TRACE("FileIO: Save failed, unknown error\n");
  }
  return 0;
}

// A body ends where its stream's header says, at most with the zeros a save writes after the last region:
// a stream whose header names bytes it does not have, or other bytes after its body, is no stream we wrote.
static void ReadToStreamEnd(std::istream& in, std::streampos header) {
  // The body reader does not read the four trailing zeros, so they are usually what is left to
  // check here; a stream that stops right before them passes too, provided its size field agrees.
  const std::streampos body = in.tellg();
  in.seekg(header + std::streamoff(4));
  uint8_t length[4];
  in.read(reinterpret_cast<char*>(length), sizeof length);
  // A header at 60 with a size of 1920 ends at 60 + 8 + 1920 = 1988.
  const std::streampos end = header + std::streamoff(8) + std::streamoff(GetBE32(length));
  if (body > end) throw fileioerror("stream longer than its header says");
  in.seekg(body);
  char rest[4096];
  for (std::streamoff left = end - body; left > 0;) {
    const std::streamsize n = std::streamsize(std::min<std::streamoff>(left, sizeof rest));
    // The caller has set kThrowAll, so a size field that points past the real end throws here.
    in.read(rest, n);
    for (std::streamsize i = 0; i < n; ++i)
      if (rest[i] != 0) throw fileioerror("bytes after the stream's body");
    left -= n;
  }
}

int PersistLoadStream(std::istream& in, PERSISTPARAMS* p, CDirtyFlagSet& dirty) {
  if (p == nullptr || p->image == nullptr) throw fileioerror("invalid argument");
  ExceptionMask<std::istream> mask(in);
  in.clear();
  const std::streampos start = in.tellg();
  // Flags reach the caller only when the whole stream was read.
  CDirtyFlagSet changes = dirty;
  FTYPE type = FTYPE_NONE;
  int version = 0;
  if (ParseStreamNativeHeader(in, &type, nullptr, &version)) {
    // Set only once a header has matched, so that it does not turn a short probe into a failure
    // when another format may still fit.
    in.exceptions(kThrowAll);
    // Needed before the body is read, since LoadStreamNativeBody picks its layout by this type.
    p->type = type;
    if (!LoadStreamNativeBody(in, version, p, changes)) throw fileioerror("load native failed");
    ReadToStreamEnd(in, start);
  } else if (Rewind(in, start); ParseStreamVSTHeader(in)) {
    in.exceptions(kThrowAll);
    // The inner header's size is the one checked against the body; the size in the VST header is
    // not looked at.
    const std::streampos native = in.tellg();
    if (!ParseStreamNativeHeader(in, &type, nullptr, &version)) throw fileioerror("load VST failed");
    p->type = type;
    if (!LoadStreamNativeBody(in, version, p, changes)) throw fileioerror("load VST failed");
    ReadToStreamEnd(in, native);
  } else if (Rewind(in, start); (p->type = PcgType(in)) != FTYPE_NONE) {
    // Recognition has used up the first bytes, and the import starts from the beginning.
    Rewind(in, start);
    in.exceptions(kThrowAll);
    CImportPcg reader(p->image, changes);
    if (!reader.import(in)) throw fileioerror("load PCG failed", reader.lastError());
  } else {
    Rewind(in, start);
    // The last probe has already set the request's type to FTYPE_NONE.
    throw fileioerror("unknown format");
  }
  // Masks off first, so that neither the state left by the read nor the rewind can throw before
  // the flags are handed over.
  in.exceptions(std::ios::goodbit);
  Rewind(in, start);
  dirty = changes;
  return 1;
}

bool PersistFindStreamType(std::istream& in, FTYPE* type, unsigned char* product) {
  ExceptionMask<std::istream> mask(in);
  FTYPE found = FTYPE_NONE;
  unsigned char prod = 0;
  try {
    // Probes report a short stream by returning false, so the caller's mask must not make them
    // throw.
    in.exceptions(std::ios::goodbit);
    in.clear();
    const std::streampos start = in.tellg();
    // After a native or wrapped match the read position stays at the body; a caller that goes on
    // to load from the same stream has to seek back itself.
    if (ParseStreamNativeHeader(in, &found, &prod, nullptr)) {
      // found
    } else if (Rewind(in, start); ParseStreamVSTHeader(in) && ParseStreamNativeHeader(in, &found, &prod, nullptr)) {
      // found
    } else if (Rewind(in, start); (found = PcgType(in)) != FTYPE_NONE) {
      prod = found == FTYPE_PCG_R17 ? kProductR17 : kProductZemra;
    } else {
      Rewind(in, start);
      found = FTYPE_NONE;
      prod = 0;
    }
  } catch (...) {
    // An exception from any probe gives the same answer as an unknown format.
    found = FTYPE_NONE;
    prod = 0;
  }
  if (type) *type = found;
  if (product) *product = prod;
  return found != FTYPE_NONE;
}

// A file that cannot be opened gives the same result as one whose content is not recognised.
bool PersistFindStreamType(const char* path, FTYPE* type, unsigned char* product) {
  CFileInStream in(path);
  if (!in) {
    if (type) *type = FTYPE_NONE;
    if (product) *product = 0;
    return false;
  }
  return PersistFindStreamType(in, type, product);
}

}  // namespace Q52230

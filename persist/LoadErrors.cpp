// The reader's short codes and the stream's own failures, turned into what the user can act on: the
// file's name and whether it is missing, empty, cut short, damaged, or not a file of this instrument.
#include "persist/LoadErrors.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "compat/OutputFile.h"
#include "persist/BigEndian.h"
#include "model/RemoteSynthChunk.h"
#include "persist/FileInStream.h"
#include "persist/PersistTypes.h"

namespace Q52230 {

namespace {

// The shortest stream that holds anything: a type tag and a size.
constexpr int64_t kShortest = 5;
constexpr size_t kHead = 28;

// Quoted, with the bytes that would break the sentence (newlines, bytes not UTF-8) escaped.
std::string Named(const char* path) { return compat::QuotedPath(path); }

std::string Cut(const char* path, int64_t size, int64_t expected) {
  return "The file " + Named(path) + " is cut short: it holds " + std::to_string(size) + " of its " +
         std::to_string(expected) + " bytes, so nothing was loaded.";
}

bool IsPcg(const uint8_t* h) { return std::memcmp(h, "VAEL", 4) == 0; }
// The editor's own streams carry the model's tag at offset 16, bare or inside a host chunk.
bool IsStreamOfAnotherModel(const uint8_t* h) {
  const bool stream = (h[0] == 't' && h[1] == 'r') || std::memcmp(h, "Ccnk", 4) == 0;
  return stream && h[16] == 'V' && std::memcmp(h + 16, "VZMR", 4) != 0;
}

}  // namespace

std::string OpenFailureText(const char* path) {
  struct stat st{};
  if (::stat(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "The file " + Named(path) + " was not found.";
    return "The file " + Named(path) + " could not be opened: " + std::strerror(errno) + ".";
  }
  if (S_ISDIR(st.st_mode)) return Named(path) + " is a folder, not a file.";
  if (!S_ISREG(st.st_mode)) return Named(path) + " is not a regular file.";
  if (st.st_size == 0) return "The file " + Named(path) + " is empty: nothing was loaded.";
  if (st.st_size < kShortest)
    return "The file " + Named(path) + " is too short (" + std::to_string(st.st_size) +
           " bytes) to hold any data: nothing was loaded.";
  return {};
}

std::string SizeFailureText(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  uint8_t h[kHead] = {};
  const bool whole = std::fread(h, 1, sizeof h, f) == sizeof h;
  const bool sized = std::fseek(f, 0, SEEK_END) == 0;
  const int64_t size = sized ? int64_t(::ftello(f)) : -1;
  std::fclose(f);
  if (!whole || size < 0) return {};
  int64_t declared = -1;
  if (IsPcg(h)) declared = int64_t(kHead) + GetBE32(h + 20);
  else if ((h[0] == 't' && h[1] == 'r') || std::memcmp(h, "Ccnk", 4) == 0) declared = 8 + int64_t(GetBE32(h + 4));
  if (declared < 0) return {};
  const int64_t largest = std::min<int64_t>(declared, kLargestFileBytes);
  if (size <= largest) return {};
  return "The file " + Named(path) + " holds " + std::to_string(size) + " bytes, more than a file of its kind can (" +
         std::to_string(largest) + "): nothing was read.";
}

std::string ReadFailureText(const char* path, std::istream& in, const std::exception& e) {
  in.clear();
  const std::streamoff stopped = in.tellg();
  in.seekg(0, std::ios::end);
  const int64_t size = in.tellg();
  in.seekg(0);
  uint8_t h[kHead] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  const bool whole = size_t(in.gcount()) == sizeof h;
  in.clear();

  const auto* io = dynamic_cast<const fileioerror*>(&e);
  const std::string code = io ? io->what() : "";
  if (whole && IsPcg(h)) {
    if (h[4] != kProductZemra && h[4] != kProductR17)
      return Named(path) + " is a .PCG file of another instrument: it cannot be loaded.";
    const int64_t expected = int64_t(kHead) + GetBE32(h + 20);
    if (expected > size) return Cut(path, size, expected);
    std::string reason = io ? io->detail() : e.what();
    if (reason.rfind("[Import PCG] ", 0) == 0) reason.erase(0, 13);
    return "The .PCG file " + Named(path) + " is damaged" + (reason.empty() ? "" : " (" + reason + ")") +
           ": nothing was loaded.";
  }
  if (whole && IsStreamOfAnotherModel(h)) return Named(path) + " is a file of another instrument: it cannot be loaded.";
  if (code == "unknown format")
    return Named(path) + " is not a file of this editor nor a .PCG file of the instrument: it cannot be loaded.";
  if (whole) {
    // The outer chunk's size says how long the stream must be.
    const int64_t expected = 8 + int64_t(GetBE32(h + 4));
    if (expected > size) return Cut(path, size, expected);
  }
  const int64_t at = stopped >= 0 ? int64_t(stopped) : size;
  return "The file " + Named(path) + " is damaged at byte " + std::to_string(at) + ": nothing was loaded.";
}

std::string UnrecognisedFileText(const char* path) {
  std::string why = OpenFailureText(path);
  if (why.empty()) why = SizeFailureText(path);
  if (!why.empty()) return why;
  CFileInStream in(path);
  if (!in) return "The file " + Named(path) + " could not be opened: " + std::strerror(errno) + ".";
  return ReadFailureText(path, in, fileioerror("unknown format"));
}

}  // namespace Q52230

/*
 * Holds the preset store and moves it to and from disk as one block of 76800 bytes. Memory and
 * file share one layout, so saving writes the array out directly and loading copies a buffer of
 * the right size over it. Targets are kept as single bytes and go through GetTarget and SetTarget,
 * which makes the host's byte order irrelevant.
 */
#include "highlevel/HiLevelStorage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Q52230 {

uint32_t STranslatorSet::GetTarget() const {
  return uint32_t(target[0]) | uint32_t(target[1]) << 8 | uint32_t(target[2]) << 16 | uint32_t(target[3]) << 24;
}

void STranslatorSet::SetTarget(uint32_t value) {
  // Lowest byte first: 764 is 0x2FC and is stored as FC 02 00 00.
  for (int i = 0; i < 4; ++i) target[i] = uint8_t(value >> (8 * i));
}

bool STranslatorSet::HasTarget() const {
  const uint32_t t = GetTarget();
  return t >= 1 && t <= kHiLevelTargetLast;
}

std::string SHilevelParamSet::GetName() const {
  std::string text;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Spaces pass this test, so padding stays in the result: a new "S00" comes back with 21 spaces
    // behind it.
    if (b < 0x20 || b > 0x7F) break;
    text.push_back(c);
  }
  return text;
}

namespace {

SHilevelParamSet MakeInitPreset() {
  SHilevelParamSet set{};
  std::memset(set.name, ' ', sizeof set.name);
  std::memcpy(set.name, "Off", 3);
  for (STranslatorSet& slot : set.slot) slot.SetTarget(kHiLevelNoTarget);
  return set;
}

}  // namespace

const SHilevelParamSet INIT_PRESET_HILVLPARAMSET = MakeInitPreset();
HiLevelStore theHiLevelParamStorage{};

// Written beside the file and renamed over it, so that a failed or interrupted save leaves the old file whole.
bool SaveHiLevelData(const char* path) {
  if (!path) return false;
  std::string temp = std::string(path) + ".XXXXXX";
  // The directory must exist already, as mkostemp creates the file but no folders.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(theHiLevelParamStorage.data());
  size_t done = 0;
  while (done < kHiLevelFileSize) {
    // A write may take fewer bytes than asked, so the loop goes on from done; an error or 0 ends
    // it and fails the save.
    const ssize_t n = write(fd, bytes + done, kHiLevelFileSize - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  bool ok = done == kHiLevelFileSize && fsync(fd) == 0;
  // close stands first so that it runs even when ok is already false.
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path) == 0) return true;
  unlink(temp.c_str());
  return false;
}

bool LoadHiLevelImage(const void* data, size_t size) {
  if (!data || size != kHiLevelFileSize) return false;
  std::memcpy(theHiLevelParamStorage.data(), data, kHiLevelFileSize);
  return true;
}

bool LoadHiLevelData(const char* path) {
  if (!path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  // Read one byte more than a store so a long file shows; the store changes only after a whole read.
  auto buffer = std::make_unique<unsigned char[]>(kHiLevelFileSize + 1);
  // A longer file gives 76801 here, which LoadHiLevelImage refuses just as it does a short count.
  const size_t n = std::fread(buffer.get(), 1, kHiLevelFileSize + 1, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return !failed && LoadHiLevelImage(buffer.get(), n);
}

std::string HiLevelDataPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string dir;
  // A relative path is ignored, as the XDG rules ask.
  if (xdg && *xdg == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    dir = std::string(home ? home : "") + "/.local/share";
  }
  return dir + "/zemra-editor/macro-presets.bin";
}

}  // namespace Q52230

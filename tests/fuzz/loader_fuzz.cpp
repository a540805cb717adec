// The synth model's loader on arbitrary bytes, not connected and connected to a link that takes every
// send: a stream it cannot read must leave the image as it was; one it reads must leave it whole. Each
// input starts from the same image, so a finding reproduces from its input alone.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "compat/Clock.h"
#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileLoader.h"
#include "tests/fuzz/QuietLink.h"
#include "tests/support/QuietFileLoadHost.h"

using namespace Q52230;

namespace {

class Host : public QuietFileLoadHost {
 public:
  Host() : QuietFileLoadHost(&image) {}
  CHUNK_REMOTESYNTH image{};
  fuzz::QuietLink link;
  bool connected = false;
  int locks = 0;

  IRemoteMIDI* Link() override { return &link; }
  bool Connected() override { return connected; }
  void SetMultiTrack(int track) override {
    if (track < 0 || track > 15) std::abort();
  }
  void LockImage() override { ++locks; }
  void UnlockImage() override { --locks; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  compat::SetTimeScale(1e6);  // the pauses between sends cost nothing here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* host = new Host;
  static const auto* initial = new CHUNK_REMOTESYNTH(host->image);
  static auto* before = new CHUNK_REMOTESYNTH;
  host->image = *initial;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (bool connected : {false, true}) {
    host->connected = connected;
    *before = host->image;
    std::istringstream in(bytes, std::ios::binary);
    CDirtyFlagSet dirty;
    CFileLoader loader(*host);
    try {
      loader.LoadStream(in, size % 2 ? 12 : 3, false, false, dirty);
    } catch (const std::exception&) {
      if (std::memcmp(before, &host->image, sizeof *before) != 0) std::abort();
    }
    if (host->locks != 0) std::abort();
    std::istringstream chunk(bytes, std::ios::binary);
    loader.LoadStreamFromHost(chunk, size % 3 == 0, true);
  }
  return 0;
}

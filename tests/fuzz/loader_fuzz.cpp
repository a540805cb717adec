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
  // Unpacking a stream's big blocks is most of an input's time: each input takes one way in (a file or a host
  // chunk, connected or not) chosen by its size, so that every way is still tried and each input costs one load.
  const bool connected = size / 4 % 2 != 0, fromHost = size / 8 % 2 != 0;
  host->image = *initial;
  host->connected = connected;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes, std::ios::binary);
  if (fromHost) {
    CFileLoader loader(*host);
    loader.LoadStreamFromHost(in, size % 3 == 0, true);
  } else {
    CDirtyFlagSet dirty;
    CFileLoader loader(*host);
    try {
      loader.LoadStream(in, size % 2 ? 12 : 3, false, false, dirty);
    } catch (const std::exception&) {
      // A refused stream leaves the image as every input starts it.
      if (std::memcmp(initial, &host->image, sizeof *initial) != 0) std::abort();
    }
  }
  if (host->locks != 0) std::abort();
  return 0;
}

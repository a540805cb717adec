// zemra-sim: registers the simulated instrument on the virtual MIDI system, finds it the way the editor
// does, asks for its identity and its mode and state, and on request reads its whole memory or writes the
// memory image to a file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "compat/Clock.h"
#include "compat/OutputFile.h"
#include "framework/ToolArgs.h"
#include "platform/MIDIPorts.h"
#include "remote/RemoteResult.h"
#include "sim/RawHost.h"
#include "sim/SimInstrument.h"

namespace {

using namespace Q52230::SysEx;

const char kUsage[] =
    "usage: zemra-sim [--seed N] [--channel 0-15] [--rate BYTES_PER_SECOND] [--receive-all] [--image FILE] [--help]\n"
    "  --rate         limits both directions, e.g. 3125 for DIN MIDI\n"
    "  --receive-all  reads the whole memory with the dump requests of a receive-all\n"
    "  --image FILE   writes the instrument's memory image (4,795,102 bytes) to FILE\n";

// Shows at most the first 16 bytes, while the count in brackets is the full size: a 20-byte reply
// prints 16 hex pairs and then " ...". An empty reply prints as "(0 bytes):" with nothing after
// it.
void Print(const char* what, const std::vector<uint8_t>& bytes) {
  std::printf("%s (%zu bytes):", what, bytes.size());
  for (size_t i = 0; i < bytes.size() && i < 16; ++i) std::printf(" %02X", bytes[i]);
  std::printf("%s\n", bytes.size() > 16 ? " ..." : "");
}

// Processor time of the whole process, so work on its other threads counts too. The value is
// useful only as a difference between two calls.
double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  zemra::sim::SimInstrument::Options options;
  uint32_t rate = 0;
  bool receiveAll = false;
  const char* imagePath = nullptr;
  using zemra::tools::ParseNumber;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The lambda holds i by reference, so OptionValue can step it past the value; otherwise the
    // loop would read the value as the next option.
    const auto value = [&](const char* needs) { return zemra::tools::OptionValue("zemra-sim", argc, argv, i, needs, kUsage); };
    // The upper bound is the largest 32-bit value, so the cast to uint32_t loses nothing. The
    // limits of the other numeric options fit their casts in the same way.
    if (a == "--seed") options.seed = uint32_t(ParseNumber("zemra-sim", "--seed", value("a number"), 0, 0xFFFFFFFFL, kUsage));
    else if (a == "--channel") options.globalChannel = uint8_t(ParseNumber("zemra-sim", "--channel", value("a channel"), 0, 15, kUsage));
    else if (a == "--rate") rate = uint32_t(ParseNumber("zemra-sim", "--rate", value("a number"), 0, 100000000, kUsage));
    else if (a == "--receive-all") receiveAll = true;
    else if (a == "--image") imagePath = value("a file name");
    else if (a == "--help" || a == "-h") zemra::tools::PrintUsage(kUsage);
    else zemra::tools::RefuseUnknownOption("zemra-sim", a, kUsage);
  }

  // The constructor takes the options, so they must be complete by now. Registering has to come
  // before the enumeration and before the host opens, because both look for ports that exist only
  // from then on.
  zemra::sim::SimInstrument sim(options);
  sim.Register();
  compat::midi::LinkShape shape;
  shape.bytesPerSecond = rate;
  sim.SetLinkShape(shape, shape);

  std::vector<MIDIDevKey> keys;
  CCoreMIDIIn finder;
  finder.AppendEnumDevices(&keys);
  for (const MIDIDevKey& k : keys) std::printf("found %s, port %s\n", k.name.c_str(), MIDIPortName(keys, k).c_str());

  // The host gets its ends from the instrument itself, so the enumeration above only reports and
  // does not choose the ports.
  zemra::sim::RawHost host(sim.Source(), sim.Destination());
  if (!host.IsOpen()) {
    std::fprintf(stderr, "zemra-sim: the ports did not open\n");
    return 1;
  }
  // The same channel goes into the requests and into the classification of the replies; the two
  // must agree.
  const unsigned g = options.globalChannel;
  // These two replies are only printed. Their content does not affect the exit status.
  Print("identity reply", host.Exchange(IdentityRequest().ToVector()));
  Print("mode and state", host.Exchange(ModeAndStateRequest(g).ToVector()));

  if (receiveAll) {
    uint64_t start = compat::NowMicros();
    double cpu = CpuSeconds();
    size_t body = 0, wire = 0, refused = 0, emptySongs = 0;
    for (const Message& request : zemra::sim::WholeMemoryRequests(g)) {
      const std::vector<uint8_t> asked = request.ToVector();
      std::vector<uint8_t> reply = host.Exchange(asked, 600000000);
      RxMessage m = ClassifyFromInstrument(reply.data(), reply.size(), g);
      // The request is classified as well, because a "does not exist" answer is acceptable only
      // for the two song dumps, and the reply alone does not say what was asked.
      const RxMessage r = ClassifyToInstrument(asked.data(), asked.size(), g);
      const bool song = r.kind == kDumpSongTimbres || r.kind == kDumpSongControl;
      wire += reply.size();
      // Takes off the head and the one closing byte before unpacking: a reply of 100 bytes with a
      // head of 5 leaves 94 packed bytes. Refusals add to the wire count but not to the body.
      if (m.type == RxType::kDump || m.type == RxType::kCurDump) body += UnpackedSize(reply.size() - m.headSize - 1);
      // A song slot the instrument does not use answers "does not exist", as the editor's receive expects.
      else if (song && m.type == RxType::kResultReport && ResultCodeFromReport(m.report) == Q52230::kRemoteNotExist) ++emptySongs;
      else ++refused;
    }
    // The throughput below is based on unpacked bytes, with 1 KB as 1024: 2,048,000 record bytes
    // in 2 s give 1000.0 KB/s.
    double seconds = double(compat::NowMicros() - start) / 1e6;
    std::printf("receive-all: %zu record bytes (%zu on the wire), %zu song requests for empty songs, %zu requests "
                "refused, %.3f s, %.1f KB/s, %.3f s CPU\n",
                body, wire, emptySongs, refused, seconds, double(body) / 1024.0 / seconds, CpuSeconds() - cpu);
    // A refusal ends the run before the image is written, even when --image was given. Empty songs
    // do not count as failures.
    if (refused) {
      std::fprintf(stderr, "zemra-sim: the simulated instrument refused %zu requests of a receive-all\n", refused);
      return 1;
    }
  }

  if (imagePath) {
    std::vector<uint8_t> image = sim.ImageCopy();
    FILE* f = compat::OpenOutputFile(imagePath);
    const bool written = f && std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // Saved at once, because the fclose below may change errno. That fclose also runs after a
    // short write, so the file is closed either way, and it is skipped when the open failed.
    const int error = errno;
    // A write that the buffer took may still fail when it is flushed.
    if (!f || std::fclose(f) != 0 || !written) {
      // If the write succeeded, the failure came from fclose and errno is current; otherwise the
      // saved value tells why the open or the write failed.
      std::fprintf(stderr, "zemra-sim: cannot write %s: %s\n", compat::QuotedPath(imagePath).c_str(),
                   compat::OutputFailure(written ? errno : error).c_str());
      return 1;
    }
    std::printf("memory image written to %s\n", compat::QuotedPath(imagePath).c_str());
  }
  return 0;
}

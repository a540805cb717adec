// Writes seed inputs for the fuzz targets from our own writers: seeds <dir> makes <dir>/archive, <dir>/chunk,
// <dir>/stream, <dir>/pcg, <dir>/hilevel and <dir>/settings.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/CFPreferences.h"
#include "compat/x11/UriList.h"
#include "framework/CLumBmp.h"
#include "highlevel/HiLevelStorage.h"
#include "model/RemoteSynthChunk.h"
#include "persist/Persist.h"
#include "persist/PieceBuffer.h"
#include "persist/VaelArchiver.h"
#include "remote/SysExProtocol.h"
#include "tests/persist/PcgBuilder.h"
#include "tests/persist/TestData.h"
#include "standalone/midi/ControllerMessages.h"
#include "standalone/settings/SaveData.h"

using namespace Q52230;
using namespace persist_test;

namespace {

void Put(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

int main(int argc, char** argv) {
  using compat::x11::FileUriLine;
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus dir>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];

  int n = 0;
  for (const Bytes& in : {WordText(3000, 1), RandomBytes(500, 2), RecordLike(424, 20, 3), Bytes(5000, 7), Bytes{}}) {
    unsigned size = 0;
    std::unique_ptr<unsigned char[]> a(CVaelArchiver::compressData(in.data(), unsigned(in.size()), &size));
    Put(root / "archive", "seed" + std::to_string(n++), std::string(reinterpret_cast<char*>(a.get()), size));
  }

  auto image = std::make_unique<CHUNK_REMOTESYNTH>();
  std::memcpy(image->prog[0][1].b, "Seed Program", 12);
  std::memcpy(image->drumkit[3].b, "Seed Kit", 8);
  image->arppattern[7].b[44] = 0x12;
  image->mode = 2;
  const uint8_t filter[12] = {0x02, 0, 1, 0, 1, 0x01, 0, 2, 0, 1, 1, 0};
  for (FTYPE type : {FTYPE_SELECTEDBANKS, FTYPE_VSTBANK, FTYPE_PROGRAM, FTYPE_COMBI, FTYPE_MULTI, FTYPE_VSTPROGRAM,
                     FTYPE_VSTCOMBI, FTYPE_VSTMULTI, FTYPE_DRUMKIT, FTYPE_ARPPATTERN}) {
    PERSISTPARAMS p{};
    p.type = type;
    p.index = type == FTYPE_ARPPATTERN ? 12 : 3;
    p.image = image.get();
    std::memcpy(p.filter, filter, sizeof filter);
    std::stringstream out;
    if (!PersistSaveStream(out, &p)) continue;
    Put(root / "stream", "type" + std::to_string(int(type)), out.str());
    // Host chunks are the same streams, handed over as a pointer and a size.
    Put(root / "chunk", "type" + std::to_string(int(type)), out.str());
  }

  const Bytes zemra = PcgFile(0x95, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x30, 1, SIZE_PROG, Bytes(2 * SIZE_PROG, 3))),
                                            Chunk("XYZ1", 1, Bytes(10, 1)),
                                            Chunk("ARP1", 0x30, Bank("ABK1", 0x30, 0x20000, SIZE_ARPPATTERN, Bytes(3 * SIZE_ARPPATTERN, 4))),
                                            Chunk("GLB1", 0x30, Bytes(SIZE_GLOBAL, 5))}));
  const Bytes r17 = PcgFile(0x85, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x20, 0, 1788, RandomBytes(2 * 1788, 6))),
                                          Chunk("CMB1", 0x20, Bank("CBK1", 0x20, 2, 2628, RandomBytes(2628, 7))),
                                          Chunk("DKT1", 0x20, Bank("DBK1", 0x20, 0, 12824, RandomBytes(12824, 8))),
                                          Chunk("ARP1", 0x20, Bank("ABK1", 0x20, 0, 424, RandomBytes(2 * 424, 9))),
                                          Chunk("GLB1", 0x20, RandomBytes(17344, 10))}));
  // Three whole program banks run past the reader's window over a data chunk: with the banks back to back
  // a record crosses its edge; with unused bytes after the first bank's records, the third bank's header.
  const auto programBank = [](uint32_t id, size_t unused) {
    Bytes body;
    BE32(body, NUM_PER_BANK);
    BE32(body, SIZE_PROG);
    BE32(body, id);
    const Bytes records = RandomBytes(SIZE_PROGBANK, 20 + id);
    body.insert(body.end(), records.begin(), records.end());
    body.resize(body.size() + unused, 0);
    return Chunk("PBK1", 0x30, body);
  };
  const size_t bankBytes = 24 + SIZE_PROGBANK, edge = CPieceBuffer::kPieceBytes;
  const size_t headerAcross = edge - 12 - 2 * bankBytes;  // the third header's first half before the edge
  static_assert(CPieceBuffer::kPieceBytes > 2 * (24 + SIZE_PROGBANK) && CPieceBuffer::kPieceBytes < 3 * (24 + SIZE_PROGBANK));
  const Bytes recordAcross = PcgFile(0x95, Chunk("PRG1", 0, Concat({programBank(0, 0), programBank(1, 0), programBank(2, 0)})));
  const Bytes bankAcross =
      PcgFile(0x95, Chunk("PRG1", 0, Concat({programBank(0, headerAcross), programBank(1, 0), programBank(2, 0)})));
  for (const char* dir : {"pcg", "stream"}) {
    Put(root / dir, "zemra.pcg", Str(zemra));
    Put(root / dir, "r17.pcg", Str(r17));
    Put(root / dir, "record-across-window.pcg", Str(recordAcross));
    Put(root / dir, "header-across-window.pcg", Str(bankAcross));
  }

  // A whole macro preset store, one a byte short, and one with a target in a slot.
  theHiLevelParamStorage.fill(INIT_PRESET_HILVLPARAMSET);
  theHiLevelParamStorage[3].slot[2].SetTarget(300);
  const std::string store(reinterpret_cast<const char*>(theHiLevelParamStorage.data()), kHiLevelFileSize);
  Put(root / "hilevel", "store", store);
  Put(root / "hilevel", "short", store.substr(1));
  // MIDI input as the instrument sends it, behind the byte that chooses channel and packet sizes.
  {
    namespace S = SysEx;
    const unsigned g = 3;
    const uint8_t version[4] = {1, 0, 2, 0};
    MODEANDSTATE state;
    state.mode = 2;
    const Bytes body = RecordLike(SIZE_PROG, 1, 11);
    const auto messagesOn = [&](unsigned g) {
      const uint8_t c = uint8_t(0xB0 | g), p = uint8_t(0xC0 | g);
      return std::vector<Bytes>{
          S::IdentityReply(g, S::InstrumentIdentity(version)).ToVector(),
          S::ModeAndStateReply(g, state).ToVector(),
          S::ResultReport(g, 0x00).ToVector(),
          S::ParamChange(g, 2, 0x1234, -5).ToVector(),
          S::Notice(g, S::kNoticeOptionBanksChanged).ToVector(),
          S::DumpMessage(S::DumpHead(g, S::kDumpProgram, {1, 0, 7}), body.data(), body.size()),
          S::DumpMessage(S::CurDumpHead(g, S::kCurSongTimbres), body.data(), body.size()),
          {c, 0x00, 0x00, c, 0x20, 0x01, p, 0x05, 0xF3, 0x02, 0xFA, 0xF8, 0xFC},
      };
    };
    // The link hears the simulated instrument on global channel 0, with no choosing byte in front.
    int n = 0;
    for (const Bytes& message : messagesOn(0)) Put(root / "link", "message" + std::to_string(n++), Str(message));
    const std::vector<Bytes> messages = messagesOn(g);
    Bytes all = {uint8_t(g | 0x20)};
    int m = 0;
    for (const Bytes& message : messages) {
      Bytes one = {uint8_t(g | (m << 4))};
      one.insert(one.end(), message.begin(), message.end());
      for (const char* dir : {"sysex", "midi_in"}) Put(root / dir, "message" + std::to_string(m), Str(one));
      all.insert(all.end(), message.begin(), message.end());
      ++m;
    }
    for (const char* dir : {"sysex", "midi_in"}) Put(root / dir, "all", Str(all));
  }

  // The standalone editor's MIDI input: what the editor sends a controller device, channel and real-time
  // messages between them, cut into packets of several sizes by the input's first byte.
  {
    namespace C = standalone;
    const char lcd[8] = {'S', 'e', 'e', 'd', ' ', 'L', 'C', 'D'};
    const std::vector<C::MidiBytes> messages = {
        C::MidiBytes(std::begin(C::kIdentityRequest), std::end(C::kIdentityRequest)),
        C::MidiBytes(std::begin(C::kDiscoveryQuery), std::end(C::kDiscoveryQuery)),
        C::SetMIDIPacketListSpecialMode(3, C::kControllerSub0, true),
        C::SetMIDIPacketListSpecialMode(3, C::kControllerSub2, false),
        C::ExclusiveInitialMessage(0, C::kControllerSub0, 5, 3),
        C::ExclusiveInitialMessage(1, C::kControllerSub2, 5, 3),
        C::ExclusiveInitialMessage(2, C::kControllerSub0, 5, 3),
        C::ExclusiveInitialMessage(3, C::kControllerSub1, 5, 3),
        C::SetMIDIPacketListDispLED(3, C::kControllerSub0, 20, 3, 0x25),
        C::SetMIDIPacketListDispLCD(3, C::kControllerSub2, 3, 8, lcd),
        C::SetMIDIPacketListDispLEDRT18(4, 2, 1),
        {0x90, 0x3C, 0x64, 0x3E, 0x64, 0xF8, 0x80, 0x3C, 0x00, 0xC1, 0x05, 0xE0, 0x00, 0x40, 0xF2, 0x10, 0x20, 0xFA, 0xFC},
    };
    int n = 0;
    for (const C::MidiBytes& message : messages) {
      std::string one(1, char(n % 16));
      one.append(message.begin(), message.end());
      Put(root / "host_midi", "message" + std::to_string(n++), one);
    }
    std::string all(1, char(2));  // packets of three bytes
    for (const C::MidiBytes& message : messages) all.append(message.begin(), message.end());
    Put(root / "host_midi", "all", all);
  }

  // A preferences file as the editor writes it.
  {
    const std::filesystem::path home = std::filesystem::absolute(root / "prefs_home");
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const CFStringRef app = CFSTR("seed.app");
    CFPreferencesSetAppValue(CFSTR("MIDIInName"), CFSTR("Zemra KEYBOARD\tport 1"), app);
    const int32_t number = -42;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
    CFPreferencesSetAppValue(CFSTR("Window"), n, app);
    CFRelease(n);
    CFPreferencesAppSynchronize(app);
    std::filesystem::create_directories(root / "prefs");
    std::filesystem::copy_file(home / "seed.app.prefs", root / "prefs" / "written",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // Pictures as the editor writes them.
  for (const auto& [w, h] : {std::pair{6, 4}, std::pair{1, 17}}) {
    CLumBmp bmp;
    bmp.Create(w, h);
    auto* pixels = static_cast<uint32_t*>(bmp.LockPixels());
    for (int i = 0; i < w; ++i) pixels[i] = 0x80FF4020u + uint32_t(i);
    bmp.UnlockPixels();
    std::filesystem::create_directories(root / "png");
    LumSaveBmpAsPNG(&bmp, (root / "png" / ("seed" + std::to_string(w) + ".png")).c_str());
  }

  // What other applications hand over: clipboard text and drops from file managers.
  Put(root / "clipboard", "latin1", std::string("Caf\xE9 \xAB Pad \xBB"));
  Put(root / "clipboard", "utf8", std::string("Caf\xC3\xA9 \xE2\x80\x94 Pad"));
  Put(root / "uri_list", "one", FileUriLine("/home/user/Zemra Files/My Song.ZMRsq"));
  Put(root / "uri_list", "two",
      "# from a file manager\r\n" + FileUriLine("/tmp/a%b.ZMRall") + "file://localhost/tmp/x.PCG\r\n");

  // A bundle's info file as the build writes the plug-in's.
  Put(root / "info_plist", "bundle",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "  <key>CFBundleName</key>\n  <string>Zemra Plug-In Editor</string>\n"
      "  <key>CFBundleIdentifier</key>\n  <string>com.vael.ZemraPlugInEditor</string>\n"
      "  <key>CFBundleVersion</key>\n  <string>0.1</string>\n"
      "  <key>Types</key>\n  <array><dict><key>a</key><integer>1</integer></dict><true/></array>\n"
      "</dict>\n</plist>\n");

  // The loader reads what the stream reader reads.
  std::filesystem::create_directories(root / "loader");
  for (const auto& entry : std::filesystem::directory_iterator(root / "stream"))
    std::filesystem::copy_file(entry.path(), root / "loader" / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);

  // The standalone editor's settings: a current file and its first layout.
  standalone::SaveData settings;
  settings.deviceName = "Seed Out";
  settings.inputs[0] = {"Port 1", "Keys", {false, 4, 1, 1, 77, 0, 0}};
  const std::vector<uint8_t> saved = standalone::EncodeSaveData(settings);
  Put(root / "settings", "current", std::string(saved.begin(), saved.end()));
  std::string first(saved.begin(), saved.begin() + standalone::kSaveDataMinSize);
  first[0] = 'c';
  Put(root / "settings", "first", first);
  return 0;
}

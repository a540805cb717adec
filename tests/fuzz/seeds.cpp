// Writes seed inputs for the fuzz targets from our own writers: seeds <dir> makes a folder in <dir> for each target.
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
#include "compat/x11/X11Session.h"
#include "framework/CLumBmp.h"
#include "highlevel/HiLevelStorage.h"
#include "model/RemoteSynthChunk.h"
#include "persist/LoadErrors.h"
#include "persist/Pcg.h"
#include "persist/Persist.h"
#include "persist/PieceBuffer.h"
#include "persist/VaelArchiver.h"
#include "plugin/ChunkReader.h"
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

void Copy(const std::filesystem::path& from, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(from, dir / from.filename(), std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
  using compat::x11::FileUriLine;
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus dir>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];

  // The longest input each target takes: its reader's own limit (the others keep the fuzz script's default).
  for (const auto& [target, bytes] : {std::pair{"pcg", kLargestFileBytes}, std::pair{"stream", kLargestFileBytes},
                                      std::pair{"loader", kLargestFileBytes}, std::pair{"load_errors", kLargestFileBytes + 1},
                                      std::pair{"chunk", int64_t(vstchunk::kMaxChunkSize) + 2},
                                      std::pair{"prefs", int64_t(compat::kLargestPreferencesFile) + 1}})
    Put(root / ".." / "max_len", target, std::to_string(bytes));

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
    // Host chunks are the same streams, handed over as a pointer and a size, behind the byte that picks the
    // call's kind (0 bank, 1 preset).
    const bool bank = type == FTYPE_SELECTEDBANKS || type == FTYPE_VSTBANK;
    Put(root / "chunk", "type" + std::to_string(int(type)), (bank ? std::string(1, '\0') : "\1") + out.str());
  }

  // A whole memory of varied bytes as the editor's own stream: megabytes of blocks that hardly compress.
  {
    auto varied = std::make_unique<CHUNK_REMOTESYNTH>();
    const Bytes noise = RandomBytes(sizeof *varied, 30);
    std::memcpy(static_cast<void*>(varied.get()), noise.data(), noise.size());
    PERSISTPARAMS p{};
    p.type = FTYPE_ALL;
    p.image = varied.get();
    std::stringstream out;
    if (PersistSaveStream(out, &p)) {
      Put(root / "stream", "whole-varied", out.str());
      Put(root / "chunk", "whole-varied", std::string(1, '\0') + out.str());
    }
  }

  // .PCG files as the editor writes them: the whole memory, and each kind of data alone through the writer's
  // own chunk writers, which a fuzzer mutates far faster than the whole file.
  std::stringstream exported;
  CExportPcg(image.get(), exported).saveAs(FTYPE_PCG_EXPORT);
  const std::string whole = exported.str();
  for (const char* dir : {"pcg", "stream"}) Put(root / dir, "whole.pcg", whole);
  using Save = void (CExportPcg::*)();
  const std::pair<const char*, Save> kinds[] = {{"programs", &CExportPcg::savePcmProgram},
                                                {"combinations", &CExportPcg::saveCombination},
                                                {"kits", &CExportPcg::saveDrumKit},
                                                {"patterns", &CExportPcg::saveArpeggio},
                                                {"global", &CExportPcg::saveGlobal}};
  for (const auto& [name, save] : kinds) {
    std::stringstream data, file;
    (CExportPcg(image.get(), data).*save)();
    CExportPcg writer(image.get(), file);
    writer.writePcgHeader();
    writer.writePcgChunkHeader(int(data.str().size()), 0, uint8_t(whole[16 + 10]));  // the whole file's nesting
    file << data.str();
    for (const char* dir : {"pcg", "stream"}) Put(root / dir, std::string(name) + ".pcg", file.str());
  }
  // The R17's files, which the editor reads but never writes.
  const Bytes r17 = PcgFile(0x85, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x20, 0, 1788, RandomBytes(2 * 1788, 6))),
                                          Chunk("CMB1", 0x20, Bank("CBK1", 0x20, 2, 2628, RandomBytes(2628, 7))),
                                          Chunk("DKT1", 0x20, Bank("DBK1", 0x20, 0, 12824, RandomBytes(12824, 8))),
                                          Chunk("ARP1", 0x20, Bank("ABK1", 0x20, 0, 424, RandomBytes(2 * 424, 9))),
                                          Chunk("GLB1", 0x20, RandomBytes(17344, 10))}));
  // Three whole program banks run past the reader's window over a data chunk (in a written file a record
  // crosses its edge): with unused bytes after the first bank's records, the third bank's header does.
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
  const Bytes bankAcross =
      PcgFile(0x95, Chunk("PRG1", 0, Concat({programBank(0, headerAcross), programBank(1, 0), programBank(2, 0)})));
  for (const char* dir : {"pcg", "stream"}) {
    Put(root / dir, "r17.pcg", Str(r17));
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

  // Clipboard text as the editor's copy offers it under each name, and drops from file managers.
  const std::string text = "Caf\xC3\xA9 \xE2\x80\x94 Pad \xC2\xAB" "1\xC2\xBB";
  int offer = 0;
  for (const auto& [name, bytes] : compat::x11::ClipboardOffer({{MakeOSType("utf8"), Bytes(text.begin(), text.end())}}))
    Put(root / "clipboard", "offer" + std::to_string(offer++), bytes);
  Put(root / "uri_list", "one", FileUriLine("/home/user/Zemra Files/My Song.ZMRsq"));
  Put(root / "uri_list", "two",
      "# from a file manager\r\n" + FileUriLine("/tmp/a%b.ZMRall") + "file://localhost/tmp/x.PCG\r\n");

  // The plug-in bundle's info file as the build writes it.
  Copy(ZEMRA_BUNDLE_INFO_PLIST, root / "info_plist");

  // The loader reads what the stream reader reads.
  for (const auto& entry : std::filesystem::directory_iterator(root / "stream")) Copy(entry.path(), root / "loader");

  // The standalone editor's settings: a current file and its first layout.
  standalone::SaveData settings;
  settings.deviceName = "Seed Out";
  settings.inputs[0] = {"Port 1", "Keys", {false, 4, 1, 1, 77, 0, 0}};
  const std::vector<uint8_t> saved = standalone::EncodeSaveData(settings);
  Put(root / "settings", "current", std::string(saved.begin(), saved.end()));
  std::string first(saved.begin(), saved.begin() + standalone::kSaveDataMinSize);
  first[0] = 'c';
  Put(root / "settings", "first", first);

  // Why a file cannot be loaded: every kind of file the editor writes, and a .PCG file and a stream cut short.
  for (const char* dir : {"stream", "settings", "hilevel", "prefs", "png"})
    for (const auto& entry : std::filesystem::directory_iterator(root / dir)) Copy(entry.path(), root / "load_errors");
  std::stringstream vst;
  PERSISTPARAMS p{};
  p.type = FTYPE_VSTPROGRAM;
  p.index = 3;
  p.image = image.get();
  PersistSaveStream(vst, &p);
  for (const auto& [name, bytes] : {std::pair{"export.pcg", whole}, std::pair{"program.vst", vst.str()}})
    for (size_t cut : {size_t(4), size_t(27), bytes.size() / 2})
      Put(root / "load_errors", name + ("." + std::to_string(cut)), bytes.substr(0, cut));
  return 0;
}

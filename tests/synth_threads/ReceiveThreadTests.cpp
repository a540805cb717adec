// The receive handlers run on the MIDI receive thread while the pages read the same records on the main
// thread. Each case reads, on the test's thread, what a page shows, runs one handler on a thread of its
// own, and reads again. The two threads meet only through a relaxed flag, which orders nothing: whatever
// orders the handler's writes after the first read and before the second must come from the model's own
// locks. ThreadSanitizer reports a write or a read that does not take the lock, however the two threads
// happened to run, so under it each case fails for a handler or a page read left unguarded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/EnumConverters.h"
#include "model/ExBank.h"
#include "remote/SysExProtocol.h"
#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;

namespace {

constexpr unsigned kCurSongNumber = 4795093 - OFS_CURSTATE;

// What a page reads of a section it shows: every parameter's description, value and text.
long ReadSection(ISection* section) {
  long sum = 0;
  if (!section) return sum;
  for (unsigned i = 0; i < section->GetParamCount(); ++i) {
    const int pid = section->GetParamIDByIndex(i);
    PARAMDESC desc;
    if (pid == -1 || !section->GetParamDesc(pid, &desc)) continue;
    sum += section->GetParamI(pid) + long(section->GetParamS(pid).size());
  }
  return sum;
}

// A sound's section with its effect slots, oscillators and tracks or timbres.
long ReadSound(ISoundSection* sound) {
  long sum = ReadSection(sound);
  if (!sound) return sum;
  for (ISection* part : {sound->GetIFX1(), sound->GetIFX2(), sound->GetIFX3(), sound->GetIFX4(), sound->GetIFX5(),
                         sound->GetMFX1(), sound->GetMFX2(), sound->GetTFX(), sound->GetOSC()})
    sum += ReadSection(part);
  if (ISectionList* tracks = sound->GetTrack())
    for (unsigned t = 0; t < tracks->GetCount(); ++t) sum += ReadSection(tracks->GetAt(t));
  return sum;
}

// What the panel shows: the modes, the current sound, its name in the bank list and the tempo.
long ReadPanel(CRemoteSynthImpl& model) {
  const SSoundIndex sound = model.GetCurSound(true);
  long sum = model.GetMode() + model.GetSoundMode() + sound.bank + sound.number + model.GetSeqArpCurTempo();
  if (IBankList* banks = model.GetAllSounds(model.GetSoundMode()))
    if (IBank* bank = banks->GetAt(sound.bank))
      if (ISound* stored = bank->GetAt(sound.number)) sum += long(stored->GetName().size());
  return sum;
}

// A browser's list of a bank: each sound's name, and for programs their oscillator mode.
long ReadBank(CRemoteSynthImpl& model, int mode, unsigned bank) {
  long sum = 0;
  IBank* names = model.GetAllSounds(mode)->GetAt(bank);
  for (unsigned i = 0; names && i < names->GetCount(); ++i) {
    sum += long(names->GetAt(i)->GetName().size());
    if (mode == eModeProgPlay) sum += model.GetProgramMode(eBankID(bank), int(i));
  }
  return sum;
}

long ReadArray(IGlobalArraySection* array) {
  const std::pair<unsigned, unsigned> selected = array->GetSelection();
  long sum = ReadSection(array) + long(selected.first + selected.second) + array->GetCurStep();
  if (IBank* names = array->GetNames())
    for (unsigned i = 0; i < names->GetCount(); ++i) sum += long(names->GetAt(i)->GetName().size());
  return sum;
}

std::vector<uint8_t> Bytes(const void* from, size_t size) {
  const auto* b = static_cast<const uint8_t*>(from);
  return std::vector<uint8_t>(b, b + size);
}

struct Case {
  const char* name;
  eMode mode;
  // Runs on the handler's thread with the bytes that prepare gave on the test's thread before it started.
  std::function<int(CRemoteSynthImpl&, IRemoteMIDI*, const std::vector<uint8_t>&)> receive;
  std::function<std::vector<uint8_t>(CHUNK_REMOTESYNTH&)> prepare;
  std::function<long(CRemoteSynthImpl&)> read;
};

std::vector<uint8_t> NoDump(CHUNK_REMOTESYNTH&) { return {}; }

const Case kCases[] = {
    {"song control dump of the current song", eModeMulti,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvSongCtrlDump(link, d[0], d.data() + 1, unsigned(d.size() - 1));
     },
     [](CHUNK_REMOTESYNTH& image) {
       // The song's number, then its control block: track 3, tempo 100.00.
       return std::vector<uint8_t>{uint8_t(image.curState.b[kCurSongNumber] & 127), 0, 0x13, 0, 0, 0x10, 0x27};
     },
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeMulti)) + ReadPanel(m); }},
    {"current song timbre dump", eModeMulti,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvCurSongTimbreDump(link, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.seqEdit.b, SIZE_SEQTIMBRE); },
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeMulti)) + ReadPanel(m); }},
    {"current program dump", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvCurProgDump(link, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.prog[1][5].b, SIZE_PROG); },
     [](CRemoteSynthImpl& m) {
       return ReadSound(m.GetEditBuffer(eModeProgPlay)) + ReadSound(m.GetEditBuffer(eModeProgEdit)) +
              ReadSection(m.GetHighLevelParams());
     }},
    {"current combination dump", eModeCombiPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvCurCombiDump(link, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.combi[1][5].b, SIZE_COMBI); },
     [](CRemoteSynthImpl& m) {
       return ReadSound(m.GetEditBuffer(eModeCombiPlay)) + ReadSound(m.GetEditBuffer(eModeCombiEdit));
     }},
    {"program change", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvProgramChange(link, eBankID(1), 7);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeProgEdit)) + ReadPanel(m); }},
    {"combination change", eModeCombiPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvProgramChange(link, eBankID(2), 9);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeCombiPlay)) + ReadPanel(m); }},
    {"song change", eModeMulti,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvProgramChange(link, eBankA, d[0]);
     },
     [](CHUNK_REMOTESYNTH& image) {
       const uint8_t next = uint8_t(((image.curState.b[kCurSongNumber] & 127) + 1) % 128);
       image.song[next].trailer[0] = 0;  // in use
       return std::vector<uint8_t>{next};
     },
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeMulti)) + ReadPanel(m); }},
    {"mode change", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvModeChange(link, eModeCombiPlay);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadPanel(m) + ReadSection(m.GetArpPatterns()); }},
    {"program parameter change", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvParamChange(link, eModeProgEdit, 0x030E, 2);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeProgEdit)); }},
    {"combination parameter change", eModeCombiPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvParamChange(link, eModeCombiPlay, 0x0D3C, 77);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeCombiPlay)); }},
    {"multi parameter change", eModeMulti,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvParamChange(link, eModeMulti, 0x650F, 1);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeMulti)); }},
    {"track program change", eModeMulti,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvTimbreSound(link, eModeMulti, 2, 1, 17);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSound(m.GetEditBuffer(eModeMulti)); }},
    {"global parameter change", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvParamChange(link, eModeGlobal, 0x7300, 12);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSection(m.GetGlobal()) + ReadSection(m.GetArpPatterns()); }},
    {"global dump", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvGlobalDump(link, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.global.b, SIZE_GLOBAL); },
     [](CRemoteSynthImpl& m) { return ReadSection(m.GetGlobal()); }},
    {"drum kit dump", eModeGlobal,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvDrumkitDump(link, eBankID(-1), -1, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.drumkit, sizeof image.drumkit); },
     [](CRemoteSynthImpl& m) { return ReadArray(m.GetDrumKits()); }},
    {"drum kit parameter change", eModeGlobal,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvDrumkitParamChange(link, 0, 36, 1, 5);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadArray(m.GetDrumKits()); }},
    {"arpeggio pattern dump", eModeGlobal,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvArpPatternDump(link, -1, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.arppattern, sizeof image.arppattern); },
     [](CRemoteSynthImpl& m) { return ReadArray(m.GetArpPatterns()); }},
    {"arpeggio pattern parameter change", eModeGlobal,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvArpPatternParamChange(link, 0, 5, 0, 1, 0);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadArray(m.GetArpPatterns()); }},
    {"program bank dump", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvProgDump(link, eBankID(1), -1, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.prog[1], SIZE_PROGBANK); },
     [](CRemoteSynthImpl& m) { return ReadBank(m, eModeProgPlay, 1); }},
    {"song timbre dump", eModeMulti,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>& d) {
       return m.OnRcvSongTimbreDump(link, 3, d.data(), unsigned(d.size()));
     },
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.song[3].timbre.b, SIZE_SEQTIMBRE); },
     [](CRemoteSynthImpl& m) { return ReadBank(m, eModeMulti, 0); }},
    {"control change from the host", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI*, const std::vector<uint8_t>&) {
       const uint8_t cc[3] = {0xB0, 74, 100};
       return m.RTMIDIOut(0, cc, sizeof cc, eChgEdit) ? kRemoteOK : kRemoteFailed;
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return ReadSection(m.GetRealtimeControl()) + ReadSound(m.GetEditBuffer(eModeProgPlay)); }},
    {"master volume", eModeProgPlay,
     [](CRemoteSynthImpl& m, IRemoteMIDI* link, const std::vector<uint8_t>&) {
       return m.OnRcvMasterVolumeChange(link, 90);
     },
     NoDump,
     [](CRemoteSynthImpl& m) { return long(m.GetMasterVolume()) + ReadSection(m.GetRealtimeControl()); }},
};

}  // namespace

using ReceiveThread = synthtest::ModelTest;

TEST_F(ReceiveThread, APageReadsWhatAReceiveHandlerWroteOnTheMIDIThreadOnlyUnderTheLockItWroteUnder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    model->OnRcvModeChange(link, c.mode);
    const std::vector<uint8_t> bytes = c.prepare(image);
    // 0: the page reads, 1: the handler runs, 2: the page reads again.
    std::atomic<int> step{0};
    int result = -1;
    std::thread midi([&] {
      while (step.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
      result = c.receive(*model, link, bytes);
      step.store(2, std::memory_order_relaxed);
    });
    // A handler that writes before it takes the lock meets this read; a read without the lock meets
    // the handler's writes in the second.
    const long before = c.read(*model);
    step.store(1, std::memory_order_relaxed);
    while (step.load(std::memory_order_relaxed) != 2) std::this_thread::yield();
    const long after = c.read(*model);
    midi.join();
    EXPECT_EQ(result, kRemoteOK);
    EXPECT_NE(before, 0);
    EXPECT_NE(after, 0);
  }
}

// The host's audio thread reads the mode for every event it passes on, without waiting, while a host chunk
// or a file replaces the whole image (the mode byte with it) on another thread: ThreadSanitizer reports the
// read if it meets the copy's plain write.
TEST_F(ReceiveThread, TheModeIsReadWithoutTheLockWhileALoadCopiesTheWholeImage) {
  model->OnRcvModeChange(link, eModeCombiPlay);
  std::ostringstream saved;
  ASSERT_EQ(1, model->SaveStream(saved, FTYPE_ALL, 0));
  model->OnRcvModeChange(link, eModeProgPlay);
  std::atomic<bool> loaded{false};
  bool taken = false;
  std::thread host([&] {
    std::istringstream in(saved.str());
    taken = model->LoadStreamFromHost(in, false, false);
    loaded.store(true, std::memory_order_relaxed);
  });
  long reads = 0;
  while (!loaded.load(std::memory_order_relaxed)) {
    const int mode = model->GetMode();
    ASSERT_TRUE(mode == eModeProgPlay || mode == eModeCombiPlay) << mode;
    ++reads;
  }
  host.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(eModeCombiPlay, model->GetMode()) << "the loaded mode is not published";
  EXPECT_GT(reads, 0);
}

// The converter a section's description names, found by its kind: null when no row has one.
template <class Converter>
const Converter* ConverterIn(ISection* section) {
  for (unsigned i = 0; section && i < section->GetParamCount(); ++i) {
    PARAMDESC desc;
    const int pid = section->GetParamIDByIndex(i);
    if (pid == -1 || !section->GetParamDesc(pid, &desc)) continue;
    if (const auto* found = dynamic_cast<const Converter*>(desc.converter)) return found;
  }
  return nullptr;
}

// The instrument's list of option banks: one 40-byte entry per bank, with its id and sample count.
std::vector<uint8_t> OptionBankList(std::initializer_list<std::pair<uint8_t, unsigned>> banks) {
  std::vector<uint8_t> body;
  for (auto [id, samples] : banks) {
    uint8_t entry[40] = {id, 0, 'O', 'P', 'T', '1'};
    std::memcpy(entry + 6, "Option Bank", 11);
    entry[38] = uint8_t(samples >> 8), entry[39] = uint8_t(samples);
    body.insert(body.end(), entry, entry + sizeof entry);
  }
  return body;
}

// An option bank's sample names: 28 bytes a sample, its number first.
std::vector<uint8_t> OptionSampleNames(unsigned count) {
  std::vector<uint8_t> body(28 * count, 0);
  for (unsigned i = 0; i < count; ++i) {
    body[28 * i + 1] = uint8_t(i);
    std::memcpy(body.data() + 28 * i + 2, "Sample", 6);
  }
  return body;
}

// A page that took a description formats kit, pattern, option bank and sample names with its converter
// itself, outside any section's hold, while the MIDI thread lands dumps of them (the option banks' lists
// at connection, on the synchronise command or after the instrument reported a change). Between the two
// threads nothing but the converter's own reads can order them: ThreadSanitizer reports a name read
// without the image lock.
TEST_F(ReceiveThread, APageFormatsNamesItselfWhileTheirDumpsLand) {
  model->OnRcvModeChange(link, eModeGlobal);
  const IStringConverter* kits = ConverterIn<CStringConverterEnumDKit>(model->GetDrumKits());
  const IStringConverter* patterns = ConverterIn<CStringConverterEnumArppat>(model->GetGlobal());
  const IStringConverter* drumSampleBanks = ConverterIn<CStringConverterEnumBankList>(model->GetDrumKits());
  ASSERT_TRUE(kits && patterns && drumSampleBanks);
  const std::vector<uint8_t> kitBytes = Bytes(image.drumkit, sizeof image.drumkit);
  const std::vector<uint8_t> patternBytes = Bytes(image.arppattern, sizeof image.arppattern);
  // A multisample bank whose names are still to come, and a drum-sample bank to come.
  SMSDSBankDumpInfo oneBank{};
  oneBank.size = 46;
  const std::vector<uint8_t> multisampleBank = OptionBankList({{4, 3}}), drumSampleBank = OptionBankList({{5, 2}});
  ASSERT_EQ(kRemoteOK, model->OnRcvPCMBankInfoBankListDump(link, true, &oneBank, multisampleBank.data(),
                                                          unsigned(multisampleBank.size())));
  const IStringConverter* sampleNames =
      model->GetExBankManager()->GetMSBankList()->GetExBankFromExId(4)->GetNameConverter();
  const std::vector<uint8_t> names = OptionSampleNames(3);
  struct Case {
    const char* name;
    const IStringConverter* names;
    std::function<int()> land;
  } cases[] = {
      {"kits", kits,
       [&] { return model->OnRcvDrumkitDump(link, eBankID(-1), -1, kitBytes.data(), unsigned(kitBytes.size())); }},
      {"patterns", patterns,
       [&] { return model->OnRcvArpPatternDump(link, -1, patternBytes.data(), unsigned(patternBytes.size())); }},
      {"drum-sample banks", drumSampleBanks,
       [&] {
         return model->OnRcvPCMBankInfoBankListDump(link, false, &oneBank, drumSampleBank.data(),
                                                    unsigned(drumSampleBank.size()));
       }},
      {"multisample names", sampleNames,
       [&] {
         return model->OnRcvPCMBankInfoSampleNameListDump(link, true, 4, &oneBank, names.data(),
                                                          unsigned(names.size()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> landed{false};
    int result = -1;
    std::thread midi([&] {
      result = c.land();
      landed.store(true, std::memory_order_relaxed);
    });
    // Only this converter's reads, so that no other lock orders the two threads. A list's length is
    // read again each pass: it is what grows as the list lands.
    size_t formatted = 0;
    auto formatAll = [&] {
      const auto [first, last] = c.names->Range();
      for (int i = first; i <= last; ++i) formatted += c.names->Format(i).size();
    };
    while (!landed.load(std::memory_order_relaxed)) formatAll();
    formatAll();
    midi.join();
    EXPECT_EQ(kRemoteOK, result);
    EXPECT_GT(formatted, 0u);
  }
}

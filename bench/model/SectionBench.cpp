// Every row of a drum-kit-sized table (one name row, then 169 rows for each of 128 keys) read and
// written through a section, against plain loops over the same record.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/Ratio.h"
#include "model/ProgEditSection.h"
#include "model/ProgPlaySection.h"
#include "model/RemoteSynthChunk.h"
#include "model/SectionImpl.h"
#include "model/TableData.h"
#include "platform/AsyncDispatch.h"

using namespace Q52230;

namespace {

constexpr unsigned kKeys = 128, kRowsPerKey = 169;

// A mix of the kinds a key block holds: numbers of several shapes, lists, switches in bits.
std::vector<PARAMDESC> KitRows() {
  static const PARAMDESC kShapes[] = {
      {.ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .maxValue = 127, .format = "%.0f,v"},
      {.ptype = PTYPE_NUMBER, .atype = ATYPE_SBF8, .minValue = -64, .maxValue = 63, .format = "%+.0f,v"},
      {.ptype = PTYPE_SWITCH, .atype = ATYPE_UBF8, .firstBit = 0, .lastBit = 0, .format = "0\tDIS\n1\tENA"},
      {.ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .maxValue = 127,
       .format = "0\tRND\n1~63\tL%03.0f,v\n64\tC064\n65~127\tR%03.0f,v"},
      {.ptype = PTYPE_LIST, .atype = ATYPE_FXBUS2, .format = "L/R\nIFX1\nIFX2\nIFX3\nIFX4\nIFX5\nOff"},
      {.ptype = PTYPE_NUMBER, .atype = ATYPE_UBF16L, .lastBit = 15, .maxValue = 999, .format = "%.0f,v"},
      {.ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .maxValue = 99, .format = "0\tDry\n1~99\t%2.0f:%2.0f,v,100-v"},
  };
  std::vector<PARAMDESC> rows;
  rows.push_back({.pid = static_cast<int32_t>(0xFFFF0000u), .ptype = PTYPE_TEXT, .atype = ATYPE_STR24});
  for (unsigned k = 0; k < kKeys; ++k)
    for (unsigned r = 0; r < kRowsPerKey; ++r) {
      PARAMDESC row = kShapes[r % std::size(kShapes)];
      row.pid = static_cast<int32_t>(k * 256 + r + 1);
      row.offset = OFS_DRUMKIT_KEYS + k * SIZE_DRUMKIT_KEY + r % (SIZE_DRUMKIT_KEY - 1);
      rows.push_back(row);
    }
  return rows;
}

const TABLEDESC kKitTable = TableData::Make(KitRows());

class Disp : public IAsyncDispatch {
 public:
  bool CreateTimer(IAsyncDispatchHandler*, long*) override { return false; }
  bool SetTimerPeriod(long, long) override { return false; }
  bool DestroyTimer(long) override { return false; }
  void NotifyEvent(IAsyncDispatchHandler* h, long e, long p, bool) override { h->OnAsyncEvent(e, p); }
};

class Host : public IHostProxy {
 public:
  Disp disp;
  IAsyncDispatch* GetDisp() override { return &disp; }
  unsigned char GetPMID() const override { return 0; }
  eMode GetRemoteMode() const override { return eModeGlobal; }
  eMode GetRemoteVirtualMode() const override { return eModeGlobal; }
  eMode GetRemoteSoundMode() const override { return eModeGlobal; }
  int GetRemoteTempo() const override { return 12000; }
  IRemoteMIDI* GetRemoteMidi() override { return nullptr; }
  CHUNK_REMOTESYNTH* GetRawChunk() const override { return nullptr; }
  CHUNK_REMOTESYNTH_ROM* GetRawChunkROM() const override { return nullptr; }
  void SetExtCtlState(MIDIClock) override {}
  void SetBankMap(BankMap) override {}
  void SetGlobalChannel(int) override {}
  bool GetStandAlone() const override { return false; }
  CHUNK_PROG* GetProgramBankFromStorage(eBankID) override { return nullptr; }
  CHUNK_PROG* GetProgramFromStorage(eBankID, int) override { return nullptr; }
  bool SetProgramToStorage(eBankID, int, CHUNK_PROG*) override { return false; }
  CHUNK_PROG* GetProgramFromBuffer(CHUNK_REMOTESYNTH*, eBankID, int) override { return nullptr; }
  bool LoadProgramFromStorage(CHUNK_PROG*, const CHUNK_PROG*) override { return false; }
};

class KitSection : public CSectionImplBaseT<KitSection, IGlobalArraySection> {
 public:
  std::pair<unsigned, unsigned> Select(unsigned, unsigned) override { return {0, 0}; }
  std::pair<unsigned, unsigned> GetSelection() const override { return {0, 0}; }
  unsigned GetCurSel() const override { return 0; }
  unsigned PutCurSel(unsigned) override { return 0; }
  IBank* GetNames() override { return nullptr; }
  unsigned GetCurrentDataSize() override { return size; }
  void* GetCurrentData() override { return data; }
  int GetCurStep() const override { return 0; }
};

struct Fixture {
  Host host;
  CHUNK_DRUMKIT kit{};
  KitSection section;
  std::vector<int> pids;
  Fixture() {
    // Mode 255: the benchmark measures the section, not a link.
    section.Init(&host, kKitTable, eModeNoSend, 0, &kit, SIZE_DRUMKIT, nullptr);
    for (unsigned i = 0; i < section.GetParamCount(); ++i) pids.push_back(section.GetParamIDByIndex(i));
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void SetRows(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(TheFixture().pids.size()));
}

void BM_SectionGetParamI(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state)
    for (int pid : f.pids) benchmark::DoNotOptimize(f.section.GetParamI(pid));
  SetRows(state);
}

void BM_SectionPutParamI(benchmark::State& state) {
  Fixture& f = TheFixture();
  int v = 0;
  for (auto _ : state)
    for (int pid : f.pids) benchmark::DoNotOptimize(f.section.PutParamI(pid, ++v & 63));
  SetRows(state);
}

void BM_SectionGetParamS(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state)
    for (int pid : f.pids) benchmark::DoNotOptimize(f.section.GetParamS(pid));
  SetRows(state);
}

void BM_SectionPutParamS(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state)
    for (int pid : f.pids) benchmark::DoNotOptimize(f.section.PutParamS(pid, "42"));
  SetRows(state);
}

// Baselines over the same record: one memcpy of it, and one byte read and written per row.
void BM_BaselineMemcpyRecord(benchmark::State& state) {
  Fixture& f = TheFixture();
  static CHUNK_DRUMKIT copy;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.kit.b);
    std::memcpy(&copy, &f.kit, sizeof copy);
    benchmark::DoNotOptimize(copy.b);
    benchmark::ClobberMemory();
  }
  SetRows(state);
}

void BM_BaselineByteLoop(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::vector<uint32_t> offsets;
  for (unsigned i = 0; i < f.section.GetParamCount(); ++i) offsets.push_back(kKitTable.entries[i].offset);
  for (auto _ : state) {
    for (uint32_t o : offsets) {
      f.kit.b[o] = static_cast<uint8_t>(f.kit.b[o] + 1);
      benchmark::DoNotOptimize(f.kit.b[o]);
    }
  }
  SetRows(state);
}

// Both program sections over a full image: what a received program costs them (their
// reinitialisation), and the same followed by a page's read of every descriptor and value.
struct ProgFixture {
  Host host;
  std::unique_ptr<CHUNK_REMOTESYNTH> image = std::make_unique<CHUNK_REMOTESYNTH>();
  CProgEditSectionImpl edit;
  CProgPlaySectionImpl play;
  int64_t rows = 0;
  ProgFixture() {
    InitAllChunk(image.get());
    edit.Init(&host, nullptr, &play, nullptr, image.get(), nullptr);
    play.Init(&host, nullptr, nullptr, &edit, nullptr, image.get());
    rows = edit.GetOSC()->GetParamCount() + play.GetParamCount();
  }
  void ReadAll(ISection& section) {
    PARAMDESC d;
    for (unsigned i = 0; i < section.GetParamCount(); ++i) {
      section.GetParamDescByIndex(i, &d);
      benchmark::DoNotOptimize(section.GetParamI(d.pid));
    }
  }
};

ProgFixture& TheProgFixture() {
  static ProgFixture f;
  return f;
}

void BM_ProgSectionsReinitialize(benchmark::State& state) {
  ProgFixture& f = TheProgFixture();
  for (auto _ : state) {
    f.edit.OnReinitialized(nullptr);
    f.play.OnReinitialized(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * f.rows);
}

void BM_ProgSectionsReinitializeAndRead(benchmark::State& state) {
  ProgFixture& f = TheProgFixture();
  for (auto _ : state) {
    f.edit.OnReinitialized(nullptr);
    f.play.OnReinitialized(nullptr);
    f.ReadAll(*f.edit.GetOSC());
    f.ReadAll(f.play);
  }
  state.SetItemsProcessed(state.iterations() * f.rows);
}

// One descriptor pass over the oscillator section (every row's run-time descriptor, as a page prepares its
// controls), against a plain loop reading each row's byte of the same record.
void BM_ProgOSCDescriptorPass(benchmark::State& state) {
  constexpr int kPasses = 20;
  ProgFixture& f = TheProgFixture();
  ISection& osc = *f.edit.GetOSC();
  PARAMDESC d;
  std::vector<uint32_t> offsets;
  for (unsigned i = 0; i < osc.GetParamCount(); ++i)
    if (osc.GetParamDescByIndex(i, &d)) offsets.push_back(d.offset % SIZE_PROG_OSC);
  const uint8_t* record = f.image->progEdit.b + OFS_PROG_OSC;
  MeasureAgainst(
      state, "x_byte_loop",
      [&](int) {
        for (int k = 0; k < kPasses; ++k)
          for (unsigned i = 0; i < osc.GetParamCount(); ++i) {
            osc.GetParamDescByIndex(i, &d);
            benchmark::DoNotOptimize(d.flags);
          }
      },
      [&] {
        for (int k = 0; k < kPasses; ++k) {
          unsigned sum = 0;
          for (uint32_t o : offsets) sum += record[o];
          benchmark::DoNotOptimize(sum);
        }
      });
  state.SetItemsProcessed(state.iterations() * kPasses * int64_t(osc.GetParamCount()));
}

}  // namespace

BENCHMARK(BM_ProgOSCDescriptorPass)->UseManualTime();
BENCHMARK(BM_ProgSectionsReinitialize);
BENCHMARK(BM_ProgSectionsReinitializeAndRead);
BENCHMARK(BM_BaselineMemcpyRecord);
BENCHMARK(BM_BaselineByteLoop);
BENCHMARK(BM_SectionGetParamI);
BENCHMARK(BM_SectionPutParamI);
BENCHMARK(BM_SectionGetParamS);
BENCHMARK(BM_SectionPutParamS);

#pragma once
// A Global-mode page built as the main window builds it, against the simulated instrument: the instrument
// applies global parameter changes through the model's own rows and kit and pattern changes as it does by
// itself, so the row of each parameter can be compared in both memories.
#include <optional>
#include <utility>

#include "Source/Common/Layers/main/MainPages.h"
#include "remote/SysExProtocol.h"
#include "tests/layers/program/ProgPageFixture.h"
#include "tests/support/Wait.h"

namespace pagetest {

class GlobalPageTest : public ProgPageTest {
 protected:
  static constexpr int kGlobal = 6, kKits = 8, kPatterns = 9, kSetup = 11;

  void SetUp() override {
    ProgPageTest::SetUp();
    if (HasFatalFailure()) return;
    sim.SetParamApplier([this](zemra::sim::SimMemory& m, const Q52230::SysEx::RxMessage& r) {
      using Q52230::SysEx::RxType;
      std::lock_guard<std::mutex> hold(lock);
      if (r.type == RxType::kParamChange) {
        received.push_back({r.mode, int(r.paramId), r.value});
        const auto row = modeRows.find({r.mode, int(r.paramId)});
        if (r.mode == kGlobal && row != modeRows.end()) {
          const Q52230::PARAMDESC& d = row->second;
          const ptrdiff_t at = static_cast<uint8_t*>(d.data) - ModelImage();
          Q52230::sectiondetail::IntAccessor(d)->PutRaw(reinterpret_cast<uint8_t*>(&m.image) + at, d.offset, r.value);
          return;
        }
      } else if (r.type == RxType::kDrumKitParamChange) {
        received.push_back({kKits, int(r.sub << 8 | r.parameter), r.value});
      } else if (r.type == RxType::kArpPatternParamChange) {
        received.push_back({kPatterns, int(r.sub << 8 | r.parameter), r.value});
      }
      zemra::sim::SimInstrument::DefaultApplier(m, r);
    });
    // The Global tab control is shown in Global mode, where the instrument takes global and kit edits.
    XERemoteSynthEventHandler told;
    model->AdviseSink(&told);
    sim.SendModeChange(kGlobal);
    const bool modeTold =
        compat::PumpEventsUntil([&] { return told.GetQueuedEventCount() > 0; }, testsupport::kGenerousMillis);
    model->UnadviseSink(&told);
    ASSERT_TRUE(modeTold);
    ASSERT_EQ(model->GetMode(), kGlobal);
  }

  Q52230::ISection* SectionOf(int mode) {
    switch (mode) {
      case kGlobal: return model->GetGlobal();
      case kKits: return model->GetDrumKits();
      case kPatterns: return model->GetArpPatterns();
      case kSetup: return model->GetSetup();
      default: return nullptr;
    }
  }
  int ModeOfSection(Q52230::ISection* s) {
    for (int mode : {kGlobal, kKits, kPatterns, kSetup})
      if (s && SectionOf(mode) == s) return mode;
    return -1;
  }
  // Lets the instrument apply a global row as the model's row does.
  void TrackGlobal(int pid) {
    Q52230::PARAMDESC d;
    ASSERT_TRUE(model->GetGlobal()->GetParamDesc(pid, &d));
    std::lock_guard<std::mutex> hold(lock);
    modeRows[{kGlobal, pid}] = d;
  }
  // The row in the instrument's memory and in the model's image, read through the model's row.
  std::optional<std::pair<int, int>> RowValues(int mode, int pid) {
    Q52230::ISection* s = SectionOf(mode);
    Q52230::PARAMDESC d;
    if (!s || !s->GetParamDesc(pid, &d) || !Q52230::sectiondetail::IntAccessor(d) || !d.data) return std::nullopt;
    const ptrdiff_t at = static_cast<uint8_t*>(d.data) - ModelImage();
    if (at < 0 || size_t(at) + d.offset >= sizeof(Q52230::CHUNK_REMOTESYNTH)) return std::nullopt;
    const std::vector<uint8_t> memory = sim.ImageCopy();
    const auto* field = Q52230::sectiondetail::IntAccessor(d);
    return std::make_pair(field->GetRaw(memory.data() + at, d.offset), field->GetRaw(d.data, d.offset));
  }
  // The value as the row stores it and the wire carries it.
  int RawOf(Q52230::ISection* s, int pid, int value) {
    Q52230::PARAMDESC d;
    if (!s->GetParamDesc(pid, &d) || !Q52230::sectiondetail::IntAccessor(d)) return value;
    std::vector<uint8_t> scratch(d.offset + 8);
    const auto* field = Q52230::sectiondetail::IntAccessor(d);
    field->Put(scratch.data(), d.offset, value);
    return field->GetRaw(scratch.data(), d.offset);
  }
  // A change made at the instrument's panel, sent as the instrument sends it.
  void SendFromInstrument(int mode, int pid, int raw) {
    if (mode == kGlobal) {
      // Global ids have no parameter change on the wire: the instrument sends its global data.
      Q52230::PARAMDESC d;
      ASSERT_TRUE(model->GetGlobal()->GetParamDesc(pid, &d));
      const ptrdiff_t at = static_cast<uint8_t*>(d.data) - ModelImage();
      sim.WithMemory([&](zemra::sim::SimMemory& m) {
        Q52230::sectiondetail::IntAccessor(d)->PutRaw(reinterpret_cast<uint8_t*>(&m.image) + at, d.offset, raw);
      });
      ASSERT_TRUE(sim.SendDump(Q52230::SysEx::kDumpGlobal, Q52230::SysEx::DumpAddress{}));
    } else if (mode == kKits) {
      const unsigned kit = model->GetDrumKits()->GetSelection().first;
      const auto m = Q52230::SysEx::DrumKitParamChange(0, kit, uint32_t(pid >> 8), uint32_t(pid & 0xFF), raw);
      sim.SendRaw(m.data(), m.size());
    } else if (mode == kPatterns) {
      const unsigned pattern = model->GetArpPatterns()->GetSelection().first - Q52230::NUM_PRESET_ARPPATTERNS;
      const int parameter = pid & 0xFF;
      const auto m = Q52230::SysEx::ArpPatternParamChange(0, 0, pattern, uint32_t(parameter), uint32_t(pid >> 8), raw);
      sim.SendRaw(m.data(), m.size());
    }
  }
  bool Took(int mode, int pid) {
    return compat::PumpEventsUntil(
        [&] {
          std::lock_guard<std::mutex> hold(lock);
          for (const Change& c : received)
            if (c.mode == mode && c.pid == pid) return true;
          return false;
        },
        testsupport::kGenerousMillis);
  }
};

}  // namespace pagetest

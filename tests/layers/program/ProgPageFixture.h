#pragma once
// A main-window program page, built as the main window builds it, against the simulated instrument: the
// instrument applies the changes of both program buffers (play and edit) through the model's own rows, so its
// bytes can be compared with the model's image.
#include <map>
#include <optional>
#include <utility>

#include "Source/Common/Layers/main/PageRegistry.h"
#include "tests/layers/framework/PageFixture.h"
#include "tests/support/Wait.h"

namespace pagetest {

class ProgPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    sim.SetParamApplier([this](zemra::sim::SimMemory& m, const Q52230::SysEx::RxMessage& r) {
      if (r.type != Q52230::SysEx::RxType::kParamChange) return;
      std::lock_guard<std::mutex> hold(lock);
      received.push_back({r.mode, int(r.paramId), r.value});
      const auto row = modeRows.find({r.mode, int(r.paramId)});
      if (row == modeRows.end()) return;
      const Q52230::PARAMDESC& d = row->second;
      const ptrdiff_t at = static_cast<uint8_t*>(d.data) - ModelImage();
      if (at < 0 || size_t(at) + d.offset >= sizeof m.image) return;  // a buffer outside the image
      Q52230::sectiondetail::IntAccessor(d)->PutRaw(reinterpret_cast<uint8_t*>(&m.image) + at, d.offset, r.value);
    });
  }
  void TearDown() override {
    for (EditTabPageLayerBase* p : built) Discard(p);
    built.clear();
    PageTest::TearDown();
  }

  // The registered page of that class, created on the window and shown.
  template <class Page>
  Page* Build(const char* name) {
    const PageRegistryEntry* entry = FindRegisteredPage(name);
    EXPECT_NE(entry, nullptr) << name;
    EditTabPageLayerBase* page = entry ? BuildRegisteredPage(*entry, model.get(), window) : nullptr;
    if (page) built.push_back(page);
    auto* typed = dynamic_cast<Page*>(page);
    EXPECT_NE(typed, nullptr) << name;
    return typed;
  }
  Q52230::ISection* Section(int mode, int pid) {
    Q52230::ISection* s = nullptr;
    if (Q52230::ISoundSection* buffer = model->GetEditBuffer(mode)) buffer->FindSectionByPID(pid, &s);
    return s;
  }
  int Value(int mode, int pid) { return Section(mode, pid)->GetParamI(pid); }
  void Put(int mode, int pid, int value) { Section(mode, pid)->PutParamI(pid, value); }
  void TrackIn(int mode, int pid) {
    Q52230::PARAMDESC d;
    ASSERT_TRUE(Section(mode, pid)->GetParamDesc(pid, &d));
    std::lock_guard<std::mutex> hold(lock);
    modeRows[{mode, pid}] = d;
  }
  // The row's value in the instrument's memory and in the model's image (a row may share its bytes with
  // others, which the two memories need not agree on); nullopt for a row outside the image.
  std::optional<std::pair<int, int>> ValuesIn(int mode, int pid) {
    const Q52230::PARAMDESC& d = modeRows.at({mode, pid});
    const ptrdiff_t at = static_cast<uint8_t*>(d.data) - ModelImage();
    if (at < 0 || size_t(at) + d.offset >= sizeof(Q52230::CHUNK_REMOTESYNTH)) return std::nullopt;
    const std::vector<uint8_t> memory = sim.ImageCopy();
    const auto* accessor = Q52230::sectiondetail::IntAccessor(d);
    return std::make_pair(accessor->Get(memory.data() + at, d.offset), accessor->Get(d.data, d.offset));
  }
  // The value as the row stores it and the wire carries it.
  int Raw(int mode, int pid, int value) {
    Q52230::PARAMDESC d;
    if (!Section(mode, pid)->GetParamDesc(pid, &d)) return value;
    std::vector<uint8_t> scratch(d.offset + 8);
    const auto* field = Q52230::sectiondetail::IntAccessor(d);
    field->Put(scratch.data(), d.offset, value);
    return field->GetRaw(scratch.data(), d.offset);
  }
  // The instrument took the model's row of `pid` as the model holds it, whichever mode the message named.
  bool ReceivedAnyMode(int mode, int pid) {
    Q52230::PARAMDESC d;
    if (!Section(mode, pid)->GetParamDesc(pid, &d)) return false;
    const int value = Q52230::sectiondetail::IntAccessor(d)->GetRaw(d.data, d.offset);
    const bool found = compat::PumpEventsUntil(
        [&] {
          std::lock_guard<std::mutex> hold(lock);
          for (const Change& c : received)
            if (c.pid == pid && c.value == value) return true;
          return false;
        },
        testsupport::kGenerousMillis);
    std::lock_guard<std::mutex> hold(lock);
    for (const Change& c : received)
      if (!found && c.pid == pid) ADD_FAILURE() << "took " << c.mode << " " << c.value << ", not " << value;
    return found;
  }
  // Runs the events a change queued, then the page's idle tick.
  void Tick(CTabPageLayer* page) {
    compat::PumpPendingEvents();
    page->Idle(16);
  }

  std::map<std::pair<int, int>, Q52230::PARAMDESC> modeRows;
  std::vector<EditTabPageLayerBase*> built;
};

}  // namespace pagetest

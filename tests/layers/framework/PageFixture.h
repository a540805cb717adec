#pragma once
// A page against the simulated instrument: a synth model connected to it over the virtual MIDI system, a
// headless window with the generated images and fonts, and the page framework's managers. The instrument
// applies each parameter change to its memory through the model's own row of that parameter, so its bytes
// can be compared with the model's.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "Source/Common/Layers/framework/XERemoteSynthEventHandler.h"
#include "compat/toolbox/EventLoop.h"
#include "framework/ResourceManager.h"
#include "synth/RemoteSynthImpl.h"
#include "model/SectionImpl.h"
#include "sim/SimInstrument.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/framework/WindowFixture.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/support/Wait.h"

namespace pagetest {

struct Change {
  int mode, pid, value;
  bool operator==(const Change&) const = default;
};

class PageTest : public zemra::test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
    ASSERT_TRUE(FontManager::Initialize());
    ASSERT_TRUE(UIFormManager::Initialize());
    sim.SetParamApplier([this](zemra::sim::SimMemory& m, const Q52230::SysEx::RxMessage& r) {
      if (r.type != Q52230::SysEx::RxType::kParamChange) return;
      std::lock_guard<std::mutex> hold(lock);
      received.push_back({r.mode, int(r.paramId), r.value});
      const auto row = rows.find(Key(r.mode, int(r.paramId)));
      if (row != rows.end()) {
        const Q52230::PARAMDESC& d = row->second;
        auto* base = reinterpret_cast<uint8_t*>(&m.image) + (static_cast<uint8_t*>(d.data) - ModelImage());
        Q52230::sectiondetail::IntAccessor(d)->Put(base, d.offset, r.value);
      }
    });
    ASSERT_TRUE(sim.Register());
    {
      // The identity question's short reply window, given a loaded machine's worth of real time.
      testsupport::GenerousTimeouts generous;
      ASSERT_TRUE(model->Connect(false, false));
    }
    // Program edit, as the pages of these tests are: the model sends program edits in that mode.
    // The model takes the mode on the MIDI receive thread and tells its sinks later, on the main thread: the
    // wait ends when they have been told, so that no page of the test hears of it afterwards.
    XERemoteSynthEventHandler told;
    model->AdviseSink(&told);
    sim.SendModeChange(3);
    const bool modeTold =
        compat::PumpEventsUntil([&] { return told.GetQueuedEventCount() > 0; }, testsupport::kGenerousMillis);
    model->UnadviseSink(&told);
    ASSERT_TRUE(modeTold);
    ASSERT_EQ(model->GetMode(), 3);
    window->Resize(800, 300, false);  // room for a whole sub-page
    window->Show();  // in front of what the connection showed
    window->Activate();
  }
  void TearDown() override {
    for (CTabPageLayer* p : pages) Discard(p);
    pages.clear();
    model.reset();
    UIFormManager::Uninitialize();
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
    drawtest::SetFrameworkBundle("");
    WindowTest::TearDown();
  }

  // A page leaves its window before it goes.
  void Discard(CTabPageLayer* page) {
    if (CLumWindow* w = page->GetParentWindow()) w->RemoveLayer(page, false);
    page->Destroy();
    delete page;
  }
  uint8_t* ModelImage() { return reinterpret_cast<uint8_t*>(model->GetRawChunkPtr()); }
  Q52230::ISection* Edit(int pid, int mode = 3) {
    Q52230::ISection* s = nullptr;
    model->GetEditBuffer(mode)->FindSectionByPID(pid, &s);
    return s;
  }
  static int64_t Key(int mode, int pid) { return int64_t(mode) << 32 | uint32_t(pid); }
  // Lets the instrument apply changes of `pid` in `mode` as the model's row does.
  void Track(int pid, int mode = 3) {
    Q52230::PARAMDESC d;
    ASSERT_TRUE(Edit(pid, mode)->GetParamDesc(pid, &d));
    std::lock_guard<std::mutex> hold(lock);
    rows[Key(mode, pid)] = d;
  }
  // The byte of the row in the instrument's memory and in the model's image.
  std::pair<int, int> Bytes(int pid, int mode = 3) {
    const Q52230::PARAMDESC& d = rows.at(Key(mode, pid));
    const size_t at = size_t(static_cast<uint8_t*>(d.data) + d.offset - ModelImage());
    return {sim.Read(at, 1)[0], ModelImage()[at]};
  }
  // Waits until the instrument has taken a change of `pid`.
  bool Received(int mode, int pid, int value) {
    const bool found = compat::PumpEventsUntil(
        [&] {
          std::lock_guard<std::mutex> hold(lock);
          return std::find(received.begin(), received.end(), Change{mode, pid, value}) != received.end();
        },
        testsupport::kGenerousMillis);
    if (!found) {
      std::lock_guard<std::mutex> hold(lock);
      for (const Change& c : received) ADD_FAILURE() << "took " << c.mode << " " << std::hex << c.pid << " " << c.value;
    }
    return found;
  }
  // A page of form `id` bound in program edit, shown.
  CTabPageLayer* FormPage(int id) {
    auto* page = new CTabPageLayer(model.get(), "");
    pages.push_back(page);
    page->SetTargetMode(3);
    EXPECT_TRUE(page->Create(UIFormManager::GetInstance()->GetLayerFormInfoById(id), window, ""));
    page->Show(false);
    return page;
  }
  // Runs posted events until the page has something queued.
  bool Notified(CTabPageLayer* page) {
    return compat::PumpEventsUntil([&] { return page->GetQueuedEventCount() > 0; }, testsupport::kGenerousMillis);
  }
  // A change at the instrument can be told twice, the second notice arriving late: waiting for any event
  // could take the previous change's late notice for this one.
  bool Notified(CTabPageLayer* page, int pid) {
    return compat::PumpEventsUntil([&] { return page->IsParamChangeQueued(pid); }, testsupport::kGenerousMillis);
  }
  CLumControl* Control(CTabPageLayer* page, int id) {
    CLumControl* c = page->GetControlById(id, 0);
    EXPECT_NE(c, nullptr) << "no control " << std::hex << id;
    return c;
  }
  // A press and release at the middle of the control's rectangle, or at (dx, dy) inside it.
  void Click(CLumControl* c, int dx = -1, int dy = -1) {
    const tagLumRect& r = c->GetRect();
    zemra::test::Click(window, r.left + (dx < 0 ? (r.right - r.left) / 2 : dx),
                       r.top + (dy < 0 ? (r.bottom - r.top) / 2 : dy));
  }

  synthtest::TempPreferences preferences;
  std::mutex lock;
  std::vector<Change> received;
  std::map<int64_t, Q52230::PARAMDESC> rows;
  zemra::sim::SimInstrument sim;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
  std::vector<CTabPageLayer*> pages;
};

}  // namespace pagetest

/*
 * Gives control tests a listener that turns callbacks into a readable log, and a window fixture
 * that connects controls to it. A control passed to Add reports to the shared owner. The test sets
 * the owner's fields first to choose its answers, then reads the log and counters.
 */
#pragma once
// An owner that writes down what the standard controls report.
#include <string>
#include <vector>

#include "framework/LumControl.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/framework/WindowFixture.h"

namespace ctrltest {

struct Owner : CLumControlListener {
  std::vector<std::string> log;
  int defaultValue = 0;
  bool hasDefault = true;
  int consumeDown = 0, consumeUp = 0;
  int lostFocus = 0;
  void OnLumCtrlKeyLostFocus(CLumControl*) override { ++lostFocus; }
  void OnLumCtrlIntValueChanged(CLumControl*, int v) override {
    // A value with the top bit set is logged without that bit: 0x80000003 gives "press 3", while
    // plain 3 gives "3".
    log.push_back(v < 0 ? "press " + std::to_string(v & 0x7FFFFFFF) : std::to_string(v));
  }
  void OnLumCtrlPtrValueChanged(CLumControl*, void* p) override {
    log.push_back(std::string("text ") + static_cast<const char*>(p));
  }
  int OnLumCtrlDefaultIntValueRequired(CLumControl*, int* v) override {
    *v = defaultValue;
    // The default is written even when 0 is returned, so the return value alone says whether it
    // counts.
    return hasDefault ? 1 : 0;
  }
  void OnLumCtrlBeginEdit(CLumControl*) override { log.push_back("begin"); }
  void OnLumCtrlEndEdit(CLumControl*) override { log.push_back("end"); }
  int OnLumCtrlMouseLButtonDown(CLumControl*, int, int, int) override { return consumeDown; }
  int OnLumCtrlMouseLButtonUp(CLumControl*, int, int, int) override { return consumeUp; }
  int OnLumCtrlEvent(CLumControl*, int code, int value, void*) override {
    log.push_back("ev" + std::to_string(code) + ":" + std::to_string(value));
    return 0;
  }
  // The reports up to the end of the edit, joined by spaces.
  std::string Reports() const {
    std::string s;
    for (const auto& e : log) {
      // Stops at the first "end": begin, 5, end, 7 gives "begin 5".
      if (e == "end") break;
      s += (s.empty() ? "" : " ") + e;
    }
    return s;
  }
};

// A window with one layer; controls added to it report to `owner`.
class ControlTest : public zemra::test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    layer = AddLayer("l", 0, 0, 300, 200);
  }
  void Add(CLumControl& c) {
    c.Show(false);
    layer->AddControl(&c, false);
    c.m_pListener = &owner;
  }
  zemra::test::RecordingLayer* layer = nullptr;
  Owner owner;
};

}  // namespace ctrltest

/*
 * Lets a test send input and then compare what arrived, where and in which order. Layers and
 * controls append each noted call to one CallLog and return their `answer`, while the window keeps
 * its update rectangles in a list of its own. WindowTest makes the window, and AddLayer and
 * AddControl build objects that write to the fixture's log. A test sets `answer`, the drag effects
 * or captureOnPress to steer how an object responds.
 */
#pragma once
// A window on the headless backend with recording layers and controls, shared by the window tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumControl.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"
#include "tests/support/TestWindows.h"

namespace zemra::test {

// Every call a recording object receives, as "name x,y" lines.
using CallLog = std::vector<std::string>;

// Call("knob", "down", 5, 7) gives "knob down 5,7".
inline std::string Call(const std::string& who, const char* what, int x, int y) {
  return who + " " + what + " " + std::to_string(x) + "," + std::to_string(y);
}

class RecordingWindow : public CLumWindow {
 public:
  // A null rectangle is recorded as the whole client area, while the base class still gets the
  // null it was called with.
  void Update(tagLumRect* rc) override {
    tagLumRect r{};
    if (rc)
      r = *rc;
    else
      GetClientRect(&r);
    updates.push_back(r);
    CLumWindow::Update(rc);
  }
  std::vector<tagLumRect> updates;
};

class RecordingLayer : public CLumWindowLayer {
 public:
  // The log is borrowed and has to outlive the layer.
  RecordingLayer(std::string n, CallLog* l) : name(std::move(n)), log(l) {}
  int OnLumMouseLButtonDown(CLumMouse*, int x, int y, int) override { return Note("down", x, y); }
  int OnLumMouseLButtonUp(CLumMouse*, int x, int y, int) override { return Note("up", x, y); }
  int OnLumMouseMove(CLumMouse*, int x, int y, int) override { return Note("move", x, y); }
  // Entering and moving leave *effect untouched in a layer; receiving sets it.
  int OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor*, int x, int y, int, int*) override { return Note("enter", x, y); }
  int OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor*, int x, int y, int, int*) override { return Note("in", x, y); }
  int OnLumDragTrackingLeaveWindow(CLumDrag*) override { return Note("leave", 0, 0); }
  int OnLumDragReceive(CLumDrag*, CLumDragFlavor*, int x, int y, int, int* effect) override {
    *effect = receiveEffect;
    return Note("receive", x, y);
  }
  // The mouse and drag handlers return this result, so `answer` decides what their caller is told:
  // 0 by default here, 1 in RecordingControl.
  int Note(const char* what, int x, int y) {
    log->push_back(Call(name, what, x, y));
    return answer;
  }
  // Fills the whole buffer with one colour.
  void Paint(unsigned int colour) {
    CLumBmp* bmp = GetOffscreen()->GetBitmap();
    auto* px = static_cast<uint32_t*>(bmp->LockPixels());
    // A row may take more bytes than its visible pixels, so the index steps by the row size in
    // 4-byte pixels and not by the width.
    const int stride = bmp->GetRowBytes() / 4;
    for (int y = 0; y < bmp->GetHeight(); ++y)
      for (int x = 0; x < bmp->GetWidth(); ++x) px[y * stride + x] = colour;
    bmp->UnlockPixels();
  }
  std::string name;
  CallLog* log;
  int answer = 0;
  int receiveEffect = 0;
};

class RecordingControl : public CLumControl {
 public:
  RecordingControl(std::string n, CallLog* l) : name(std::move(n)), log(l) {}
  int OnLumMouseLButtonDown(CLumMouse*, int x, int y, int) override {
    // The capture is taken before "down" is logged and dropped before "up" is logged, so anything
    // a capture change logs comes ahead of the button's own line.
    if (captureOnPress) SetMouseCapture();
    return Note("down", x, y);
  }
  int OnLumMouseLButtonDoubleClick(CLumMouse*, int x, int y, int) override { return Note("double", x, y); }
  int OnLumMouseLButtonUp(CLumMouse*, int x, int y, int) override {
    // Runs on each release, whether or not the press took the capture.
    ReleaseMouseCapture();
    return Note("up", x, y);
  }
  int OnLumMouseRButtonDown(CLumMouse*, int x, int y, int) override { return Note("rdown", x, y); }
  int OnLumMouseMove(CLumMouse*, int x, int y, int) override { return Note("move", x, y); }
  int OnLumMouseLostCapture(CLumMouse*) override { return Note("lost", 0, 0); }
  int OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor* f, int x, int y, int, int* effect) override {
    // Holds the types seen at the latest enter; later moves do not refresh them.
    flavorTypes.clear();
    for (int i = 0; i < f->GetCount(); ++i) flavorTypes.push_back(f->GetType(i));
    *effect = dragEffect;
    return Note("enter", x, y);
  }
  int OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor*, int x, int y, int, int* effect) override {
    *effect = dragEffect;
    return Note("in", x, y);
  }
  int OnLumDragTrackingLeaveWindow(CLumDrag*) override { return Note("leave", 0, 0); }
  int OnLumDragReceive(CLumDrag*, CLumDragFlavor* f, int x, int y, int, int* effect) override {
    received.clear();
    for (int i = 0; i < f->GetCount(); ++i) {
      // The string is sized first and then filled through data(), so zero bytes in the dragged
      // data are kept.
      std::string bytes(static_cast<size_t>(f->GetDataSize(i)), '\0');
      f->GetData(i, bytes.data(), f->GetDataSize(i));
      received.push_back(bytes);
    }
    *effect = dragEffect;
    return Note("receive", x, y);
  }
  // Keys go to `typed` and not to the log, and the result is 1 whatever `answer` says.
  int OnKeyChar(int c) override {
    typed += static_cast<char>(c);
    return 1;
  }
  int Note(const char* what, int x, int y) {
    log->push_back(Call(name, what, x, y));
    return answer;
  }
  std::string name;
  CallLog* log;
  int answer = 1;
  bool captureOnPress = false;
  int dragEffect = 0;
  std::vector<UInt32> flavorTypes;
  std::vector<std::string> received;
  std::string typed;
};

// One active window of 400 x 300 at screen (100, 100) with the mouse, key and drag objects initialised.
class WindowTest : public ::testing::Test {
 protected:
  // The mouse, key and drag objects come up before the window and go down after it, in reverse
  // order.
  void SetUp() override {
    CLumMouse::Initialize(false);
    CLumKey::Initialize();
    CLumDrag::Initialize();
    // Made with new because Destroy deletes it, so no smart pointer may own it.
    window = new RecordingWindow();
    char title[] = "Test";
    ASSERT_TRUE(window->Create(title, 100, 100, 400, 300, 0, nullptr, nullptr, nullptr));
    window->Show();
    window->Activate();
  }
  void TearDown() override {
    // A test that destroys the window itself has to set `window` to nullptr, or this call would
    // reach a deleted object.
    if (window) window->Destroy();  // deletes it
    layers.clear();
    controls.clear();
    CLumDrag::Uninitialize();
    CLumKey::Uninitialize();
    CLumMouse::Uninitialize();
  }
  // The fixture owns the layer. The vector holds pointers, so the returned one stays valid when
  // more layers are added, until TearDown.
  RecordingLayer* AddLayer(const std::string& name, int x, int y, int w, int h, bool show = true) {
    layers.push_back(std::make_unique<RecordingLayer>(name, &log));
    RecordingLayer* l = layers.back().get();
    EXPECT_TRUE(l->Create(x, y, w, h, window));
    if (show) l->Show(false);
    return l;
  }
  RecordingControl* AddControl(CLumWindowLayer* layer, const std::string& name, int x, int y, int w, int h) {
    controls.push_back(std::make_unique<RecordingControl>(name, &log));
    RecordingControl* c = controls.back().get();
    // The last argument counts the controls made so far, this one included, so it runs 1, 2, 3
    // across all layers of a test.
    c->Create(x, y, w, h, static_cast<int>(controls.size()));
    c->Enable(false);
    c->Show(false);
    layer->AddControl(c, false);
    return c;
  }

  ScriptedModals modals;
  RecordingWindow* window = nullptr;
  // Declared ahead of the layers and controls that point to it, so it is destroyed after them.
  CallLog log;
  // Controls go before layers, layers before the window is gone.
  std::vector<std::unique_ptr<RecordingLayer>> layers;
  std::vector<std::unique_ptr<RecordingControl>> controls;
};

}  // namespace zemra::test

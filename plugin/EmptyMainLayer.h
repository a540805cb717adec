#pragma once
// Stands in for the editor's main window layer until the panel and its pages exist: a layer of the
// panel's base image that listens to host automation and to the MIDI the editor shows.
#include <array>
#include <cstdint>
#include <vector>

#include "framework/LumWindowLayer.h"
#include "plugin/Parameter.h"

class EmptyMainLayer : public CLumWindowLayer, public CParamListener, public IMIDIReceiver {
 public:
  static constexpr const char* kBaseImage = "Background_Base";
  // The base image's size when the image cannot be had.
  static constexpr int kDefaultWidth = 810, kDefaultHeight = 600;

  static void GetBaseImageSize(int* width, int* height);

  int OnCreate() override;
  virtual void Idle(uint32_t elapsedMs) { idleMs += elapsedMs; }
  void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) override {
    heard.push_back({status, data1, data2});
  }

  // What reached the layer: for the editor's tests until real pages take the messages.
  std::vector<std::array<uint8_t, 3>> heard;
  uint32_t idleMs = 0;
};

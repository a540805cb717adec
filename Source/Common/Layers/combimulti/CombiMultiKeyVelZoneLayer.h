#pragma once
// The key and velocity zone page: for every timbre (track) the top and bottom key and velocity with their
// slopes, as a grid of fields and as a zone bar per timbre under each half; the four values of a zone stay
// consistent (the slopes always fit between the limits). While a key or velocity limit field is being typed
// into, a played note fills it. Built by code; no form, no sub-level tabs.
#include <array>

#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

class Q95ZoneSlopeBar;

class CombiMultiKeyVelZoneLayer : public CombiMultiLayerBase, public Q52230::IRemoteSynthMIDISink {
 public:
  static constexpr int kKeyBarId = 0x20000, kVelBarId = 0x30000;
  enum Offset {
    kTopKey = 0x31, kTopKeySlope, kBottomKeySlope, kBottomKey, kTopVel, kTopVelSlope, kBottomVelSlope, kBottomVel
  };
  // The width a slope index stands for; an index read from a file or the instrument is held to 0..15.
  static int KeySlopeWidth(int index);
  static int VelSlopeWidth(int index);

  CombiMultiKeyVelZoneLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect);
  virtual int GetParamIdBase(int track) const = 0;

  int OnCreate() override;
  int OnDestroy() override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;
  void OnPostSynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId) override;
  void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) override;
  virtual void OnRemoteSynthMIDIIn(IRemoteSynth* synth, const void* data, unsigned int length) override;

  void CreateKeyZoneControls();
  void CreateVelocityZoneControls();
  void CreateTimbreNumbers(XEControlCreater* creater, XEControlContainer* group, int track);
  void ApplyKeyValueChange(int paramId, int value, bool fromField);
  void ApplyVelValueChange(int paramId, int value, bool fromField);
  int GetNearestKeyIndex(int width, int maxWidth) const;
  int GetNearestVelIndex(int width, int maxWidth) const;
  void OnNoteInput(unsigned char status, unsigned char data1, unsigned char data2);

  Q95ZoneSlopeBar* GetKeyZoneBar(int track) const { return m_keyBars[size_t(track)]; }
  Q95ZoneSlopeBar* GetVelZoneBar(int track) const { return m_velBars[size_t(track)]; }

 private:
  // The four rows of one half (key or velocity) and its bars.
  void CreateZoneHalf(int rowsY, int graphY, int graphHeight, const char* name, const int offsets[4], int barId,
                      int barMin, std::array<Q95ZoneSlopeBar*, 16>& bars);
  // Both halves follow one rule over their own slope table.
  void ApplyZoneChange(int paramId, int value, bool fromField, bool key);

  std::array<Q95ZoneSlopeBar*, 16> m_keyBars{};
  std::array<Q95ZoneSlopeBar*, 16> m_velBars{};
};

class CombiKeyVelZoneLayer : public CombiMultiKeyVelZoneLayer {
 public:
  explicit CombiKeyVelZoneLayer(IRemoteSynth* synth);
  int GetParamIdBase(int track) const override { return (track + 12) << 8; }
};

class MultiKeyVelZoneLayer : public CombiMultiKeyVelZoneLayer {
 public:
  explicit MultiKeyVelZoneLayer(IRemoteSynth* synth);
  int GetParamIdBase(int track) const override { return (track + 11) << 8; }
};

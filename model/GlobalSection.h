#pragma once
// The section of Global mode over the global record (the image's first 17344 bytes). It hands the
// settings the editor itself obeys (clock source, bank map, global channel) to the synth model and
// the link, locks the global parameters the editor must not change, and shows the current sound's
// arpeggiator under the fixed ids 0x7300 to 0x7314, whatever the mode.
#include "model/EnumConverters.h"
#include "model/SectionImpl.h"
#include "model/SectionLinks.h"

namespace Q52230 {

class CGlobalSectionImpl : public CSectionImplBaseT<CGlobalSectionImpl, ISection> {
  using Base = CSectionImplBaseT<CGlobalSectionImpl, ISection>;

 public:
  // The arpeggio-pattern section is read for its A/B choice (0x16) and, when it implements
  // IArpPatSectionLink, told about pattern changes. Called once, before the sound sections are
  // initialised; returns false without an image.
  bool Init(IHostProxy* host, IRTCSectionLink* rtc, ISection* arpPat, ISection* progPlay, ISection* progEdit,
            ISection* combiPlay, ISection* combiEdit, ISection* multi, CHUNK_REMOTESYNTH* image);

  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);
  void OnReinitialized(SModeChangeInfo* info);

 private:
  // The current sound's row behind a global arpeggiator id; false when the mode has none.
  bool PrepareArpParamDesc(PARAMDESC* out) const;
  MIDIClock ClockSource() const;
  BankMap BankMapSetting() const;
  int TempoParamId() const;

  IRTCSectionLink* rtcSection = nullptr;
  ISection* arpPatSection = nullptr;
  ISection* progPlaySection = nullptr;
  ISection* progEditSection = nullptr;
  ISection* combiPlaySection = nullptr;
  ISection* combiEditSection = nullptr;
  ISection* multiSection = nullptr;
  CHUNK_REMOTESYNTH* image = nullptr;
  // Handed out in descriptors, which take a non-const converter.
  mutable CStringConverterEnumArppat patternConverter;
};

}  // namespace Q52230

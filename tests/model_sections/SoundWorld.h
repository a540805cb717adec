#pragma once
// The sound sections of a synth model over one image: program play (framework only), realtime
// controls, global, combination play and multi, wired as the synth model wires them. Everything
// sent or told lands in the host's log; parameter changes in Sent().
#include <string>
#include <vector>

#include "SectionDoubles.h"
#include "model/CombiPlaySection.h"
#include "model/GlobalSection.h"
#include "model/InitChunks.h"
#include "model/MultiSection.h"
#include "model/RTCSection.h"
#include "model/Tables.h"

namespace sectiontest {

struct SoundWorld {
  Image image;
  Host host;
  Log& log = host.log;
  PlainSoundSection progPlay;
  Q52230::CRTCSectionImpl rtc;
  Q52230::CGlobalSectionImpl global;
  Q52230::CCombiPlaySectionImpl combi;
  Q52230::CMultiSectionImpl multi;
  Sink sink{log};

  explicit SoundWorld(Q52230::eMode mode) {
    using namespace Q52230;
    host.image = host.storage = image.get();
    SetMode(mode);
    progPlay.Init(&host, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b);
    rtc.Init(&host, &progPlay, nullptr, &combi, nullptr, &multi, &global);
    global.Init(&host, &rtc, nullptr, &progPlay, nullptr, &combi, nullptr, &multi, image.get());
    combi.Init(&host, &rtc, nullptr, nullptr, image.get(), &progPlay, nullptr);
    multi.Init(&host, &rtc, image.get(), &global, &progPlay, nullptr);
  }

  void SetMode(Q52230::eMode m) { host.mode = host.virtualMode = host.soundMode = m; }
  std::vector<fake::SentChange>& Sent() { return host.loggingLink.sent; }
  void Clear() {
    log.clear();
    Sent().clear();
  }

  // The section that owns an id of the combination or of the multi.
  Q52230::ISection* Combi(int pid) { return Owner(combi, pid); }
  Q52230::ISection* Multi(int pid) { return Owner(multi, pid); }
  static Q52230::ISection* Owner(Q52230::ISoundSection& sound, int pid) {
    Q52230::ISection* found = nullptr;
    return sound.FindSectionByPID(pid, &found) ? found : nullptr;
  }

  bool ReadOnly(Q52230::ISection* section, int pid) {
    Q52230::PARAMDESC d;
    EXPECT_TRUE(section->GetParamDesc(pid, &d)) << Hex(pid);
    return (d.flags & (Q52230::PFLAG_READONLY | Q52230::PFLAG_READONLY2)) != 0;
  }
  Q52230::PARAMDESC Desc(Q52230::ISection* section, int pid) {
    Q52230::PARAMDESC d;
    EXPECT_TRUE(section->GetParamDesc(pid, &d)) << Hex(pid);
    return d;
  }
};

// Id of sub-id k of combination timbre t or multi track t.
inline int TimbreId(int t, int k) { return 0x0C00 + 0x100 * t + k; }
inline int TrackId(int t, int k) { return 0x0B00 + 0x100 * t + k; }

}  // namespace sectiontest

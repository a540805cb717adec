// The plug-in's MIDI: the host's events to the instrument (bank selects and program changes on the
// global channel select sounds instead), the editor's notes to the instrument on the worker thread, and
// the instrument's messages to the host and the editor.
#include <algorithm>
#include <cstring>

#include "compat/Clock.h"
#include "framework/Trace.h"
#include "model/Section.h"
#include "platform/MidiUtils.h"
#include "plugin/MidiRules.h"
#include "plugin/Q52230Vst.h"
#include "plugin/Q95VstEditor.h"

using namespace Q52230;

namespace {

// Change sources of the model's sends: the editor's own MIDI and the host's.
const eChgSource kSourceEditorMidi = eChgSource(4);
const eChgSource kSourceHostMidi = eChgSource(6);

}  // namespace

int32_t Q52230Vst::processEvents(VstEvents* events) {
  if (!events || bypass || !hostQueue) return 1;
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const VstEvent* e = events->events[i];
    if (!e || e->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
    // Mended: a negative offset from a host read as unsigned stamped its event a day ahead (a note-off held
    // back that long leaves the note hanging); it plays at the block's start.
    hostQueue->Push(uint8_t(midi->midiData[0]), uint8_t(midi->midiData[1]), uint8_t(midi->midiData[2]),
                    uint32_t(std::max<int32_t>(0, midi->deltaFrames)));
  }
  return 1;
}

// Mended: the block starts at the clock's microsecond, not at its whole millisecond, which stamped the
// block's events up to a millisecond early.
void Q52230Vst::process(float**, float**, int32_t) { blockTime = compat::NowMicros(); }

void Q52230Vst::processReplacing(float**, float** outputs, int32_t frames) {
  blockTime = compat::NowMicros();
  if (hostQueue) MidiProcFromMaster(hostQueue, -1);
  if (outputs && frames > 0)
    for (int i = 0; i < GetNumOutputs(); ++i)
      if (outputs[i]) std::memset(outputs[i], 0, sizeof(float) * size_t(frames));
  if (targetQueue) MidiProcFromTarget(targetQueue, -1);
}

void Q52230Vst::CountNote(int channel, uint8_t status, uint8_t note, uint8_t velocity) {
  const uint8_t kind = status & 0xF0;
  // Raw bytes from outside: a note number is 7 bits whatever the byte says.
  std::atomic<int>& held = heldNotes[channel & 15][note & 0x7F];
  if (kind == 0x90 && velocity > 0) held.fetch_add(1, std::memory_order_relaxed);
  else if (kind == 0x80 || kind == 0x90) held.fetch_sub(1, std::memory_order_relaxed);
}

void Q52230Vst::Forward(const tagMidiData& event, uint64_t time, eChgSource source) {
  uint8_t bytes[3] = {event.status, event.data1, event.data2};
  const unsigned length = vstmidi::MessageLength(event.status);
  if (source == kSourceHostMidi) {
    if (realtimeOut) realtimeOut->SendRTMIDI((long long)time, bytes, length);
  } else if (synth) {
    synth->RTMIDIOut((long long)time, bytes, length, source);
  }
  if (Q95VstEditor* e = GetVstEditor()) e->MidiIn(event.status, event.data1, event.data2);
}

// The audio thread: it reads single atomic values of the model only and takes none of its locks. What the
// model makes of a bank select, a program change or a controller runs after it on the worker thread.
void Q52230Vst::MidiProcFromMaster(CMidiFifo* queue, int channelOverride) {
  const double rate = sampleRate;
  const int count = queue->Count();
  for (int i = 0; i < count; ++i) {
    // A sound the worker has still to select holds what follows it, as the instrument must hear it first.
    if (selectsPending.load(std::memory_order_acquire) > 0) return;
    tagMidiData e;
    if (!queue->Pop(&e)) return;
    const int channel = channelOverride >= 0 ? (channelOverride & 15) : (e.status & 15);
    const uint8_t kind = e.status & 0xF0;
    if (kind < 0xF0) e.status = uint8_t(kind | channel);
    const int mode = synth->GetMode();
    // On the global channel outside Multi mode, bank selects and program changes select sounds and are
    // not sent on.
    const bool selects = mode != eModeMulti && channel == synth->GetGlobalChannel();
    switch (kind) {
      case 0x80:
      case 0x90:
        CountNote(channel, e.status, e.data1, e.data2);
        break;
      case 0xB0:
        Follow(e, mode, selects);
        if (selects && (e.data1 == 0 || e.data1 == 32)) return;
        break;
      case 0xC0:
        if (mode == eModeMulti || selects) Follow(e, mode, selects);
        if (selects) return;
        break;
      default:
        // The host's transport is its own business, not the instrument's sequencer's.
        if (e.status == 0xF2 || e.status == 0xFA || e.status == 0xFB || e.status == 0xFC) return;
        break;
    }
    // Mended: divided in double, to the microsecond; a single-precision factor of microseconds per sample put
    // some offsets a microsecond off (1727 frames at 44.1 kHz a microsecond late).
    Forward(e, blockTime + uint64_t(double(e.time) * 1000000.0 / rate), kSourceHostMidi);
  }
}

// The follow-up's queue keeps the mode and the audio thread's choice in the time field, which only the
// host's own queue uses for a sample offset. A full queue drops the follow-up, as a full host queue drops
// the event.
void Q52230Vst::Follow(const tagMidiData& event, int mode, bool selects) {
  const uint32_t how = uint32_t(mode & 0xFF) | (selects ? 0x100u : 0u);
  const bool select = selects && (event.status & 0xF0) == 0xC0;
  if (select) selectsPending.fetch_add(1, std::memory_order_relaxed);
  if (followQueue && followQueue->Push(event.status, event.data1, event.data2, how)) workerSignal.Set();
  else if (select) selectsPending.fetch_sub(1, std::memory_order_relaxed);
}

void Q52230Vst::MidiProcFollow(CMidiFifo* queue) {
  const int count = queue->Count();
  for (int i = 0; i < count; ++i) {
    tagMidiData e;
    if (!queue->Pop(&e)) return;
    const int mode = int(e.time & 0xFF);
    const bool selects = (e.time & 0x100u) != 0;
    const int channel = e.status & 15;
    if ((e.status & 0xF0) == 0xB0) {
      if (mode == eModeMulti) {
        for (int t = 0; t < 16; ++t) {
          if (synth->GetCurTimbreMIDICh(eModeMulti, t) != channel) continue;
          if (e.data1 == 0) bankSelect[t][0] = e.data2;
          if (e.data1 == 32) bankSelect[t][1] = e.data2;
        }
      } else if (selects && (e.data1 == 0 || e.data1 == 32)) {
        bankSelect[0][e.data1 == 32] = e.data2;
        continue;
      }
      const uint8_t bytes[3] = {e.status, e.data1, e.data2};
      if (realtimeOut) realtimeOut->FollowRTMIDI(bytes, sizeof bytes, kSourceHostMidi);
    } else if (mode == eModeMulti) {
      for (int t = 0; t < 16; ++t) {
        if (synth->GetCurTimbreMIDICh(eModeMulti, t) != channel) continue;
        const uint8_t bank = vstmidi::MultiTrackBank(bankSelect[t][0], bankSelect[t][1], synth->GetBankMap());
        if (bank != vstmidi::kUnknownBank) {
          SSoundIndex sound{bank, uint8_t(e.data1 & 0x7F)};
          synth->PutCurTimbreSound(eModeMulti, t, sound);
        } else {
          synth->PutCurTimbreSound(eModeMulti, t, int(e.data1 & 0x7F));
        }
      }
    } else if (selects) {
      const uint8_t bank = vstmidi::GlobalChannelBank(bankSelect[0][0], bankSelect[0][1], mode, synth->GetBankMap(),
                                                      synth->GetCurSound(true).bank);
      TRACE("MidiProcFollow: ProgramChange from Host.(%d:%d)\n", bank, e.data1);
      synth->PutCurSound(SSoundIndex{bank, uint8_t(e.data1 & 0x7F)});
      selectsPending.fetch_sub(1, std::memory_order_release);
    }
  }
}

void Q52230Vst::MidiProcFromGUI(CMidiFifo* queue, int channelOverride) {
  const int count = queue->Count();
  for (int i = 0; i < count; ++i) {
    tagMidiData e;
    if (!queue->Pop(&e)) return;
    const int channel = channelOverride >= 0 ? (channelOverride & 15) : (e.status & 15);
    const uint8_t kind = e.status & 0xF0;
    if (kind == 0x80 || kind == 0x90) CountNote(channel, e.status, e.data1, e.data2);
    if (kind < 0xF0) e.status = uint8_t(kind | channel);
    Forward(e, MidiUtils::getCurrentTime() * 1000, kSourceEditorMidi);
  }
}

void Q52230Vst::MidiProcFromTarget(CMidiFifo* queue, int) {
  const int count = queue->Count();
  if (count <= 0) return;
  auto* list = reinterpret_cast<VstEvents*>(outList.data());
  int made = 0;
  for (int i = 0; i < count && made < int(outEvents.size()); ++i) {
    tagMidiData e;
    if (!queue->Pop(&e)) break;
    if (e.status >= 0xF0) continue;
    VstMidiEvent& m = outEvents[size_t(made)];
    m = VstMidiEvent{};
    m.type = kVstMidiType;
    m.byteSize = int32_t(sizeof(VstMidiEvent));
    m.flags = kVstMidiEventIsRealtime;
    m.midiData[0] = char(e.status);
    m.midiData[1] = char(e.data1);
    m.midiData[2] = char(e.data2);
    list->events[made++] = reinterpret_cast<VstEvent*>(&m);
  }
  if (made == 0) return;
  list->numEvents = made;
  list->reserved = 0;
  sendVstEventsToHost(list);
}

int32_t Q52230Vst::ThreadProc() {
  while (running) {
    workerSignal.Wait(XEvent::kInfinite);
    if (running && followQueue) MidiProcFollow(followQueue);
    if (running && guiQueue) MidiProcFromGUI(guiQueue, -1);
  }
  return 0;
}

void Q52230Vst::MidiInFromGUI(uint8_t status, uint8_t data1, uint8_t data2) {
  if (bypass || !guiQueue) return;
  guiQueue->Push(status, data1, data2, 0);
  workerSignal.Set();
}

void Q52230Vst::MidiInFromMaster(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) {
  if (!bypass && hostQueue) hostQueue->Push(status, data1, data2, time);
}

void Q52230Vst::MidiInFromTarget(uint8_t status, uint8_t data1, uint8_t data2) {
  if (!bypass && midiOutToHost && targetQueue) targetQueue->Push(status, data1, data2, 0);
}

void Q52230Vst::NoteOn(int channel, int note) { heldNotes[channel & 15][note & 0x7F].fetch_add(1); }
void Q52230Vst::NoteOff(int channel, int note) { heldNotes[channel & 15][note & 0x7F].fetch_sub(1); }

int Q52230Vst::GetNoteInfo(int note, unsigned channelMask) const {
  int sum = 0;
  for (int c = 0; c < 17; ++c)
    if (channelMask & (1u << c)) sum += heldNotes[c][note & 0x7F].load(std::memory_order_relaxed);
  return sum;
}

int Q52230Vst::ChannelOfHeldNotes() {
  switch (synth->GetSoundMode()) {
    case eModeProgPlay:
    case eModeCombiPlay:
      return synth->GetGlobalChannel();
    case eModeMulti: {
      ISoundSection* multi = synth->GetEditBuffer(eModeMulti);
      if (!multi) return 0;
      const int track = multi->GetParamI(0x3B00);
      const int pid = 0x0B04 + 256 * track;
      ISection* trackSection = nullptr;
      if (!multi->FindSectionByPID(pid, &trackSection) || !trackSection) return 0;
      return trackSection->GetParamI(pid);
    }
    default:
      return 0;
  }
}

void Q52230Vst::OnRTMIDIIn(long long, const void* data, unsigned int length) {
  if (bypass || !synth) return;
  uint8_t b[3] = {0, 0, 0};
  std::memcpy(b, data, length < 3 ? length : 3);
  CountNote(ChannelOfHeldNotes(), b[0], b[1], b[2]);
  Q95VstEditor* e = GetVstEditor();
  if (b[0] < 0xF0 && midiOutToHost && targetQueue) targetQueue->Push(b[0], b[1], b[2], 0);
  if (e) e->MidiIn(b[0], b[1], b[2]);
}

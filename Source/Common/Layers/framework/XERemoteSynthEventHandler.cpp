/*
 * Turns notifications from the synth and its sections into small queued records and replays them
 * later through the OnIdle handlers. The callbacks only call PostEvent, which appends under the
 * lock and asks for an idle tick; ProcessEventQueue then takes records off the front and
 * ProcessEvent picks the handler by kind. PostEvent also keeps a long queue in check by folding
 * parameter changes into one reinitialisation. A record holds its source as a bare pointer, so the
 * synth or section must live until the record is replayed.
 */
#include "Source/Common/Layers/framework/XERemoteSynthEventHandler.h"

#include <algorithm>

#include "compat/toolbox/IdleWork.h"

using Q52230::IRemoteSynth;
using Q52230::ISection;

void XERemoteSynthEventHandler::OnRemoteSynthConnectionStateChanged(IRemoteSynth* s, bool connected, bool reported) {
  PostEvent(kConnectionState, s, connected, reported, 0);
}
void XERemoteSynthEventHandler::OnRemoteSynthExtCtlStateChanged(IRemoteSynth* s, const Q52230::SExtCtlState& st) {
  PostEvent(kExtCtlState, s, int(st.flag), st.byte, st.midiClock);
}
void XERemoteSynthEventHandler::OnRemoteSynthMasterVolumeChanged(IRemoteSynth* s, unsigned int volume) {
  PostEvent(kMasterVolume, s, int(volume), 0, 0);
}
void XERemoteSynthEventHandler::OnRemoteSynthModeChanged(IRemoteSynth* s, int mode) { PostEvent(kMode, s, mode, 0, 0); }
void XERemoteSynthEventHandler::OnRemoteSynthCurSoundChanged(IRemoteSynth* s, const Q52230::SSoundIndex& sound) {
  PostEvent(kCurSound, s, sound.bank, sound.number, 0);
}
void XERemoteSynthEventHandler::OnRemoteSynthBankListChanged(IRemoteSynth* s, Q52230::eMode mode,
                                                             const Q52230::SSoundIndex& sound) {
  // Here the mode takes the first slot and moves bank and number to the second and third;
  // kCurSound has them in the first and second. ProcessEvent must unpack each kind the same way.
  PostEvent(kBankList, s, mode, sound.bank, sound.number);
}
void XERemoteSynthEventHandler::OnRemoteSynthAuditionStateChanged(IRemoteSynth* s, bool running) {
  PostEvent(kAudition, s, running, 0, 0);
}
void XERemoteSynthEventHandler::OnRemoteSynthProgramModeChanged(IRemoteSynth* s, int programMode) {
  PostEvent(kProgramMode, s, programMode, 0, 0);
}
void XERemoteSynthEventHandler::OnRemoteSynthBeginUIUtility(IRemoteSynth* s) { PostEvent(kBeginUtility, s, 0, 0, 0); }
void XERemoteSynthEventHandler::OnRemoteSynthEndUIUtility(IRemoteSynth* s, bool ok) {
  PostEvent(kEndUtility, s, ok, 0, 0);
}
void XERemoteSynthEventHandler::OnRemoteSynthSeqStateChanged(IRemoteSynth* s, bool running) {
  PostEvent(kSeqState, s, running, 0, 0);
}
void XERemoteSynthEventHandler::OnRemoteSynthMIDIBroken(IRemoteSynth* s) { PostEvent(kMIDIBroken, s, 0, 0, 0); }
void XERemoteSynthEventHandler::OnSectionReinitialized(ISection* section) {
  PostEvent(kSectionReinitialized, section, 0, 0, 0);
}
void XERemoteSynthEventHandler::OnSectionParamPropsChanged(ISection* section, int paramId) {
  PostEvent(kSectionParamPropsChanged, section, paramId, 0, 0);
}
void XERemoteSynthEventHandler::OnSectionParamChanged(ISection* section, int paramId) {
  PostEvent(kSectionParamChanged, section, paramId, 0, 0);
}

namespace {
bool IsParamKind(int kind) {
  return kind == XERemoteSynthEventHandler::kSectionParamChanged ||
         kind == XERemoteSynthEventHandler::kSectionParamPropsChanged;
}
}  // namespace

void XERemoteSynthEventHandler::PostEvent(int kind, void* source, int a, int b, int c) {
  CLumAutoLock lock(m_queueLock);
  m_queue.push_back({kind, source, a, b, c});
  compat::RequestIdleTick();
  // Counts the parameter changes posted since the last reset, not those still queued:
  // ProcessEventQueue doesn't lower it when it takes them off.
  if (IsParamKind(kind)) ++m_paramPosts;
  // Past the bound a hidden page's queue may hold many other notifications (a reinitialisation per
  // program change): only a queued parameter change makes the queue worth a look.
  if (m_queue.size() <= kQueueBound || m_paramPosts == 0) return;
  // A count of one means the record just appended is the one counted, so it sits at the back and
  // can be replaced without searching the queue.
  if (m_paramPosts == 1 && IsParamKind(kind)) {
    // The only parameter change is this one: it gives way at its place.
    m_queue.back() = {kSectionReinitialized, source, 0, 0, 0};
    m_paramPosts = 0;
    return;
  }
  // Parameter changes give way to one reinitialisation of the section last told about.
  m_paramPosts = 0;
  // Past the bound, a queue of mode, parameter 5, volume, parameter 7 becomes mode, volume,
  // reinitialisation: the other records keep their order and the new one goes last.
  const auto newest =
      std::find_if(m_queue.rbegin(), m_queue.rend(), [](const EventInfo& e) { return IsParamKind(e.kind); });
  if (newest == m_queue.rend()) return;  // those counted were replayed already
  // Copied before the erase, which invalidates the iterator.
  void* last = newest->source;
  std::erase_if(m_queue, [](const EventInfo& e) { return IsParamKind(e.kind); });
  m_queue.push_back({kSectionReinitialized, last, 0, 0, 0});
}

size_t XERemoteSynthEventHandler::GetQueuedEventCount() {
  CLumAutoLock lock(m_queueLock);
  return m_queue.size();
}

bool XERemoteSynthEventHandler::IsParamChangeQueued(int paramId) {
  CLumAutoLock lock(m_queueLock);
  // Only the id is compared, so a change in any section matches. Changes of a parameter's
  // properties don't count, nor does a record already taken off for processing.
  return std::any_of(m_queue.begin(), m_queue.end(),
                     [&](const EventInfo& e) { return e.kind == kSectionParamChanged && e.a == paramId; });
}

void XERemoteSynthEventHandler::ProcessEventQueue() {
  // Runs until the queue is empty, so records that handlers post during the replay are handled in
  // this same call.
  for (;;) {
    m_queueLock.Lock();
    if (m_queue.empty()) {
      m_queueLock.Unlock();
      return;
    }
    EventInfo held = m_queue.front();
    m_queue.pop_front();
    // A run of neighbours of one of these two kinds shrinks to its last: sound 3, sound 4, mode,
    // sound 5 replays as sound 4, mode, sound 5. Only the kind is compared, and a different record
    // in between ends the run, so the order across kinds is kept.
    while (!m_queue.empty() && (held.kind == kCurSound || held.kind == kSectionReinitialized) &&
           m_queue.front().kind == held.kind) {
      held = m_queue.front();
      m_queue.pop_front();
    }
    // The lock is released before the handler runs, so other threads can go on posting while a
    // slow handler works.
    m_queueLock.Unlock();
    ProcessEvent(held);
  }
}

void XERemoteSynthEventHandler::ProcessEvent(const EventInfo& e) {
  // Both casts are made in advance, but only the one that fits the kind may be used. The pointer
  // went into the record as exactly that interface type, which is what makes the cast back from
  // void* valid.
  auto* synth = static_cast<IRemoteSynth*>(e.source);
  auto* section = static_cast<ISection*>(e.source);
  // Meaningful for kCurSound only; for other kinds the same slots hold other values and this is
  // ignored.
  const Q52230::SSoundIndex sound{uint8_t(e.a), uint8_t(e.b)};
  switch (e.kind) {
    case kConnectionState: OnIdleRemoteSynthConnectionStateChanged(synth, e.a != 0, e.b != 0); break;
    case kExtCtlState:
      OnIdleRemoteSynthExtCtlStateChanged(synth, {uint32_t(e.a != 0), uint8_t(e.b), uint8_t(e.c)});
      break;
    case kMasterVolume: OnIdleRemoteSynthMasterVolumeChanged(synth, unsigned(e.a)); break;
    case kMode: OnIdleRemoteSynthModeChanged(synth, e.a); break;
    case kCurSound: OnIdleRemoteSynthCurSoundChanged(synth, sound); break;
    case kBankList: OnIdleRemoteSynthBankListChanged(synth, e.a, {uint8_t(e.b), uint8_t(e.c)}); break;
    case kAudition: OnIdleRemoteSynthAuditionStateChanged(synth, e.a != 0); break;
    case kMIDIBroken: OnIdleRemoteSynthMIDIBroken(synth); break;
    case kProgramMode: OnIdleRemoteSynthProgramModeChanged(synth, e.a); break;
    case kSeqState: OnIdleRemoteSynthSeqStateChanged(synth, e.a != 0); break;
    case kSectionReinitialized: OnIdleSectionReinitialized(section); break;
    case kSectionParamPropsChanged: OnIdleSectionParamPropsChanged(section, e.a); break;
    case kSectionParamChanged: OnIdleSectionParamChanged(section, e.a); break;
    default: break;  // utility brackets and unknown kinds
  }
}

// Whole-memory transfers: every dump of the instrument into the image stage by stage (the receive
// handlers do the writing), and an image back to the instrument, whole or in the parts a setup or a
// load selects. Each runs modally with the link's progress window and names its stage there.
#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Trace.h"
#include "persist/DirtyFlagSet.h"
#include "synth/RemoteSynthCommands.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

// Indices into the byte copy of curState that SendAllStages takes at its start. The copy is a
// vector read without bounds checks, so each of them has to stay below sizeof curState.b.
constexpr unsigned kCurProgBank = 0, kCurProgNumber = 1, kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr unsigned kCurSongNumber = 17;

// The tables run in parallel, one entry per bank. The names end in a space because they are joined
// directly to the caption in the window's title; Trimmed takes it off again for the progress
// listener and the failure text.
const int progids[NUM_PROGBANKS] = {0, 1, 2, 3, 4, 5};
const char* const progstrinfs[NUM_PROGBANKS] = {"PROGRAM A ", "PROGRAM B ", "PROGRAM C ",
                                                "PROGRAM D ", "PROGRAM E ", "PROGRAM F "};
const int combiids[NUM_COMBIBANKS] = {0, 1, 2, 3};
const char* const combistrinfs[NUM_COMBIBANKS] = {"COMBI A ", "COMBI B ", "COMBI C ", "COMBI D "};
const int drumkitids[2] = {0, 1};
const char* const drumkitstrings[2] = {"DRUMKIT INT ", "DRUMKIT USER "};
// Neighbouring banks' switches lie 0x100 apart, so the fourth program bank is SETUP_PROGASW +
// 0x300. ReceiveStage reads 0 as "no switch", so none of these may be 0.
const int progswpids[NUM_PROGBANKS] = {SETUP_PROGASW,         SETUP_PROGASW + 0x100, SETUP_PROGASW + 0x200,
                                       SETUP_PROGASW + 0x300, SETUP_PROGASW + 0x400, SETUP_PROGASW + 0x500};
const int combiswpids[NUM_COMBIBANKS] = {SETUP_COMBIASW, SETUP_COMBIASW + 0x100, SETUP_COMBIASW + 0x200,
                                         SETUP_COMBIASW + 0x300};

// Byte counts for one Snapshot over a run of array elements. They hold only while the image's
// elements lie packed, each exactly as long as its SIZE constant.
constexpr uint32_t SIZE_ALLSONGS = NUM_SONGS * SIZE_SONG;                       // 336,896
constexpr uint32_t SIZE_INTKITS = SysEx::kKitsInBank0 * SIZE_DRUMKIT;           // 803,584
constexpr uint32_t SIZE_USERKITS = SysEx::kKitsInBank1 * SIZE_DRUMKIT;          // 401,792
constexpr uint32_t SIZE_ALLARPPATTERNS = NUM_ARPPATTERNS * SIZE_ARPPATTERN;     // 435,872

bool Failed(int32_t r) { return r < 0; }

// Receive-all stages in order; `step` is the cursor a failure returns and a retry resumes at.
enum class Group { Programs, Combinations, Songs, DrumKits, ArpPatterns };

// One request of receive-all with its filter and its captions. The step is what a caller keeps
// between tries, so a stage that changes its number changes where a kept cursor resumes.
struct ReceiveStage {
  int step;
  Group group;
  int bankSwitch;       // setup switch of this bank, 0: none
  std::string title;    // prefix of the caption in the window's title
  std::string text;
  unsigned range;
  // A plain function pointer: the lambdas that fill it may capture nothing, so the bank travels in
  // arg. Stages without a bank ignore it.
  int32_t (*request)(IRemoteMIDI& link, int arg);
  int arg;
};

// Steps have to rise through the list, because a resume skips each stage with a smaller number.
// The literals 6, 7, 11 and on assume six program banks (0 to 5) and four combination banks (7 to
// 10); another bank count means renumbering, and the song stage is also looked up by its 12.
std::vector<ReceiveStage> ReceiveStages() {
  std::vector<ReceiveStage> stages;
  for (unsigned b = 0; b < NUM_PROGBANKS; ++b)
    stages.push_back({int(b), Group::Programs, progswpids[b], progstrinfs[b], progstrinfs[b], 200,
                      [](IRemoteMIDI& l, int a) { return l.SendProgDumpReq(eBankID(a), -1); }, progids[b]});
  stages.push_back({6, Group::Programs, 0, "", "CURRENT PROGRAM", 100,
                    [](IRemoteMIDI& l, int) { return l.SendCurProgDumpReq(); }, 0});
  for (unsigned b = 0; b < NUM_COMBIBANKS; ++b)
    stages.push_back({int(b) + 7, Group::Combinations, combiswpids[b], combistrinfs[b], combistrinfs[b], 200,
                      [](IRemoteMIDI& l, int a) { return l.SendCombiDumpReq(eBankID(a), -1); }, combiids[b]});
  stages.push_back({11, Group::Combinations, 0, "", "CURRENT COMBINATION", 100,
                    [](IRemoteMIDI& l, int) { return l.SendCurCombiDumpReq(); }, 0});
  stages.push_back({12, Group::Songs, 0, "SEQ ", "SEQ", 100,
                    [](IRemoteMIDI& l, int) { return l.SendSongTimbreCtrlDumpReq(-1); }, 0});
  stages.push_back({13, Group::Songs, 0, "", "CURRENT SONG", 10,
                    [](IRemoteMIDI& l, int) { return l.SendCurSongTimbreDumpReq(); }, 0});
  for (unsigned i = 0; i < 2; ++i)
    stages.push_back({int(i) + 14, Group::DrumKits, 0, drumkitstrings[i], drumkitstrings[i], 200,
                      [](IRemoteMIDI& l, int a) { return l.SendDrumkitDumpReq(eBankID(a), -1); }, drumkitids[i]});
  stages.push_back({16, Group::ArpPatterns, 0, "USER ARPEGGIO ", "USER ARPEGGIO", 10,
                    [](IRemoteMIDI& l, int) { return l.SendArpPatternDumpReq(-1); }, 0});
  return stages;
}

// The last return is reached only by a value outside the enum. Such a stage would then depend on
// the switch for everything.
int GroupSwitch(Group g) {
  switch (g) {
    case Group::Programs: return SETUP_PROGSW;
    case Group::Combinations: return SETUP_COMBISW;
    case Group::Songs: return SETUP_MULTISW;
    case Group::DrumKits: return SETUP_DRUMKITSW;
    case Group::ArpPatterns: return SETUP_ARPPATSW;
  }
  return SETUP_ALLSW;
}

// "PROGRAM A " becomes "PROGRAM A". For an empty or blank string find_last_not_of gives npos, and
// adding 1 wraps it to 0, so the result is empty.
std::string Trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// What a stage sends, copied under the image lock: the send itself runs for seconds with the lock free,
// while the instrument's own dumps may land in the image.
std::vector<uint8_t> Snapshot(CLumCriticalSection& lock, const void* from, size_t size) {
  CLumAutoLock imageGuard(lock);
  const auto* b = static_cast<const uint8_t*>(from);
  return std::vector<uint8_t>(b, b + size);
}

}  // namespace

// The stage text is often the c_str() of a temporary, so it is good only during the call: a
// listener that wants it later has to copy it.
void CRemoteSynthImpl::TellProgress(const char* stage, unsigned index, unsigned count) {
  if (progressListener) progressListener(stage, index, count);
}

// Requests the global data, then each stage from the cursor on that passes the filter, and stops
// at the first failure. The global request is repeated on a resume too. Leaving early is done with
// break, so that the lines that clear receivingAll, write the cursor and close the window are
// reached on every path.
int CRemoteSynthImpl::HandleReceiveAll(const char* caption, int* stepInOut, bool selective) {
  const std::string cap = caption ? caption : "";
  const int resume = stepInOut ? *stepInOut : 0;
  // The switch for everything overrides the single ones: with it on, a selective receive takes all
  // stages.
  const bool filtered = selective && !setup.IsOn(SETUP_ALLSW);
  const std::vector<ReceiveStage> stages = ReceiveStages();
  // One more than the stages, for the global data at index 0. Stage i reports i + 1, so 17 stages
  // give a count of 18, and "Done" reports 18 of 18. Stages left out by the filter or a resume
  // leave gaps in the sequence.
  const unsigned count = unsigned(stages.size()) + 1;

  // Kept for the end: the window is deactivated only if this call opened it.
  const bool opened = OpenProgressWindow();
  link->UIWait(200);
  SetStatus("");
  receivingAll = true;
  int step = 0;
  std::string failedStage = "GLOBAL";
  // Songs arrive one by one; a song the instrument does not hold is marked empty only once the whole
  // stage succeeded, and a stage that fails leaves the image's songs as they were.
  std::vector<CHUNK_SONG> songsBefore;

  link->UIConfigure(cap.c_str(), 1000, 1000, 0);
  link->UIProgress(50, 50, "GLOBAL");
  TellProgress("GLOBAL", 0, count);
  int32_t r = link->SendGlobalDumpReq();
  if (!Failed(r)) {
    link->UIWait(100);
    for (unsigned i = 0; i < stages.size(); ++i) {
      const ReceiveStage& s = stages[i];
      if (s.step < resume) continue;
      // A bank needs its group's switch and its own. The current-sound stages, songs, drum kits
      // and patterns have no bank switch and follow the group alone.
      if (filtered && (!setup.IsOn(GroupSwitch(s.group)) || (s.bankSwitch && !setup.IsOn(s.bankSwitch)))) continue;
      link->UIConfigure((s.title + cap).c_str(), 1000, 1000, 0);
      link->UIProgress(s.range, s.range, s.text.c_str());
      TellProgress(Trimmed(s.text).c_str(), i + 1, count);
      const bool songs = s.step == 12;
      // The songs are marked and put back under the lock the dump handlers write under, never across the
      // request itself.
      unsigned restores = 0;
      // The restore count, the copy of the songs and the marks are taken under one lock, so no
      // dump or restore that uses the lock can fall between them. The lock is released before the
      // request, as the handlers need it to write.
      if (songs) {
        CLumAutoLock imageGuard(imageLock);
        restores = Restore().RestoresTaken();
        songsBefore.assign(image->song, image->song + NUM_SONGS);
        // A nonzero first trailer byte is the mark. A song that still has it after a successful
        // request counts as one the instrument did not send.
        for (CHUNK_SONG& song : image->song) song.trailer[0] = 1;
      }
      r = s.request(*link, s.arg);
      if (songs) {
        {
          CLumAutoLock imageGuard(imageLock);
          for (unsigned n = 0; n < NUM_SONGS; ++n) {
            // A restore that stopped the stage brought its own songs: they stay.
            if (!Failed(r)) {
              // This runs with the image lock held, so ClearMultiEmptyStat has to allow for its
              // caller owning it.
              if (image->song[n].trailer[0] != 0) ClearMultiEmptyStat(int(n));
            } else if (Restore().RestoresTaken() == restores) {
              // The whole song goes back, which also takes off the mark set before the request. An
              // unchanged restore count is the condition: otherwise the old copy would overwrite
              // what the restore brought.
              image->song[n] = songsBefore[n];
            }
          }
        }
        // Posted after the lock is released and the songs are settled, so whoever handles it finds
        // the final state.
        if (Failed(r)) Post(RSEVENT_BANKLIST, 0x4FFFFL);
      }
      if (Failed(r)) {
        step = s.step;
        failedStage = Trimmed(s.text);
        break;
      }
      link->UIWait(100);
    }
  }
  if (Failed(r)) {
    TRACE("RemoteSynth: ReceiveAll failed\n");
    char text[200];
    std::snprintf(text, sizeof text, "Receiving stopped at %s: %s.", failedStage.c_str(), RemoteResultText(r));
    SetStatus(text);
  } else {
    TellProgress("Done", count, count);
  }
  receivingAll = false;
  // Success and a failure at the first stage both leave 0 here, so only the return value tells
  // them apart.
  if (stepInOut) *stepInOut = Failed(r) ? step : 0;
  if (opened) link->UIDeactivate();
  return r;
}

// ---- Send all ----------------------------------------------------------------------------------------

enum class SendKind { All, Setup, Dirty };

// What one send-all sends, decided before it starts.
struct SendAllPlan {
  SendKind kind = SendKind::All;
  bool global = true;
  bool programStage = true;   // the mode change to Program, and the banks below
  std::bitset<NUM_PROGBANKS> programs;
  bool combinationStage = true;
  std::bitset<NUM_COMBIBANKS> combinations;
  bool songs = true;
  bool currentProgram = true;
  bool currentCombination = true;
  bool currentSong = false;  // the song edit buffer alone, when the songs do not go
  bool drumKits = true;
  bool arpPatterns = true;
};

// With skipSongs the song edit buffer stays behind as well, because currentSong keeps its default
// of false.
int CRemoteSynthImpl::HandleSendAll(CHUNK_REMOTESYNTH& sent, const char* caption, bool store, bool skipSongs) {
  SendAllPlan plan;
  plan.programs.set();
  plan.combinations.set();
  plan.songs = !skipSongs;
  return SendAllStages(sent, caption, store, plan);
}

// The global data goes out whatever the switches say, as plan.global keeps its default. With the
// program switch off and the third bank's on, no program bank is sent, but the current program
// still is.
int CRemoteSynthImpl::HandleSendAll_withSoftwareSetup(CHUNK_REMOTESYNTH& sent, const char* caption, bool store) {
  if (setup.IsOn(SETUP_ALLSW)) return HandleSendAll(sent, caption, store, false);
  SendAllPlan plan;
  plan.kind = SendKind::Setup;
  plan.programStage = plan.currentProgram = setup.IsOn(SETUP_PROGSW);
  for (unsigned b = 0; b < NUM_PROGBANKS; ++b) plan.programs[b] = plan.programStage && setup.IsOn(progswpids[b]);
  plan.combinationStage = plan.currentCombination = setup.IsOn(SETUP_COMBISW);
  for (unsigned b = 0; b < NUM_COMBIBANKS; ++b)
    plan.combinations[b] = plan.combinationStage && setup.IsOn(combiswpids[b]);
  plan.songs = setup.IsOn(SETUP_MULTISW);
  // A load puts the file's three edit buffers into the image whatever the switches say: they go out too,
  // so that the instrument plays what the editor shows.
  plan.currentProgram = plan.currentCombination = true;
  // Only needed without the song stage, which already carries the edit buffer inside the current
  // song.
  plan.currentSong = !plan.songs;
  plan.drumKits = setup.IsOn(SETUP_DRUMKITSW);
  plan.arpPatterns = setup.IsOn(SETUP_ARPPATSW);
  return SendAllStages(sent, caption, store, plan);
}

// The flags decide per bank for programs and combinations, but one dirty song sends the complete
// song set, and one flag covers both current sounds. The two stage flags stay true, so their mode
// changes go out even when no bank is dirty.
int CRemoteSynthImpl::HandleSendAll_withDirtyFlag(CHUNK_REMOTESYNTH& sent, const char* caption, bool store,
                                                  const CDirtyFlagSet& dirty) {
  SendAllPlan plan;
  plan.kind = SendKind::Dirty;
  plan.global = dirty.globalDirty != 0;
  for (unsigned b = 0; b < NUM_PROGBANKS; ++b) plan.programs[b] = dirty.programDirty[b];
  for (unsigned b = 0; b < NUM_COMBIBANKS; ++b) plan.combinations[b] = dirty.combinationDirty[b];
  plan.songs = dirty.sequenceDirty.any();
  plan.currentProgram = plan.currentCombination = dirty.currentDirty != 0;
  plan.drumKits = dirty.drumKitDirty != 0;
  plan.arpPatterns = dirty.arpPatternDirty != 0;
  return SendAllStages(sent, caption, store, plan);
}

// Runs the plan in a fixed order and returns the first failure, except that a song failure is held
// back in songResult until the current sounds have been tried. It writes to the image it sends:
// the protect byte, and the edit buffer into its song. That is why sent is not const and why those
// writes take the image lock.
int CRemoteSynthImpl::SendAllStages(CHUNK_REMOTESYNTH& sent, const char* caption, bool store,
                                    const SendAllPlan& plan) {
  const std::string cap = caption ? caption : "";
  const bool all = plan.kind == SendKind::All;
  // Indices go by kind of stage, 0 for global to 7 for patterns, so all program banks report 1.
  // "Done" reports 8 of 8.
  const unsigned count = 8;
  SetStatus("");

  // Prologue: the instrument's own program changes and current dumps stay out of the image meanwhile.
  SetDumpProgramChangeProtect(true);
  const bool opened = OpenProgressWindow();
  link->SendModeAndStateReq();
  // Copied once, ahead of the mode and program changes below. The later stages select song,
  // program and combination from this copy, whatever those changes do to the live state.
  const std::vector<uint8_t> state = Snapshot(imageLock, sent.curState.b, sizeof sent.curState.b);
  const eBankID progBank = eBankID(state[kCurProgBank]), combiBank = eBankID(state[kCurCombiBank]);
  const unsigned progNumber = state[kCurProgNumber], combiNumber = state[kCurCombiNumber];
  link->UIWait(10);
  // The global data sent keeps the instrument's own memory protect, whatever the image held.
  if (const MODEANDSTATE* own = link->GetModeAndState()) {
    CLumAutoLock imageGuard(imageLock);
    sent.global.b[OFS_GLOBAL_PROTECT] = own->memoryProtect;
  }

  int32_t r = kRemoteOK;
  int32_t songResult = kRemoteOK;
  std::string failedStage;
  // Records the stage's name only on failure, so the last recorded name belongs to the error that
  // ended the transfer.
  auto failed = [&](int32_t result, const std::string& stage) {
    if (!Failed(result)) return false;
    failedStage = Trimmed(stage);
    return true;
  };

  // A loop that runs once, so that break leads from any stage to the epilogue, which has to run
  // after a failure too.
  do {
    if (plan.global) {
      link->UIConfigure(cap.c_str(), 1000, all ? 1000 : 50, 0);
      link->UIProgress(50, all ? 50 : 0, "GLOBAL");
      TellProgress("GLOBAL", 0, count);
      // The temporary vector lives until the end of the full statement, so its data stays valid
      // through the send, while the image lock was held only for the copy. The other sends rely on
      // the same rule.
      r = link->SendGlobalDump(Snapshot(imageLock, sent.global.b, SIZE_GLOBAL).data(), SIZE_GLOBAL);
      if (failed(r, "GLOBAL")) break;
      link->UIWait(all ? 100 : 1000);
    }

    if (plan.programStage) {
      link->SendModeChange(eModeProgPlay);
      if (all) link->UIWait(100);
      for (unsigned b = 0; b < NUM_PROGBANKS && !Failed(r); ++b) {
        if (!plan.programs[b]) continue;
        link->UIConfigure((progstrinfs[b] + cap).c_str(), 1000, 1000, 0);
        link->UIProgress(200, 200, progstrinfs[b]);
        TellProgress(Trimmed(progstrinfs[b]).c_str(), 1, count);
        r = link->SendProgDump(eBankID(progids[b]), -1, Snapshot(imageLock, sent.prog[b], SIZE_PROGBANK).data(),
                               SIZE_PROGBANK, store);
        if (failed(r, progstrinfs[b])) break;
        link->UIWait(50);
      }
      // The break inside the loop leaves only the bank loop; this one leaves the transfer.
      if (Failed(r)) break;
    }

    if (plan.combinationStage) {
      link->SendModeChange(eModeCombiPlay);
      if (all) link->UIWait(100);
      const unsigned range = all ? 400 : 200;
      for (unsigned b = 0; b < NUM_COMBIBANKS && !Failed(r); ++b) {
        if (!plan.combinations[b]) continue;
        link->UIConfigure((combistrinfs[b] + cap).c_str(), 1000, 1000, 0);
        link->UIProgress(range, range, combistrinfs[b]);
        TellProgress(Trimmed(combistrinfs[b]).c_str(), 2, count);
        r = link->SendCombiDump(eBankID(combiids[b]), -1, Snapshot(imageLock, sent.combi[b], SIZE_COMBIBANK).data(),
                                SIZE_COMBIBANK, store);
        if (failed(r, combistrinfs[b])) break;
        link->UIWait(50);
      }
      if (Failed(r)) break;
    }

    // Read after the mode changes above. The song stages return to this mode, and it sets the
    // length of the pause before the current program.
    int m = GetSoundMode();
    if (plan.songs) {
      // The mask keeps the number within 0 to 127: a state byte of 130 would select song 2.
      const unsigned song = state[kCurSongNumber] & 127;
      int track;
      {
        CLumAutoLock imageGuard(imageLock);
        // Puts the edited timbres into the current song first, so that the set copied below
        // contains them. The track offset counts from the start of the song, hence the subtraction
        // to index the trailer, which follows the timbres; the mask gives 0 to 15.
        std::memcpy(sent.song[song].timbre.b, sent.seqEdit.b, SIZE_SEQTIMBRE);
        track = sent.song[song].trailer[OFS_SONG_TRACK - SIZE_SEQTIMBRE] & 15;
      }
      multi.SetCurTrack(track);
      link->SendModeChange(eModeMulti);
      if (plan.kind == SendKind::Dirty) Pause(200);
      link->UIConfigure(("SEQ " + cap).c_str(), 1000, all ? 1000 : 100, all ? 0 : 670);
      link->UIProgress(100, 100, all ? "SEQ" : "SONG");
      TellProgress("SEQ", 3, count);
      if (plan.kind != SendKind::Dirty) Pause(1000);
      songResult = link->SendSongSetDump(-1, Snapshot(imageLock, sent.song, SIZE_ALLSONGS).data(), SIZE_ALLSONGS,
                                         songControl.b, SIZE_SEQCTRL, MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, false);
      if (!all) Pause(100);
      if (!Failed(songResult)) {
        Pause(100);
        // The store request names no song, so the song has to be selected before it. A send of
        // dirty parts leaves the store out if the selection failed; the other kinds request it
        // regardless.
        const int32_t selected = link->SendProgramChange(eBankA, song);
        Pause(100);
        if (plan.kind != SendKind::Dirty || !Failed(selected)) {
          link->SendCurSongTimbreStoreReq();
          Pause(100);
        }
      } else {
        failedStage = "SEQ";
      }
      // Reached after success and failure alike, so a failed song set does not leave the
      // instrument in multi mode for the current sounds.
      link->SendModeChange(uint8_t(m));
      Pause(m == eModeMulti ? 1000 : 200);
    } else if (plan.currentSong) {
      link->SendModeChange(eModeMulti);
      Pause(200);
      link->SendProgramChange(eBankA, state[kCurSongNumber] & 127);
      Pause(100);
      link->UIProgress(10, 10, "CURRENT SONG");
      TellProgress("CURRENT SONG", 3, count);
      songResult = link->SendCurSongTimbreDump(Snapshot(imageLock, sent.seqEdit.b, SIZE_SEQTIMBRE).data(),
                                               SIZE_SEQTIMBRE);
      Pause(100);
      link->SendModeChange(uint8_t(m));
      Pause(200);
    }

    if (plan.currentProgram) {
      link->SendModeChange(eModeProgPlay);
      Pause(m == eModeMulti ? 1500 : 1000);
      // The stored program is selected first and the edit buffer sent after it; a selection coming
      // later could replace the edited sound. The combination below keeps the same order.
      link->SendProgramChange(progBank, progNumber);
      link->UIConfigure(cap.c_str(), 100, 100, 0);
      link->UIProgress(10, 10, "CURRENT PROGRAM");
      TellProgress("CURRENT PROGRAM", 4, count);
      link->UIWait(200);
      r = link->SendCurProgDump(Snapshot(imageLock, sent.progEdit.b, SIZE_PROG).data(), SIZE_PROG);
      Pause(100);
      // If the songs had failed as well, this error is the one returned and shown, since the break
      // passes over the check of songResult.
      if (failed(r, "CURRENT PROGRAM")) break;
    }

    if (plan.currentCombination) {
      // A partial send asks again, as the mode may have moved since. A full send needs no fresh
      // value: its pause is 200 whatever the mode, while a partial one waits 1500 when coming from
      // multi.
      if (!all) m = GetSoundMode();
      link->SendModeChange(eModeCombiPlay);
      Pause(all || m != eModeMulti ? 200 : 1500);
      link->SendProgramChange(combiBank, combiNumber);
      link->UIConfigure(cap.c_str(), 1000, all ? 1000 : 10, all ? 0 : 660);
      link->UIProgress(10, 10, "CURRENT COMBINATION");
      TellProgress("CURRENT COMBINATION", 5, count);
      link->UIWait(300);
      r = link->SendCurCombiDump(Snapshot(imageLock, sent.combiEdit.b, SIZE_COMBI).data(), SIZE_COMBI);
      Pause(100);
      if (failed(r, "CURRENT COMBINATION")) break;
    }

    // A failed song stage still lets the current sounds through, then ends the transfer.
    if (Failed(songResult)) {
      // Until here r is still a success; without this copy the epilogue would report "Done" for a
      // failed song stage.
      r = songResult;
      failedStage = plan.songs ? "SEQ" : "CURRENT SONG";
      break;
    }

    if (plan.drumKits) {
      const uint32_t sizes[2] = {SIZE_INTKITS, SIZE_USERKITS};
      // The second bank's kits follow directly on the first's in one array, so each bank is a
      // single run of bytes from its first kit.
      const CHUNK_DRUMKIT* firsts[2] = {&sent.drumkit[0], &sent.drumkit[SysEx::kKitsInBank0]};
      for (unsigned i = 0; i < 2; ++i) {
        link->UIConfigure((drumkitstrings[i] + cap).c_str(), 1000, 1000, 0);
        link->UIProgress(200, 200, drumkitstrings[i]);
        TellProgress(Trimmed(drumkitstrings[i]).c_str(), 6, count);
        r = link->SendDrumkitDump(eBankID(drumkitids[i]), -1, Snapshot(imageLock, firsts[i]->b, sizes[i]).data(),
                                  sizes[i], store);
        if (failed(r, drumkitstrings[i])) break;
        link->UIWait(100);
      }
      if (Failed(r)) break;
    }

    if (plan.arpPatterns) {
      link->UIConfigure(("USER ARPEGGIO " + cap).c_str(), 1000, 1000, 0);
      link->UIProgress(200, 200, "USER ARPEGGIO");
      TellProgress("USER ARPEGGIO", 7, count);
      r = link->SendArpPatternDump(-1, Snapshot(imageLock, sent.arppattern, SIZE_ALLARPPATTERNS).data(),
                                   SIZE_ALLARPPATTERNS, store);
      if (failed(r, "USER ARPEGGIO")) break;
      link->UIWait(100);
    }
  } while (false);

  // Epilogue: the instrument ends in the image's mode.
  Pause(200);
  uint8_t endMode;
  {
    CLumAutoLock imageGuard(imageLock);
    // Read only now, so a mode written to the image during the transfer is the one the instrument
    // ends in.
    endMode = sent.mode;
  }
  link->SendModeChange(endMode);
  Pause(300);
  if (Failed(r)) {
    TRACE(all ? "RemoteSynth: SendAll failed\n" : "RemoteSynth: SendAll_withSelected failed\n");
    char text[260];
    std::snprintf(text, sizeof text, "Sending stopped at %s: %s.%s", failedStage.c_str(), RemoteResultText(r),
                  r == kRemoteProtected ? " Turn memory protect off on the Zemra (Global mode) and send again." : "");
    SetStatus(text);
  } else {
    TellProgress("Done", count, count);
  }
  // Lifted after the last mode change and its pause, so that what the instrument sends in answer
  // to them is still kept out of the image.
  SetDumpProgramChangeProtect(false);
  if (opened) link->UIDeactivate();
  return r;
}

}  // namespace Q52230

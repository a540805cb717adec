// Auditions: a sound, a sound's parameters, a drum kit or an arpeggio pattern is previewed on the
// instrument, and what it replaced is kept beside the image to be put back when the preview is discarded.
#include <cstring>

#include "framework/Trace.h"
#include "model/RTCSection.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

// BeginAudition copies what a preview is about to replace into the one `audition` record, along
// with the modes, the selection and, for sounds, the realtime state. EndAudition then discards the
// preview by sending that copy to the instrument and writing it to the image, or keeps it and
// drops the copy. The two calls pair up: Begin refuses while an audition runs, End while none
// does, and both finish by posting RSEVENT_AUDITION. Which edit buffer is saved and put back
// follows the sound mode noted at the start, so the same record type and size are used both ways.
constexpr unsigned kCurProgBank = 0, kCurProgNumber = 1, kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr unsigned kCurSongBank = 16, kCurSongNumber = 17;
constexpr int kMultiCurTrackPid = 15104;  // sent only: the instrument's current track

// The realtime-control section's state, whichever form of the section the model holds.
template <typename S>
void SaveRealtime(S& section, uint8_t* out) {
  // The form is picked at compile time. A section whose SaveStat takes an RTCSTAT* fails this
  // test, because C++ does not convert void* to another pointer type implicitly, and so lands in
  // the other branch.
  if constexpr (requires { section.SaveStat(static_cast<void*>(out)); }) {
    section.SaveStat(static_cast<void*>(out));
  } else {
    // SaveStat writes a whole RTCSTAT into a plain byte buffer, so the build must stop if the
    // struct ever outgrows it.
    static_assert(sizeof(RTCSTAT) <= sizeof(AUDSTATE::savedRealtime));
    section.SaveStat(reinterpret_cast<RTCSTAT*>(out));
  }
}

template <typename S>
void RestoreRealtime(S& section, const uint8_t* state) {
  // The form chosen here has to match the one SaveRealtime used, as the bytes are read back in the
  // layout they were written in.
  if constexpr (requires { section.RestoreStat(static_cast<const void*>(state), 0xFFu); }) {
    section.RestoreStat(static_cast<const void*>(state), 0xFF);
  } else {
    section.RestoreStat(reinterpret_cast<const RTCSTAT*>(state), 0xFF);
  }
}

template <typename S>
void UpdateFXType(S& section) {
  // For a section type without this method the call compiles to nothing, so EndAudition can treat
  // the sections alike.
  if constexpr (requires { section.UpdateFXType(); }) section.UpdateFXType();
}

template <typename S>
void SendToneAdjustValues(S& section) {
  if constexpr (requires { section.SendToneAdjustValues(); }) section.SendToneAdjustValues();
}

}  // namespace

// Returns the record to "no audition". EndAudition calls this only after its last use of the
// backups and saved modes, since nothing of them survives it.
void AUDSTATE::clear() {
  kind = AUDCTX_NONE;
  savedMode = savedVirtualMode = savedSoundMode = 255;
  savedSelection = 255;
  savedNumber = 0;
  savedTrack = 0;
  std::memset(soundBackup, 0, sizeof soundBackup);
  std::memset(patternBackup, 0, sizeof patternBackup);
  std::memset(savedRealtime, 0, sizeof savedRealtime);
}

// Every refusal comes before the first write to `audition`, so a false return leaves the record as
// it was. Sounds need a program, combination or song mode; kits and patterns need the global mode.
bool CRemoteSynthImpl::BeginAudition(AUDCTX context) {
  if (GetAuditionState()) return false;
  TRACE("RemoteSynth: BeginAudition\n");
  // Read once, so that the buffer copied below and the savedSoundMode noted at the end belong to
  // the same mode.
  const uint8_t sound = soundMode;
  {
    // Mended: what the audition replaces is read under the image lock the receive handlers write under,
    // and the audition begins under it, so the current dumps it keeps out are the ones after the backup.
    CLumAutoLock imageGuard(imageLock);
    const uint8_t* state = CurState();
    switch (context) {
      case AUDCTX_DRUMKIT: {
        if (GetMode() != eModeGlobal) return false;
        const auto [kit, second] = drumKits.GetSelection();
        if (kit >= NUM_DRUMKITS) return false;
        audition.savedSelection = kit;
        audition.savedNumber = second;
        std::memcpy(audition.soundBackup, image->drumkit[kit].b, SIZE_DRUMKIT);
        break;
      }
      case AUDCTX_ARPPATTERN: {
        if (GetMode() != eModeGlobal) return false;
        const unsigned selection = arpPatterns.GetSelection().first;
        audition.savedSelection = selection;
        audition.savedNumber = 0;
        // User patterns start at selection 5, so selection 7 is arppattern[2]. Selections 0 to 4
        // have no record in the image: the audition still begins, with only the selection noted.
        if (selection > 4 && selection - 5 < NUM_ARPPATTERNS)
          std::memcpy(audition.patternBackup, image->arppattern[selection - 5].b, SIZE_ARPPATTERN);
        // The sound the pattern is heard with is backed up as well. The choice goes by the sound
        // mode, because GetMode is the global mode here.
        if (sound == eModeProgPlay) std::memcpy(audition.soundBackup, image->progEdit.b, SIZE_PROG);
        else if (sound == eModeMulti) std::memcpy(audition.soundBackup, image->seqEdit.b, SIZE_SEQTIMBRE);
        else if (sound == eModeCombiPlay) std::memcpy(audition.soundBackup, image->combiEdit.b, SIZE_COMBI);
        break;
      }
      case AUDCTX_SOUND:
      case AUDCTX_SOUNDPARAM:
        if (sound == eModeProgPlay) {
          audition.savedSelection = state[kCurProgBank];
          audition.savedNumber = state[kCurProgNumber];
          std::memcpy(audition.soundBackup, image->progEdit.b, SIZE_PROG);
        } else if (sound == eModeCombiPlay) {
          audition.savedSelection = state[kCurCombiBank];
          audition.savedNumber = state[kCurCombiNumber];
          std::memcpy(audition.soundBackup, image->combiEdit.b, SIZE_COMBI);
        } else if (sound == eModeMulti) {
          // A song has no bank to remember; EndAudition writes 0 back as its bank in the same way.
          audition.savedSelection = 0;
          audition.savedNumber = state[kCurSongNumber];
          std::memcpy(audition.soundBackup, image->seqEdit.b, SIZE_SEQTIMBRE);
          audition.savedTrack = uint8_t(multi.GetCurTrack() & 15);
        } else {
          return false;
        }
        // Only the two sound contexts save the realtime state, and only their discard path in
        // EndAudition restores it.
        SaveRealtime(rtc, audition.savedRealtime);
        break;
      default:
        break;
    }
    audition.kind = context;
  }
  audition.savedMode = uint8_t(GetMode());
  audition.savedVirtualMode = virtualMode;
  audition.savedSoundMode = sound;
  // The instrument plays an auditioned sound in its play mode.
  if (context == AUDCTX_SOUND && link->GetMode() != sound) link->SendModeChange(sound);
  Post(RSEVENT_AUDITION, context != AUDCTX_NONE);
  return true;
}

// Mended: every write of the image here, and every read of it for what is kept, holds the image lock
// the receive handlers write under (the instrument's own parameter changes still land during an
// audition); none holds it across a send to the instrument.
bool CRemoteSynthImpl::EndAudition(bool keep) {
  // What `keep` means depends on the kind. A kit or pattern simply stays as previewed. A kept
  // sound returns the instrument to the saved modes and reloads the edit buffer from the stored
  // sound now selected. Kept sound parameters need nothing but the mode fields set at the end.
  if (!GetAuditionState()) return false;
  AUDSTATE& a = audition;
  uint8_t* state = CurState();
  switch (a.kind.load()) {
    case AUDCTX_DRUMKIT:
      if (!keep && a.savedSelection < NUM_DRUMKITS) {
        link->SendDrumkitDump(eBankID(-1), int(a.savedSelection), a.soundBackup, SIZE_DRUMKIT, false);
        {
          CLumAutoLock imageGuard(imageLock);
          std::memcpy(image->drumkit[a.savedSelection].b, a.soundBackup, SIZE_DRUMKIT);
        }
        drumKits.Select(a.savedSelection, a.savedNumber);
      }
      break;
    case AUDCTX_ARPPATTERN:
      if (!keep) {
        // A preset selection has no pattern to put back, but the sound's edit buffer below is
        // still restored.
        if (a.savedSelection > 4 && a.savedSelection - 5 < NUM_ARPPATTERNS) {
          link->SendArpPatternDump(int(a.savedSelection - 5), a.patternBackup, SIZE_ARPPATTERN, false);
          CLumAutoLock imageGuard(imageLock);
          std::memcpy(image->arppattern[a.savedSelection - 5].b, a.patternBackup, SIZE_ARPPATTERN);
        }
        if (a.savedSoundMode == eModeProgPlay) {
          link->SendCurProgDump(a.soundBackup, SIZE_PROG);
          CLumAutoLock imageGuard(imageLock);
          std::memcpy(image->progEdit.b, a.soundBackup, SIZE_PROG);
        } else if (a.savedSoundMode == eModeMulti) {
          link->SendCurSongTimbreDump(a.soundBackup, SIZE_SEQTIMBRE);
          multi.PutParamIEx(kMultiCurTrackPid, a.savedTrack & 15, PUTFLAG_SEND, eChgEdit);
          CLumAutoLock imageGuard(imageLock);
          std::memcpy(image->seqEdit.b, a.soundBackup, SIZE_SEQTIMBRE);
        } else if (a.savedSoundMode == eModeCombiPlay) {
          link->SendCurCombiDump(a.soundBackup, SIZE_COMBI);
          CLumAutoLock imageGuard(imageLock);
          std::memcpy(image->combiEdit.b, a.soundBackup, SIZE_COMBI);
        }
        arpPatterns.Select(a.savedSelection, 0);
      }
      break;
    case AUDCTX_SOUNDPARAM:
    case AUDCTX_SOUND:
      if (keep) {
        if (a.kind == AUDCTX_SOUND) {
          if (link->GetMode() != a.savedVirtualMode) link->SendModeChange(a.savedVirtualMode);
          if (link->GetMode() != a.savedMode) link->SendModeChange(a.savedMode);
          // The edit buffer takes the sound the audition ended on.
          if (a.savedSoundMode == eModeProgPlay) {
            {
              CLumAutoLock imageGuard(imageLock);
              LoadProgramFromStorage(&image->progEdit,
                                     GetProgramFromStorage(eBankID(state[kCurProgBank]), state[kCurProgNumber]));
            }
            UpdateFXType(progPlay);
          } else if (a.savedSoundMode == eModeMulti) {
            int track;
            {
              CLumAutoLock imageGuard(imageLock);
              const unsigned song = state[kCurSongNumber] & 127;
              std::memcpy(image->seqEdit.b, image->song[song].timbre.b, SIZE_SEQTIMBRE);
              // OFS_SONG_TRACK counts from the start of the song record and the trailer follows
              // the timbre, hence the subtraction. The low four bits give a track from 0 to 15.
              track = image->song[song].trailer[OFS_SONG_TRACK - SIZE_SEQTIMBRE] & 15;
            }
            // The track is carried out of the block so that this call runs without the image lock.
            multi.SetCurTrack(track);
            UpdateFXType(multi);
          } else if (a.savedSoundMode == eModeCombiPlay) {
            {
              CLumAutoLock imageGuard(imageLock);
              const unsigned bank = state[kCurCombiBank] & 3, number = state[kCurCombiNumber] & 127;
              image->combiEdit = image->combi[bank][number];
            }
            UpdateFXType(combiPlay);
          }
          // The saved realtime state belongs to the sound that was replaced, so after a keep the
          // section is reset instead of restored.
          rtc.ResetStat(1);
        }
        break;
      }
      // The order of the discard matters: sound mode, then bank and program, then the saved mode,
      // and the edit buffer last. A program change selects the stored sound, so sending it after
      // the dump would lose the unsaved edits the dump brings back.
      if (link->GetMode() != a.savedSoundMode) {
        RestBetweenSteps(200);
        link->SendModeChange(a.savedSoundMode);
        RestBetweenSteps(100);
      }
      {
        const BnkPgmPair now = link->GetBnkPgmPair();
        // No program change is sent when the instrument is already on the saved sound.
        if (now.bank != a.savedSelection || now.number != a.savedNumber) {
          link->SendProgramChange(eBankID(a.savedSelection), a.savedNumber);
          RestBetweenSteps(100);
        }
      }
      if (link->GetMode() != a.savedMode) link->SendModeChange(a.savedMode);
      if (a.savedSoundMode == eModeProgPlay) {
        link->SendCurProgDump(a.soundBackup, SIZE_PROG);
        {
          CLumAutoLock imageGuard(imageLock);
          // The buffer and the bank and number that name it change under one lock, so a reader
          // holding it cannot see one without the other.
          std::memcpy(image->progEdit.b, a.soundBackup, SIZE_PROG);
          state[kCurProgBank] = uint8_t(a.savedSelection), state[kCurProgNumber] = uint8_t(a.savedNumber);
        }
        UpdateFXType(progPlay);
        SendToneAdjustValues(progPlay);
      } else if (a.savedSoundMode == eModeMulti) {
        link->SendCurSongTimbreDump(a.soundBackup, SIZE_SEQTIMBRE);
        multi.PutParamIEx(kMultiCurTrackPid, a.savedTrack & 15, PUTFLAG_SEND, eChgEdit);
        {
          CLumAutoLock imageGuard(imageLock);
          std::memcpy(image->seqEdit.b, a.soundBackup, SIZE_SEQTIMBRE);
          state[kCurSongBank] = 0, state[kCurSongNumber] = uint8_t(a.savedNumber);
        }
        UpdateFXType(multi);
      } else if (a.savedSoundMode == eModeCombiPlay) {
        link->SendCurCombiDump(a.soundBackup, SIZE_COMBI);
        {
          CLumAutoLock imageGuard(imageLock);
          std::memcpy(image->combiEdit.b, a.soundBackup, SIZE_COMBI);
          state[kCurCombiBank] = uint8_t(a.savedSelection), state[kCurCombiNumber] = uint8_t(a.savedNumber);
        }
        UpdateFXType(combiPlay);
      }
      RestBetweenSteps(100);
      // Comes after the dump and a pause, because a current dump disturbs the realtime state.
      RestoreRealtime(rtc, a.savedRealtime);
      break;
    default:
      break;
  }
  // Applies to keep and discard alike. Kit and pattern auditions begin in the global mode and send
  // no mode change, so their modes need no putting back.
  if (a.kind == AUDCTX_SOUND || a.kind == AUDCTX_SOUNDPARAM) {
    SetModeByte(a.savedMode);
    virtualMode = a.savedVirtualMode;
    soundMode = a.savedSoundMode;
  }
  // Cleared before the event is posted, so that whoever answers it finds the audition over.
  a.clear();
  Post(RSEVENT_AUDITION, 0);
  TRACE("RemoteSynth: EndAudition(%s)\n", keep ? "commit" : "discard");
  return true;
}

}  // namespace Q52230

#pragma once
// The editor commands that move or rewrite whole records: transfers, writes, copies, swaps and
// initialisations, entered through IRemoteSynth::ExecCommand. They run on the main thread, work on
// the synth model's image and talk to the instrument through its link.
#include <cstdint>
#include <string>

#include "model/RemoteSynthChunk.h"
#include "model/TrackSection.h"
#include "remote/IRemoteMIDI.h"

namespace Q52230 {

class CRemoteSynthImpl;
struct SModeChangeInfo;

enum eRemoteSynthCommand : int {
  RSCMD_SENDALL = 1,
  RSCMD_RECEIVEALL = 2,
  RSCMD_TRANSMITSOUNDS = 3,
  RSCMD_RECEIVESOUNDS = 4,
  RSCMD_WRITECURRENT = 5,
  RSCMD_COPYOSC = 6,
  RSCMD_SWAPOSC = 7,
  RSCMD_COPYEG = 8,
  RSCMD_COPYLFO = 9,
  RSCMD_SWAPLFO_OSC1 = 10,
  RSCMD_SWAPLFO_OSC2 = 11,
  RSCMD_COPYARP = 12,
  RSCMD_COPYDRUMTRACK = 13,
  RSCMD_COPYTONEADJUST = 14,
  RSCMD_COPYIFX = 15,
  RSCMD_SWAPIFX = 16,
  RSCMD_COPYMFX = 17,
  RSCMD_SWAPMFX = 18,
  RSCMD_COPYFROMCOMBI = 19,
  RSCMD_RESETTONEADJUST = 20,
  RSCMD_INITCOMBI = 21,
  RSCMD_COPYFROMPROG = 22,
  RSCMD_NEWSONG = 23,
  RSCMD_DELETESONG = 25,
  RSCMD_COPYFROMSONG = 26,
  RSCMD_GMINIT = 27,
  RSCMD_TRANSMITGLOBAL = 28,
  RSCMD_RECEIVEGLOBAL = 29,
  RSCMD_COPYSCALE = 30,
  RSCMD_RESETCCASSIGN = 31,
  RSCMD_WRITEDRUMKITS = 32,
  RSCMD_TRANSMITDRUMKITS = 33,
  RSCMD_RECEIVEDRUMKITS = 34,
  RSCMD_COPYDRUMKIT = 35,
  RSCMD_COPYKEYSETUP = 36,
  RSCMD_SWAPKEYSETUP = 37,
  RSCMD_WRITEARPPATTERNS = 38,
  RSCMD_TRANSMITARPPATTERNS = 39,
  RSCMD_RECEIVEARPPATTERNS = 40,
  RSCMD_COPYARPPATTERN = 41,
  RSCMD_INITSTEPS = 42,
  RSCMD_COPYSTEPS = 43,
  RSCMD_DELETESTEP = 44,
  RSCMD_INSERTSTEP = 45,
  RSCMD_ROTATESTEPS = 46,
  RSCMD_SAVEDEFAULT = 47,
  RSCMD_RESTOREDATA = 48,
  RSCMD_SYNCSAMPLENAMES = 50,
  RSCMD_SAVEMACROPRESETS = 51,
  RSCMD_LAST = 51,
};

// Transfer flags of codes 3 and 4 (and create, select, store of code 23).
enum : int { RSXFER_CURRENT = 1, RSXFER_STORED = 2, RSXFER_STORE = 4 };

// Status words the commands themselves write (the rest are the link's result codes).
constexpr uint32_t RSCMD_STATUS_WRONGKIND = 0xC0000004u;
// A preset pattern given to a pattern transfer, or a store into a read-only preset program bank.
constexpr uint32_t RSCMD_STATUS_PRESETDATA = 0xC0000041u;

// What a page shows behind a command's title when the command returned false with this status.
const char* CommandStatusText(uint32_t status);

// Progress captions and texts.
extern const char SZMSG_SENDALL_USUAL[];
extern const char SZMSG_RCVALL_USUAL[];

// The 64-byte tone-adjust block: sixteen entries of {assign, switch, 16-bit value}.
struct CHUNK_TONEADJUST {
  uint8_t b[64];
  void AssignAllOff();
  void ValueAllOff();
  static const uint8_t init_toneadjust[64];
};

// Offsets in a sound record that the commands move.
constexpr uint32_t OFS_FX_FIRST = 24;
constexpr uint32_t OFS_MFX1 = 404, SIZE_MFX1 = 68;
constexpr uint32_t OFS_MFX2 = 472, SIZE_MFX2 = 72;
constexpr uint32_t OFS_TFX = 544, SIZE_TFX = 72;
constexpr uint32_t OFS_FX_END = 616;  // the two common effect LFOs follow
constexpr uint32_t OFS_FXLFO_END = 632;
constexpr uint32_t OFS_DRUMTRACK = 636, SIZE_DRUMTRACK = 12;
constexpr uint32_t OFS_ARP_VALUES = 796, OFS_ARP_A = 800, OFS_ARP_B = 812, SIZE_ARP = 12;
constexpr uint32_t OFS_ARP_END = 824;
constexpr uint32_t OFS_PROG_DRUMPROG = 812, SIZE_PROG_DRUMPROG = 24;
constexpr uint32_t OFS_PROG_BUS = 843;
constexpr uint32_t OFS_PROG_PICTURE = 934;
constexpr uint32_t OFS_PROG_OSCCOMMON = 936, OFS_PROG_PITCHEG = 936, OFS_PROG_COMMONLFO = 964;
constexpr uint32_t OFS_PROG_OSC1 = 1004, SIZE_PROG_PCMOSC = 440;
constexpr uint32_t OFS_CTRL_TRACKCH = 1, OFS_CTRL_TEMPO = 4;
// The current-state block.
constexpr uint32_t OFS_CUR_PROGBANK = 0, OFS_CUR_PROGNUMBER = 1, OFS_CUR_COMBIBANK = 8, OFS_CUR_COMBINUMBER = 9,
                   OFS_CUR_SONGNUMBER = 17;

class CRemoteSynthCommands {
 public:
  explicit CRemoteSynthCommands(CRemoteSynthImpl& model) : m(model) {}
  bool Exec(int command, int a1, int a2, int a3, int a4, uint32_t* status);

 private:
  // Transfers (RemoteSynthCommands.cpp).
  bool TransmitSounds(int kind, int bank, int number, int flags, uint32_t* status);
  bool TransmitPrograms(int bank, int number, int flags, uint32_t* status);
  bool TransmitCombis(int bank, int number, int flags, uint32_t* status);
  // The stored programs or combinations of code 3: one sound, one bank, or every user bank (bank < 0);
  // a failed bank does not stop the next one. The result is the last send's.
  int32_t SendStoredSounds(bool programs, int bank, int number, bool store);
  bool TransmitSongs(int number, int flags, uint32_t* status);
  bool ReceiveSounds(int kind, int bank, int number, int flags, uint32_t* status);
  bool WriteCurrent(int kind, int bank, int number, uint32_t* status);
  bool DrumKits(int command, int kit, int flags, uint32_t* status);
  bool ArpPatterns(int command, int pattern, uint32_t* status);

  // Sound-edit utilities (RemoteSynthCommandsEdit.cpp).
  bool CopyOsc(int bank, int number, int from, int to);
  bool SwapOsc();
  bool CopyEG(int bank, int number, int from, int to);
  bool CopyLFO(int bank, int number, int from, int to);
  bool SwapLFO(int osc);
  bool CopyArp(int kind, int bank, int number, int which);
  bool CopyDrumTrack(int kind, int bank, int number, int withProgram);
  bool CopyToneAdjust(int kind, int bankNumber, int timbre, int clear);
  bool CopyIFX(int kind, int bank, int number, int slots);
  bool SwapIFX(int a, int b);
  bool CopyMFX(int kind, int bank, int number, int slots);
  bool SwapMFX(int a, int b);
  bool ResetToneAdjust(int how);
  bool InitCombi();
  bool CopyFromProgram(int program, int parts, int timbres, int arp);

  // Song commands (RemoteSynthCommandsSong.cpp).
  bool CopyFromCombi(int bank, int number, int withEffects);
  bool NewSong(int song, int flags, uint32_t* status);
  bool DeleteSong();
  bool CopyFromSong(int song);
  bool GMInitialise();

  // Global, drum-kit and pattern utilities (RemoteSynthCommandsGlobal.cpp).
  bool CopyScale(int from, int key, int to);
  bool ResetCCAssign(int on);
  bool CopyDrumKit(int from);
  bool CopyKeySetup(int first, int last, int to);
  bool SwapKeySetup(int a, int b);
  bool CopyArpPattern(int from);
  bool EditSteps(int command, int a1, int a2, int a3);
  bool SendKit(unsigned kit);
  bool SendPattern(unsigned pattern);

  // Shared pieces.
  // Opens the link's progress window for one command and closes it on every way out, if this
  // command was the one that opened it.
  class ProgressScope {
   public:
    explicit ProgressScope(CRemoteSynthImpl& model);
    ~ProgressScope() {
      if (opened) link.UIDeactivate();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

   private:
    IRemoteMIDI& link;
    bool opened;
  };
  enum SendFlags : unsigned { kSendPlain = 0, kSendOfflineTolerant = 1, kSendFXTypes = 2 };
  // The edit buffer of the current sound mode to the instrument, then the sections told.
  // `soundMode` -1: the current one.
  bool SendEdited(unsigned flags = kSendPlain, int soundMode = -1);
  void ReinitEdited(int soundMode);
  uint8_t* EditBuffer(int soundMode);
  // Sources of a copy; null when there is none.
  const uint8_t* ProgramSource(int bank, int number);
  const uint8_t* CombiSource(int bank, int number);
  const uint8_t* SongSource(int number, bool refuseEmpty);
  const uint8_t* SoundSource(int kind, int bank, int number, bool refuseEmptySong);
  uint8_t* CurrentSongRecord();
  // The multi section's current track.
  int CurTrack();
  void SetCurTrack(int track);
  int32_t SendCurrentSongSet();
  uint8_t* CurState();
  void Caption(const std::string& caption, const char* text);
  void Sleep(unsigned ms);
  void BankListChanged(long param);

  CRemoteSynthImpl& m;
};

}  // namespace Q52230

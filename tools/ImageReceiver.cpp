/*
 * Collects the memory dumps of an instrument into one image and tells how far that image agrees
 * with the instrument itself. Each dump callback works out the destination and the exact record
 * size, and Take does the checking, copying and counting for all of them. A dump with a bad bank
 * or number goes to Take with a null destination, so it is counted as refused in the same place.
 * Differences then compares the image with memory read by the caller, and WholeMemorySteps
 * supplies the requests that fill it.
 */
#include "tools/ImageReceiver.h"

#include <algorithm>
#include <cstring>

#include "remote/RemoteResult.h"

namespace zemra::tools {

using namespace Q52230;

namespace {
// Indexed by bank number for programs and combinations alike. The range checks in the callbacks
// bound the index, so a larger bank count needs more letters here.
const char* const kProgBankNames = "ABCDEF";
}  // namespace

// The flags have to be set after the zeroing, which would otherwise mark every song as present.
ImageReceiver::ImageReceiver() : image(std::make_unique<CHUNK_REMOTESYNTH>()) {
  std::memset(image.get(), 0, sizeof(CHUNK_REMOTESYNTH));
  // A song is empty until its timbres arrive.
  for (CHUNK_SONG& song : image->song) song.trailer[OFS_SONG_EMPTY - SIZE_SEQTIMBRE] = 1;
}

// All or nothing: a null pointer or a length other than the record size leaves the image, the byte
// count and the dump count untouched and adds one to the refusals. The listener runs last, on the
// calling thread, when the data is already in place.
int ImageReceiver::Take(const std::string& what, void* to, uint32_t size, const void* data, unsigned int received) {
  if (!to || !data || received != size) {
    ++refused;
    return kRemoteFailed;
  }
  std::memcpy(to, data, size);
  bytes += size;
  ++dumps;
  if (listener) listener(what, size);
  return 0;
}

int ImageReceiver::OnRcvCurProgDump(IRemoteMIDI*, const void* d, unsigned int n) {
  return Take("current program", &image->progEdit, SIZE_PROG, d, n);
}

int ImageReceiver::OnRcvCurCombiDump(IRemoteMIDI*, const void* d, unsigned int n) {
  return Take("current combination", &image->combiEdit, SIZE_COMBI, d, n);
}

int ImageReceiver::OnRcvCurSongTimbreDump(IRemoteMIDI*, const void* d, unsigned int n) {
  return Take("current song", &image->seqEdit, SIZE_SEQTIMBRE, d, n);
}

// A negative number stands for the whole bank, which must then arrive as one body of SIZE_PROGBANK
// bytes. Bank 1 with number 5 is reported as "program bank B program 5".
int ImageReceiver::OnRcvProgDump(IRemoteMIDI*, eBankID bank, int number, const void* d, unsigned int n) {
  if (bank < 0 || bank >= int(NUM_PROGBANKS) || number >= int(NUM_PER_BANK)) return Take("", nullptr, 0, d, n);
  const std::string name = std::string("program bank ") + kProgBankNames[bank];
  if (number < 0) return Take(name, image->prog[bank], SIZE_PROGBANK, d, n);
  return Take(name + " program " + std::to_string(number), &image->prog[bank][number], SIZE_PROG, d, n);
}

int ImageReceiver::OnRcvCombiDump(IRemoteMIDI*, eBankID bank, int number, const void* d, unsigned int n) {
  if (bank < 0 || bank >= int(NUM_COMBIBANKS) || number >= int(NUM_PER_BANK)) return Take("", nullptr, 0, d, n);
  const std::string name = std::string("combination bank ") + kProgBankNames[bank];
  if (number < 0) return Take(name, image->combi[bank], SIZE_COMBIBANK, d, n);
  return Take(name + " combination " + std::to_string(number), &image->combi[bank][number], SIZE_COMBI, d, n);
}

int ImageReceiver::OnRcvSongTimbreDump(IRemoteMIDI*, int song, const void* d, unsigned int n) {
  if (song < 0 || song >= int(NUM_SONGS)) return Take("", nullptr, 0, d, n);
  int r = Take("song " + std::to_string(song), &image->song[song].timbre, SIZE_SEQTIMBRE, d, n);
  // Cleared only on success, so a refused dump does not make an empty song look received. The
  // offset counts from the start of the song and the trailer follows the timbre data, hence the
  // subtraction.
  if (r == 0) image->song[song].trailer[OFS_SONG_EMPTY - SIZE_SEQTIMBRE] = 0;
  return r;
}

// The body is not kept: only its length is added to the byte count. Neither the dump count nor the
// listener notices it, and a bad song number does not raise the refusal count.
int ImageReceiver::OnRcvSongCtrlDump(IRemoteMIDI*, int song, const void*, unsigned int n) {
  if (song < 0 || song >= int(NUM_SONGS)) return kRemoteFailed;
  bytes += n;
  return 0;
}

int ImageReceiver::OnRcvSongEventDump(IRemoteMIDI*, int song, const void*, unsigned int n) {
  if (song < 0 || song >= int(NUM_SONGS)) return kRemoteFailed;
  bytes += n;
  return 0;
}

int ImageReceiver::OnRcvGlobalDump(IRemoteMIDI*, const void* d, unsigned int n) {
  return Take("global data", &image->global, SIZE_GLOBAL, d, n);
}

int ImageReceiver::OnRcvDrumkitDump(IRemoteMIDI*, eBankID bank, int kit, const void* d, unsigned int n) {
  // Bank 0 holds kits 0 to 31, bank 1 kits 32 to 47.
  const int first = bank == 1 ? 32 : 0, count = bank == 1 ? 16 : 32;
  // The kit number is relative to its bank: bank 1, kit 3 lands in slot 35, and bank 1, kit 16 is
  // refused. A negative kit means the whole bank, 32 or 16 records in one body.
  if ((bank != 0 && bank != 1) || kit >= count) return Take("", nullptr, 0, d, n);
  if (kit < 0) {
    return Take("drum kit bank " + std::to_string(int(bank)), &image->drumkit[first], uint32_t(count) * SIZE_DRUMKIT,
                d, n);
  }
  return Take("drum kit " + std::to_string(first + kit), &image->drumkit[first + kit], SIZE_DRUMKIT, d, n);
}

int ImageReceiver::OnRcvArpPatternDump(IRemoteMIDI*, int pattern, const void* d, unsigned int n) {
  if (pattern >= int(NUM_ARPPATTERNS)) return Take("", nullptr, 0, d, n);
  if (pattern < 0) return Take("arpeggio patterns", image->arppattern, NUM_ARPPATTERNS * SIZE_ARPPATTERN, d, n);
  return Take("arpeggio pattern " + std::to_string(pattern), &image->arppattern[pattern], SIZE_ARPPATTERN, d, n);
}

// The notifications from here on change nothing in the image; they return 0, the same result as an
// accepted dump.
int ImageReceiver::OnRcvModeAndState(IRemoteMIDI*, const MODEANDSTATE*) { return 0; }
int ImageReceiver::OnRcvShortMsg(IRemoteMIDI*, long long, const void*, unsigned int, eChgSource) { return 0; }
int ImageReceiver::OnRcvProgramChange(IRemoteMIDI*, eBankID, unsigned int) { return 0; }
int ImageReceiver::OnRcvPCMBankExistInfo(IRemoteMIDI*, int, SMSDSBankDumpInfo*) { return 0; }
int ImageReceiver::OnRcvPCMBankInfoBankListDump(IRemoteMIDI*, bool, SMSDSBankDumpInfo*, const void*, unsigned int) {
  return 0;
}
int ImageReceiver::OnRcvPCMBankInfoSampleNameListDump(IRemoteMIDI*, bool, int, SMSDSBankDumpInfo*, const void*,
                                                      unsigned int) {
  return 0;
}
int ImageReceiver::OnRcvNotifyExPCMBankChanged() { return 0; }
int ImageReceiver::OnRcvMasterVolumeChange(IRemoteMIDI*, unsigned int) { return 0; }
int ImageReceiver::OnRcvModeChange(IRemoteMIDI*, eMode) { return 0; }
int ImageReceiver::OnRcvParamChange(IRemoteMIDI*, unsigned char, int, int) { return 0; }
int ImageReceiver::OnRcvDrumkitParamChange(IRemoteMIDI*, unsigned int, unsigned int, int, int) { return 0; }
int ImageReceiver::OnRcvArpPatternParamChange(IRemoteMIDI*, unsigned int, int, unsigned int, int, int) { return 0; }
int ImageReceiver::OnRcvTimbreSound(IRemoteMIDI*, int, int, int, int) { return 0; }
// Answers with the link's global channel whatever timbre is asked for, or 0 without a link.
int ImageReceiver::GetCurTimbreMIDICh(IRemoteMIDI* link, int, int) { return link ? link->GetGlobalChannel() : 0; }
int ImageReceiver::OnRcvPlayStopContinue(IRemoteMIDI*, int, bool, bool) { return 0; }

std::vector<std::string> ImageReceiver::Differences(
    const std::function<std::vector<uint8_t>(size_t, size_t)>& read) const {
  struct Area {
    const char* name;
    size_t offset, size;
  } areas[] = {
      {"global data", OFS_GLOBAL, SIZE_GLOBAL},
      {"drum kits", OFS_DRUMKIT, NUM_DRUMKITS * SIZE_DRUMKIT},
      {"arpeggio patterns", OFS_ARPPATTERN, NUM_ARPPATTERNS * SIZE_ARPPATTERN},
      {"programs", OFS_PROG, NUM_PROGBANKS * SIZE_PROGBANK},
      {"combinations", OFS_COMBI, NUM_COMBIBANKS * SIZE_COMBIBANK},
      {"edit buffers", OFS_PROGEDIT, OFS_CURSTATE - OFS_PROGEDIT},
  };
  const uint8_t* mine = reinterpret_cast<const uint8_t*>(image.get());
  std::vector<std::string> differ;
  for (const Area& a : areas) {
    // Vectors of different length are unequal, so a short read also reports the area as different.
    if (read(a.offset, a.size) != std::vector<uint8_t>(mine + a.offset, mine + a.offset + a.size)) {
      differ.push_back(a.name);
    }
  }
  for (unsigned song = 0; song < NUM_SONGS; ++song) {
    const size_t at = OFS_SONG + size_t(song) * SIZE_SONG;
    const std::vector<uint8_t> theirs = read(at, SIZE_SONG);
    // A read of the wrong length counts as a song that does not exist.
    const bool exists = theirs.size() == SIZE_SONG && theirs[OFS_SONG_EMPTY] == 0;
    const bool received = image->song[song].trailer[OFS_SONG_EMPTY - SIZE_SEQTIMBRE] == 0;
    // A song differs when only one side has it, or when both have it and the timbre data is
    // unequal. The trailer is not compared, and a song absent on both sides is passed over.
    if (exists != received || (exists && !std::equal(theirs.begin(), theirs.begin() + SIZE_SEQTIMBRE, mine + at))) {
      differ.push_back("song " + std::to_string(song));
    }
  }
  return differ;
}

// Nothing is sent here; the caller runs the steps in turn. The list is built on the first call and
// lives until the program ends, so the reference may be kept.
const std::vector<ReceiveStep>& WholeMemorySteps() {
  static const std::vector<ReceiveStep> steps = {
      {"global data", [](IRemoteMIDI& l) { return l.SendGlobalDumpReq(); }},
      {"drum kits", [](IRemoteMIDI& l) { return l.SendDrumkitDumpReq(eBankID(-1), -1); }},
      {"arpeggio patterns", [](IRemoteMIDI& l) { return l.SendArpPatternDumpReq(-1); }},
      {"programs", [](IRemoteMIDI& l) { return l.SendProgDumpReq(eBankID(-1), 0); }},
      {"combinations", [](IRemoteMIDI& l) { return l.SendCombiDumpReq(eBankID(-1), 0); }},
      {"songs", [](IRemoteMIDI& l) { return l.SendSongTimbreDumpReq(-1); }},
      {"current program", [](IRemoteMIDI& l) { return l.SendCurProgDumpReq(); }},
      {"current combination", [](IRemoteMIDI& l) { return l.SendCurCombiDumpReq(); }},
      {"current song", [](IRemoteMIDI& l) { return l.SendCurSongTimbreDumpReq(); }},
  };
  return steps;
}

}  // namespace zemra::tools

#pragma once
// The request record, stream types and errors of the state-stream and .PCG code.
#include <cstdint>
#include <exception>

namespace Q52230 {

struct CHUNK_REMOTESYNTH;

enum FTYPE : int32_t {
  FTYPE_NONE = 0,
  FTYPE_ALL = 1,            // ".ZMRall"
  FTYPE_SELECTED = 2,       // the plug-in's bank chunk
  FTYPE_ALLPROG = 3,        // ".ZMRapr"
  FTYPE_ALLCOMBI = 4,       // ".ZMRacm"
  FTYPE_ALLSONG = 5,        // ".ZMRasq"
  FTYPE_PROGBANK = 6,       // ".ZMRbpr"
  FTYPE_COMBIBANK = 7,      // ".ZMRbcm"
  FTYPE_PROG = 8,           // ".ZMRpr"
  FTYPE_COMBI = 9,          // ".ZMRcm"
  FTYPE_SONG = 10,          // ".ZMRsq"
  FTYPE_ALLDRUMKIT = 11,    // ".ZMRadk"
  FTYPE_ALLARP = 12,        // ".ZMRaap"
  FTYPE_DRUMKIT = 13,       // ".ZMRdk"
  FTYPE_ARP = 14,           // ".ZMRap"
  FTYPE_VST_SELECTED = 15,  // type 2 behind a VST bank chunk header
  FTYPE_VST_PROG = 16,      // type 8 behind a VST program chunk header
  FTYPE_VST_COMBI = 17,     // type 9 behind a VST program chunk header
  FTYPE_VST_SONG = 18,      // type 10 behind a VST program chunk header
  FTYPE_ANYPCG = 19,        // a file-dialog choice only
  FTYPE_PCG = 20,           // this model's .PCG
  FTYPE_R17PCG = 21,        // the sibling model's .PCG, read only
};

constexpr unsigned char kProductZemra = 0x95;
constexpr unsigned char kProductR17 = 0x85;

// One save or load. filter is the 12-byte selection of a type 2 or 15 stream (the setup section's
// FXBFILTERINFO), rtc the 128-byte realtime-control state (RTCSTAT) of types 1, 2 and 15.
struct PERSISTPARAMS {
  FTYPE type;
  uint32_t index;
  CHUNK_REMOTESYNTH* image;
  uint8_t filter[12];
  uint8_t rtc[128];
};

// File name extension of a stream type (".ZMRall" ...), or null for types without a file.
const char* FileExtension(FTYPE type);

class fileioerror : public std::exception {
 public:
  explicit fileioerror(const char* message) : message(message) {}
  const char* what() const noexcept override { return message; }

 private:
  const char* message;
};

}  // namespace Q52230

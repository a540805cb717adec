#pragma once
// The request record and errors of the state-stream and .PCG code.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "remote/IRemoteSynth.h"

namespace Q52230 {

struct CHUNK_REMOTESYNTH;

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

// what() is the reader's short code ("unknown format", "load PCG failed", ...) or, from LoadFile, a
// sentence for the user; detail() the reader's own reason where it gave one.
class fileioerror : public std::exception {
 public:
  explicit fileioerror(std::string message, std::string detail = {})
      : message(std::move(message)), reason(std::move(detail)) {}
  const char* what() const noexcept override { return message.c_str(); }
  const std::string& detail() const noexcept { return reason; }

 private:
  std::string message;
  std::string reason;
};

}  // namespace Q52230

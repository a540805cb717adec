#pragma once
// Result codes of the remote MIDI link, its sessions and the synth model's receive handlers.
// 32-bit everywhere; every code but 0 is negative as a signed number.
#include <cstdint>

namespace Q52230 {

constexpr int32_t kRemoteOK = 0;

// The link's own failures.
constexpr int32_t kRemoteFailed = static_cast<int32_t>(0x80000001u);     // not connected, send failed, error reply
constexpr int32_t kRemoteCancelled = static_cast<int32_t>(0x80000002u);  // cancelled in the progress window
constexpr int32_t kRemoteBusy = static_cast<int32_t>(0x80000003u);       // another session runs
constexpr int32_t kRemoteTimeout = static_cast<int32_t>(0x80000004u);    // no matching reply in time
constexpr int32_t kRemoteQueueFull = static_cast<int32_t>(0x80000005u);  // short-message queue full

// The instrument's refusals, from its result report.
constexpr int32_t kRemoteWrongLength = static_cast<int32_t>(0xC0000001u);
constexpr int32_t kRemoteProtected = static_cast<int32_t>(0xC0000002u);
constexpr int32_t kRemoteNotExist = static_cast<int32_t>(0xC0000003u);
constexpr int32_t kRemoteWrongMode = static_cast<int32_t>(0xC0000004u);
constexpr int32_t kRemoteOverflow = static_cast<int32_t>(0xC0000005u);
constexpr int32_t kRemoteOtherError = static_cast<int32_t>(0xC0000040u);
constexpr int32_t kRemoteUndefinedError = static_cast<int32_t>(0xC00000FFu);

// Bit 30 marks a code that came from the instrument rather than from the link.
constexpr bool IsInstrumentResult(int32_t code) {
  return (static_cast<uint32_t>(code) & 0x40000000u) != 0;
}

}  // namespace Q52230

namespace Q52230 {

// A result code in words, for traces, statuses and tools.
inline const char* RemoteResultText(int32_t code) {
  switch (static_cast<uint32_t>(code)) {
    case 0x00000000u: return "success";
    case 0x80000001u: return "failed (not connected, send failed or refused)";
    case 0x80000002u: return "cancelled";
    case 0x80000003u: return "busy with another transfer";
    case 0x80000004u: return "no answer in time";
    case 0x80000005u: return "send queue full";
    case 0xC0000001u: return "the instrument refused the data length";
    case 0xC0000002u: return "the instrument's memory is protected";
    case 0xC0000003u: return "no such data on the instrument";
    case 0xC0000004u: return "the instrument is in the wrong mode";
    case 0xC0000005u: return "the instrument's memory is full";
    case 0xC0000040u: return "the instrument reported an error";
    default: return code >= 0 ? "success" : "unknown failure";
  }
}

}  // namespace Q52230

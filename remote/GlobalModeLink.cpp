/*
 * Retries a kit or pattern edit inside Global mode when the link refuses it for the current mode.
 */
#include "remote/GlobalModeLink.h"

#include "remote/RemoteResult.h"

namespace Q52230 {
namespace {
constexpr unsigned char kGlobalMode = 6;
}  // namespace

// The edit may run twice, so `send` must be repeatable.
template <class Send>
int32_t CGlobalModeEditLink::InGlobalMode(Send send) {
  const int32_t first = send();
  if (first != kRemoteWrongMode) return first;
  // Read before the switch, or the mode to return to would be lost.
  const unsigned char previous = inner.GetMode();
  if (holdReplies) holdReplies(true);
  int32_t result = inner.SendModeChange(kGlobalMode);
  if (result == kRemoteOK) {
    result = send();
    const int32_t back = inner.SendModeChange(previous);
    // The edit's own failure takes precedence; a failed return is reported only after a successful
    // edit.
    if (result == kRemoteOK) result = back;
  }
  if (holdReplies) holdReplies(false);
  return result;
}

int32_t CGlobalModeEditLink::SendDrumkitParamChange(unsigned int kit, unsigned int sub, int parameter, int value) {
  return InGlobalMode([&] { return inner.SendDrumkitParamChange(kit, sub, parameter, value); });
}

int32_t CGlobalModeEditLink::SendArpPatternParamChange(unsigned int pattern, int parameter, unsigned int sub,
                                                       int value, int tag) {
  return InGlobalMode([&] { return inner.SendArpPatternParamChange(pattern, parameter, sub, value, tag); });
}

}  // namespace Q52230

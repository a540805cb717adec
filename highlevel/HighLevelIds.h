#pragma once
// Ids and image offsets of the macro-knob section, by knob k (0-3), slot s (0-15) and link l (0-7).
// Link parameters come in eight kinds, 0x800 ids apart: type, option 1, option 2, chain switch,
// options 3 to 6.
#include <cstdint>

namespace Q52230::hlid {

constexpr int kKnobs = 4, kSlots = 16, kLinks = 8, kLinkKinds = 8, kKnobPresetSlots = 4;
enum LinkKindIndex : int { kType = 0, kOpt1, kOpt2, kChain, kOpt3, kOpt4, kOpt5, kOpt6 };

constexpr uint32_t kKnobBase = 0x91000000u;
constexpr uint32_t kTargetBase = 0x91000010u;
constexpr uint32_t kLinkBase = 0x91000110u;
constexpr uint32_t kPresetSelector = 0x98000000u;

constexpr int32_t Pid(uint32_t u) { return static_cast<int32_t>(u); }
constexpr int32_t KnobPID(int k) { return Pid(kKnobBase + uint32_t(k)); }
constexpr int32_t TargetPID(int k, int s) { return Pid(kTargetBase + uint32_t(16 * k + s)); }
constexpr int32_t LinkPID(int kind, int k, int s, int l) {
  return Pid(kLinkBase + uint32_t(0x800 * kind + 0x100 * l + 16 * k + s));
}
constexpr int32_t KnobPresetPID(int n) { return Pid(kPresetSelector + uint32_t(16 * (n + 1))); }
constexpr int32_t KnobPresetTargetPID(int n, int m) { return KnobPresetPID(n) + 1 + m; }

constexpr uint32_t TargetOffset(int k, int s) { return uint32_t(16 + 32 * k + 2 * s); }
constexpr uint32_t LinkOffset(int kind, int k, int s, int l) {
  constexpr uint32_t kFirst[kLinkKinds] = {272, 2320, 4368, 784, 6416, 8464, 10512, 12560};
  return kFirst[kind] + uint32_t(128 * k + 16 * l + s);
}

// What a link parameter id names; false for any other id.
struct LinkRef {
  int kind, k, s, l;
};
constexpr bool DecodeLink(int32_t pid, LinkRef* out) {
  const uint32_t u = static_cast<uint32_t>(pid);
  if (u < kLinkBase || u >= kLinkBase + 0x800u * kLinkKinds) return false;
  const uint32_t v = u - kLinkBase, w = v % 0x800, r = w % 0x100;
  if (r >= 16u * kKnobs || w / 0x100 >= uint32_t(kLinks)) return false;
  *out = {int(v / 0x800), int(r / 16), int(r % 16), int(w / 0x100)};
  return true;
}

static_assert(LinkPID(kOpt6, 3, 15, 7) == Pid(0x9100404Fu));
static_assert(LinkOffset(kOpt6, 3, 15, 7) == 13071);

}  // namespace Q52230::hlid

/*
 * Keeps a port's output buffer from overflowing, either by asking the port for its room or by
 * modelling a fill level that falls with the clock. The model drains itself up to the present
 * before each answer, so its callers need not.
 */
#include "compat/midi/PortPacer.h"

#include <algorithm>

#include "compat/Clock.h"

namespace compat::midi {

bool PacedWrite(PacedPort& port, const Byte* data, size_t size, uint64_t stallMicros) {
  uint64_t lastProgress = NowMicros();
  while (size > 0) {
    const size_t room = std::min(port.Room(), size);
    long took = room ? port.Write(data, room) : 0;
    if (took < 0) return false;
    if (took > 0) {
      data += took;
      size -= size_t(took);
      lastProgress = NowMicros();
      continue;
    }
    if (NowMicros() - lastProgress > stallMicros) return false;
    port.WaitRoom(std::min<uint64_t>(stallMicros, 20000));
  }
  return true;
}

void DrainModel::Drain() {
  const uint64_t now = NowMicros();
  if (at) fill = std::max(0.0, fill - double(now - at) * rate / 1e6);
  at = now;
}

size_t DrainModel::Room() {
  Drain();
  // Rounds the fill up, so a partly drained byte still takes a whole place: fill 100.4 of 3840
  // counts as 101 and leaves 3739.
  return fill >= double(capacity) ? 0 : capacity - size_t(fill + 0.999);
}

void DrainModel::Took(size_t bytes) {
  Drain();
  fill += double(bytes);
}

uint64_t DrainModel::MicrosUntilRoom(size_t bytes) {
  Drain();
  const double over = fill + double(std::min(bytes, capacity)) - double(capacity);
  return over <= 0 || rate == 0 ? 0 : uint64_t(over * 1e6 / rate) + 1;
}

void DrainModel::Take(size_t bytes) {
  while (uint64_t wait = MicrosUntilRoom(bytes)) SleepMicros(wait);
  Took(bytes);
}

}  // namespace compat::midi

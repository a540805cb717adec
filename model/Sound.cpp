/*
 * Copies bytes between callers and stored sound records, clamping each access to the record and
 * holding the record's lock while the bytes move. A bank cuts one block of memory into equal
 * records and points a sound at each, so writes through a sound land in that block.
 */
#include "model/Sound.h"

#include <algorithm>
#include <cstring>

#include "framework/LumLock.h"

namespace Q52230 {

std::string CSoundImpl::GetName() const {
  CLumOptionalAutoLock hold(lock);
  std::string name;
  // The name ends at the first byte outside 0x20 to 0x7F or after 24 bytes; without data it is
  // empty.
  for (unsigned i = 0; data && i < std::min(size, 24u) && data[i] >= 0x20 && data[i] <= 0x7F; ++i)
    name.push_back(static_cast<char>(data[i]));
  return name;
}

unsigned CSoundImpl::RawGet(void* dst, unsigned offset, unsigned n) const {
  if (!data || offset >= size) return 0;
  unsigned count = std::min(size - offset, n);
  CLumOptionalAutoLock hold(lock);
  std::memcpy(dst, data + offset, count);
  return count;
}

unsigned CSoundImpl::RawPut(const void* src, unsigned offset, unsigned n) {
  if (!data || offset >= size) return 0;
  // A request past the end is cut short: offset 90 and n 20 in a 100-byte record copy 10.
  unsigned count = std::min(size - offset, n);
  CLumOptionalAutoLock hold(lock);
  std::memcpy(data + offset, src, count);
  return count;
}

void CBankImpl::Init(const char* name, unsigned count, void* data, unsigned size) {
  this->name = name ? name : "";
  AddSounds(count, data, size);
}

void CBankImpl::GuardWith(CLumCriticalSection* lock) {
  // Reaches just the sounds already added, so call it after AddSounds.
  for (CSoundImpl& sound : sounds) sound.GuardWith(lock);
}

void CBankImpl::AddSounds(unsigned count, void* data, unsigned size) {
  // Rounds down: 1000 bytes for 3 sounds give records of 333.
  unsigned recordSize = count ? size / count : 0;
  size_t first = sounds.size();
  // Growing the vector can move earlier sounds, which invalidates pointers handed out by GetAt.
  sounds.resize(first + count);
  for (unsigned i = 0; i < count; ++i) sounds[first + i].Init(static_cast<unsigned char*>(data) + i * recordSize, recordSize);
}

}  // namespace Q52230

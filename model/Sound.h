/*
 * Gives access to sound records through abstract sounds, banks and bank lists, so that callers
 * need not know where the bytes lie. The concrete sound holds a pointer, a size and an optional
 * lock, and owns none of them: the memory and the lock must outlive it. A bank owns its sound
 * objects, is filled by Init or AddSounds, and can then be given a lock.
 */
#pragma once
// Stored sounds as views of fixed-size records in the image, grouped into named banks.
#include <string>
#include <vector>

class CLumCriticalSection;

namespace Q52230 {

class ISound {
 public:
  virtual ~ISound() = default;
  virtual std::string GetName() const = 0;
  virtual unsigned RawSize() const = 0;
  // Returns the number of bytes copied, which can be less than asked for.
  virtual unsigned RawGet(void* dst, unsigned offset, unsigned size) const = 0;
  virtual unsigned RawPut(const void* src, unsigned offset, unsigned size) = 0;
};

class IBank {
 public:
  virtual ~IBank() = default;
  virtual std::string GetName() const = 0;
  virtual unsigned GetCount() const = 0;
  virtual ISound* GetAt(unsigned index) = 0;
};

class IBankList {
 public:
  virtual ~IBankList() = default;
  virtual unsigned GetCount() const = 0;
  virtual IBank* GetAt(unsigned index) = 0;
};

class CSoundImpl : public ISound {
 public:
  void Init(void* data, unsigned size) { this->data = static_cast<unsigned char*>(data), this->size = size; }
  // The lock the record's other writers hold (the image's, written on the MIDI thread); null for none.
  void GuardWith(CLumCriticalSection* lock) { this->lock = lock; }
  std::string GetName() const override;
  unsigned RawSize() const override { return size; }
  unsigned RawGet(void* dst, unsigned offset, unsigned size) const override;
  unsigned RawPut(const void* src, unsigned offset, unsigned size) override;

 private:
  // Not owned; null until Init, and the raw calls then return 0.
  unsigned char* data = nullptr;
  unsigned size = 0;
  CLumCriticalSection* lock = nullptr;
};

class CBankImpl : public IBank {
 public:
  // Appends to sounds already present instead of replacing them.
  void Init(const char* name, unsigned count, void* data, unsigned size);
  void AddSounds(unsigned count, void* data, unsigned size);
  void GuardWith(CLumCriticalSection* lock);
  std::string GetName() const override { return name; }
  unsigned GetCount() const override { return static_cast<unsigned>(sounds.size()); }
  // The pointer is into the vector, so it holds until the next AddSounds.
  ISound* GetAt(unsigned index) override { return index < sounds.size() ? &sounds[index] : nullptr; }

 private:
  std::vector<CSoundImpl> sounds;
  std::string name;
};

}  // namespace Q52230

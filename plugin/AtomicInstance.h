#pragma once
// The single-instance lock: a lock file in the user's private temporary folder, held with an exclusive,
// non-blocking lock for the instance's life. Only a running instance holds the lock, so a file left
// behind (or made by anyone else) blocks nobody.
#include <string>

class CAtomicInstance {
 public:
  // `name` is the lock file's name in the private folder.
  explicit CAtomicInstance(const char* name = kLockName);
  ~CAtomicInstance();
  CAtomicInstance(const CAtomicInstance&) = delete;
  CAtomicInstance& operator=(const CAtomicInstance&) = delete;

  bool Validate() const { return held; }
  const std::string& Path() const { return path; }

  static constexpr const char* kLockName = "Zemra Plug-In Editor.lock";

 private:
  std::string path;
  int descriptor = -1;
  bool held = false;
};

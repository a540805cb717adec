#pragma once
// Folders of a test's or a benchmark's own in the temporary folder its environment names (TMPDIR, else /tmp),
// removed with everything in them: a run leaves nothing behind, and runs side by side never share one.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// A new folder "<temporary folder>/<prefix>-XXXXXX"; empty when none could be made.
inline std::string MakeTempFolder(const std::string& prefix) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + prefix + "-XXXXXX";
  return mkdtemp(path.data()) ? path : std::string();
}

inline void RemoveFolder(const std::string& path) {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// A folder removed when the object ends.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) : path(MakeTempFolder(prefix)) {}
  ~TempFolder() { RemoveFolder(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string path;
};

// One folder for the whole process, made at the first call and removed at its exit.
inline const std::string& ProcessTempFolder(const std::string& prefix) {
  static const TempFolder folder(prefix);
  return folder.path;
}

}  // namespace testsupport

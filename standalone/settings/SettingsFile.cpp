#include "standalone/settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/TMWUtils.h"

namespace standalone {

const char kSettingFileName[] = "VAEL ZEMRA Editor Preferences";

namespace {
void (*gBeforeRename)() = nullptr;

std::string PreferencesFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.config";
}

class Fd {
 public:
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd; }
  int release() { int f = fd; fd = -1; return f; }

 private:
  int fd;
};
}  // namespace

void SetSettingsBeforeRenameHook(void (*hook)()) { gBeforeRename = hook; }

std::string getSettingFilePath() {
  std::string path = PreferencesFolder() + "/" + kSettingFileName;
  TMW_THROW_IF_NOT(path.size() <= kSettingFilePathMax);
  return path;
}

void ReadSettingsFile(const std::string& path, SaveData& out, std::vector<std::string>& notes) {
  TMW_THROW_IF_NOT(path.size() <= kSettingFilePathMax);
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw TMWNullException("open", "settings file cannot be opened");
  uint8_t bytes[kSaveDataSize];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = read(fd.get(), bytes + got, sizeof bytes - got);
    if (n < 0) throw TMWIfNotException("read", "settings file cannot be read");
    if (n == 0) break;
    got += size_t(n);
  }
  SaveData data;
  if (!DecodeSaveData(bytes, got, data, notes)) throw TMWIfNotException("DecodeSaveData", "not a settings file");
  out = data;
}

void WriteSettingsFile(const std::string& path, const SaveData& data) {
  TMW_THROW_IF_NOT(path.size() <= kSettingFilePathMax);
  const std::vector<uint8_t> bytes = EncodeSaveData(data);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  mkdir(folder.c_str(), 0700);
  std::string temp = path + ".XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) throw TMWNullException("mkostemp", "settings file cannot be created");
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  bool ok = done == bytes.size() && fsync(fd.get()) == 0;
  ok = close(fd.release()) == 0 && ok;
  if (ok && gBeforeRename) gBeforeRename();
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    throw TMWNullException("write", "settings file cannot be written");
  }
}

}  // namespace standalone

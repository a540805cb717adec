/*
 * Locates, reads and writes the preferences file, a record of at most kSaveDataSize bytes whose
 * layout is left to EncodeSaveData and DecodeSaveData. Reading and writing report failure by
 * throwing. SetAsideUnreadableSettingsFile instead uses a trial read to judge the file, keeps a
 * damaged one under another name and returns a sentence for the user, empty when there is nothing
 * to tell.
 */
#include "standalone/settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/OutputFile.h"
#include "compat/toolbox/SafeSave.h"
#include "platform/TMWUtils.h"

namespace standalone {

const char kSettingFileName[] = "VAEL ZEMRA Editor Preferences";

namespace {

// Relative values are ignored. With HOME as /home/x and no XDG_CONFIG_HOME the result is
// /home/x/.config; with neither usable it is /tmp/.config.
std::string PreferencesFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.config";
}

// Closes the descriptor on every way out, including the throws in ReadSettingsFile. A negative
// value, from a failed open, is left alone.
class Fd {
 public:
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd; }

 private:
  int fd;
};
}  // namespace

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
  // One read may return fewer bytes than asked for, so it repeats until the buffer is full or the
  // file ends. A short file goes to the decoder with its real length.
  while (got < sizeof bytes) {
    ssize_t n = read(fd.get(), bytes + got, sizeof bytes - got);
    if (n < 0) throw TMWIfNotException("read", "settings file cannot be read");
    if (n == 0) break;
    got += size_t(n);
  }
  // Decoding into a local leaves the caller's data untouched when the file is rejected.
  SaveData data;
  if (!DecodeSaveData(bytes, got, data, notes)) throw TMWIfNotException("DecodeSaveData", "not a settings file");
  out = data;
}

void WriteSettingsFile(const std::string& path, const SaveData& data) {
  TMW_THROW_IF_NOT(path.size() <= kSettingFilePathMax);
  const std::vector<uint8_t> bytes = EncodeSaveData(data);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  // Creates only the last folder level. The result is ignored because the folder usually exists
  // already.
  mkdir(folder.c_str(), 0700);
  std::string why;
  if (!compat::SaveFileWhole(path, std::string(bytes.begin(), bytes.end()), why)) throw TMWNullException("write", why.c_str());
}

std::string SetAsideUnreadableSettingsFile(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return {};  // none yet: the defaults, and nothing to say
  std::vector<std::string> notes;
  bool read = false;
  try {
    SaveData data;
    ReadSettingsFile(path, data, notes);
    read = true;
  } catch (const TMWException&) {
  }
  if (read && notes.empty()) return {};
  // An unreadable file is moved aside; one read in part stays, so that what it held applies, and a second
  // name keeps it as it was past the next OK's save. Never over one kept before.
  std::string fellBack;
  // Three notes join as "a, b and c", two as "a and b".
  for (size_t i = 0; i < notes.size(); ++i)
    fellBack += (i == 0 ? "" : i + 1 == notes.size() ? " and " : ", ") + notes[i];
  const std::string said = read ? "The settings file " + compat::QuotedPath(path) + " was read in part: " + fellBack +
                                      (notes.size() > 1 ? " fell back to their defaults" : " fell back to its default") +
                                      " and the rest was read"
                                : "The settings file " + compat::QuotedPath(path) + " could not be read";
  // Tries ".unreadable" first, then ".unreadable-2" up to ".unreadable-99".
  for (int n = 1; n < 100; ++n) {
    std::string aside = path + ".unreadable";
    if (n > 1) aside += '-' + std::to_string(n);
    // Both calls refuse an existing target with EEXIST, so there is no gap between a check and the
    // move.
    const int kept = read ? link(path.c_str(), aside.c_str())
                          : renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (kept == 0)
      return said + "; it was kept as " + compat::QuotedPath(aside) +
             (read ? "." : " and the default settings are in use.");
    // Only a taken name is worth another try; any other error ends the loop and is named in the
    // message below.
    if (errno != EEXIST) break;
  }
  return said + (read ? "; it could not be kept aside (" : " nor kept aside (") + std::strerror(errno) +
         (read ? ")." : "); the default settings are in use.");
}

}  // namespace standalone

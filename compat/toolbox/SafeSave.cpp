#include "compat/toolbox/SafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/OutputFile.h"

namespace compat {

void (*gSaveStepHook)(const char* step) = nullptr;
int (*gSaveCallHook)(const char* call) = nullptr;

namespace {

// The hidden name's mark; the next start removes only names that carry it and a journal entry names.
constexpr char kHiddenMark[] = ".zemra-save-";

std::string& JournalFolderSetting() {
  static std::string folder;
  return folder;
}

bool& UnnamedFiles() {
  static bool use = true;
  return use;
}

// Beside the editor's other data, which every program of ours (plug-in and standalone) finds there.
std::string JournalFolder() {
  if (!JournalFolderSetting().empty()) return JournalFolderSetting();
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string data = xdg && *xdg == '/' ? xdg : std::string(home ? home : "") + "/.local/share";
  return data + "/zemra-editor/unfinished-saves/";
}

void Step(const char* step) {
  if (gSaveStepHook) gSaveStepHook(step);
}

// False (errno set) when the test's look at the call fails it.
bool Allowed(const char* call) {
  const int error = gSaveCallHook ? gSaveCallHook(call) : 0;
  if (error) errno = error;
  return error == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = !Allowed("write") ? -1 : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// The journal entry for one hidden name: a file named after our process holding the hidden path.
class JournalEntry {
 public:
  bool Record(const std::string& hidden) {
    const std::string folder = JournalFolder();
    MakeFolders(folder);
    static unsigned counter = 0;
    path = folder + std::to_string(getpid()) + "-" + std::to_string(++counter);
    FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) return path.clear(), false;
    const bool ok = std::fputs(hidden.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
  }
  ~JournalEntry() {
    if (!path.empty()) ::unlink(path.c_str());
  }

 private:
  static void MakeFolders(const std::string& folder) {
    for (size_t at = 1; (at = folder.find('/', at)) != std::string::npos; ++at) ::mkdir(folder.substr(0, at).c_str(), 0700);
  }
  std::string path;
};

}  // namespace

void SetSaveJournalFolder(const std::string& folder) { JournalFolderSetting() = folder; }
void SetSaveUnnamedFiles(bool use) { UnnamedFiles() = use; }

bool SaveFileWhole(const std::string& target, const std::string& bytes, std::string& why) {
  const auto failed = [&](const char* step) {
    why = "The file " + compat::QuotedPath(target) + " could not be " + step + ": " + std::strerror(errno) + ".";
    return false;
  };
  const std::string folder = FolderOf(target);
  // A saved file is readable by the user's group and others, as a file the user made would be.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;

  int fd = UnnamedFiles() && Allowed("open") ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1;
  std::string hidden;  // set once the new bytes have a name other than the target's
  JournalEntry journal;
  if (fd < 0) {
    // No unnamed files here (or none wanted): a hidden name the journal records. Refusals that are the
    // user's to know (no permission, no space) are reported as they are.
    if (UnnamedFiles() && (errno == EACCES || errno == EROFS || errno == ENOENT || errno == ENOSPC || errno == EDQUOT))
      return failed("created");
    hidden = folder + "/" + kHiddenMark + NameOf(target) + ".XXXXXX";
    if (!journal.Record(hidden.substr(0, hidden.size() - 6) + "*")) {
      // Without a journal a killed save would leave its file for good.
      errno = errno ? errno : EIO;
      return failed("created");
    }
    fd = Allowed("mkstemp") ? ::mkstemp(hidden.data()) : -1;
    if (fd < 0) return failed("created");
    ::fchmod(fd, mode);
  }
  const auto drop = [&](const char* step) {
    const int error = errno;
    ::close(fd);
    if (!hidden.empty()) ::unlink(hidden.c_str());
    errno = error;
    return failed(step);
  };
  if (!WriteAll(fd, bytes) || !Allowed("fsync") || ::fsync(fd) != 0) return drop("written");
  Step("written");
  if (hidden.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // A new name takes the whole file at once; an existing one is replaced by a rename, from a hidden name.
    if (Allowed("linkat") && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return (::close(fd) == 0 && Allowed("close")) || failed("written");
    if (errno != EEXIST) return drop("saved");
    hidden = folder + "/" + kHiddenMark + NameOf(target) + "." + std::to_string(getpid());
    if (!journal.Record(hidden)) return drop("saved");
    ::unlink(hidden.c_str());
    if (!Allowed("linkat") || ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      hidden.clear();
      return drop("saved");
    }
  }
  Step("named");
  if (::close(fd) != 0 || !Allowed("close")) {
    fd = -1;
    const int error = errno;
    ::unlink(hidden.c_str());
    errno = error;
    return failed("written");
  }
  if (!Allowed("rename") || ::rename(hidden.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(hidden.c_str());
    errno = error;
    return failed("saved");
  }
  return true;
}

void RemoveUnfinishedSaves() {
  const std::string folder = JournalFolder();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* d = ::readdir(dir)) {
    const std::string entry = d->d_name;
    if (entry.empty() || entry[0] == '.') continue;
    // An entry of a process still running is a save in progress.
    const long pid = std::strtol(entry.c_str(), nullptr, 10);
    if (pid > 0 && pid != long(getpid()) && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
    const std::string journal = folder + entry;
    char hidden[4200] = {};
    if (FILE* f = std::fopen(journal.c_str(), "rb")) {
      hidden[std::fread(hidden, 1, sizeof hidden - 1, f)] = 0;
      std::fclose(f);
    }
    std::string path = hidden;
    // Only our own hidden names are removed, whatever the journal says.
    if (NameOf(path).rfind(kHiddenMark, 0) == 0) {
      if (!path.empty() && path.back() == '*') {
        // A mkstemp name: every name with the recorded stem and six more characters.
        const std::string stem = NameOf(path.substr(0, path.size() - 1));
        if (DIR* in = ::opendir(FolderOf(path).c_str())) {
          while (dirent* f = ::readdir(in)) {
            const std::string name = f->d_name;
            if (name.size() == stem.size() + 6 && name.rfind(stem, 0) == 0) ::unlink((FolderOf(path) + "/" + name).c_str());
          }
          ::closedir(in);
        }
      } else {
        ::unlink(path.c_str());
      }
    }
    ::unlink(journal.c_str());
  }
  ::closedir(dir);
}

}  // namespace compat

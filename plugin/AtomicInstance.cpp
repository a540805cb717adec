#include "plugin/AtomicInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compat/toolbox/PrivateFiles.h"
#include "framework/Trace.h"

CAtomicInstance::CAtomicInstance(const char* name) {
  std::string folder;
  if (!compat::PrivateTempDirectory(folder)) {
    TRACE("CAtomicInstance: no private temporary folder\n");
    return;
  }
  path = folder + name;
  // A holder that ends removes the file: a lock taken on the file it removed is retaken on the new one.
  for (int attempt = 0; attempt < 3 && !held; ++attempt) {
    // O_NOFOLLOW: a link planted in our place is refused rather than followed.
    descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      TRACE("CAtomicInstance: cannot open %s\n", path.c_str());
      return;
    }
    struct stat st {};
    if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
        flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      close(descriptor);
      descriptor = -1;
      return;
    }
    struct stat now {};
    if (lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
      held = true;
    } else {
      close(descriptor);
      descriptor = -1;
    }
  }
}

CAtomicInstance::~CAtomicInstance() {
  if (!held) return;
  // Removed while still locked, so no other instance can take the old file in between.
  unlink(path.c_str());
  close(descriptor);
}

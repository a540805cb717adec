#pragma once
// Files that must not be reachable by other users: the per-user temporary folder and exclusive creation.
#include <string>

namespace compat {

// $XDG_RUNTIME_DIR when it is a folder owned by us that nobody else can write, else $TMPDIR (or /tmp)
// /zemra-<uid>, created 0700 and checked (no symbolic link, our owner, private mode). Ends in '/'.
// False when no such folder can be had.
bool PrivateTempDirectory(std::string& out);

// Creates `path` with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600 and returns the descriptor, or -1
// (errno set) when it exists, is a link, or cannot be made.
int CreateExclusiveFile(const std::string& path);

// True when another open file description holds an exclusive flock on the file `name` of the private
// folder (a running instance's lock); a missing file is held by nobody.
bool PrivateLockIsHeld(const char* name);

}  // namespace compat

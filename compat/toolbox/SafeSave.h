#pragma once
// Writing a file so that no half-written file is ever visible under any name of the user's folder: the
// bytes go to an unnamed file in the target's folder, which is linked in only when whole; where the file
// system has no unnamed files, to a hidden name that a journal entry records, so that the next start
// removes what a killed save left behind. The plug-in's banks and the standalone's settings save this way.
#include <string>

namespace compat {

// Writes `bytes` as `target`, replacing a file of that name only once the new one is whole. On failure
// returns false with `why` the sentence for the user (naming the file and the system's reason); the old
// file is then as it was and no other file is left.
bool SaveFileWhole(const std::string& target, const std::string& bytes, std::string& why);

// Removes the hidden files of saves that never finished (their process ended), with their journal entries.
void RemoveUnfinishedSaves();

// For tests: where the journal lives (default: $XDG_DATA_HOME/zemra-editor/unfinished-saves/), whether
// unnamed files are used at all, a step that runs after the bytes are on disk ("written") and after
// the hidden name exists ("named"), before the target takes the file, and a look at each system call a
// save makes on the file ("open", "mkstemp", "write", "fsync", "linkat", "close", "rename") before it is
// made: 0 makes it, an errno fails it with that error.
void SetSaveJournalFolder(const std::string& folder);
void SetSaveUnnamedFiles(bool use);
extern void (*gSaveStepHook)(const char* step);
extern int (*gSaveCallHook)(const char* call);

}  // namespace compat

#pragma once
// Where the settings file lives and how it is read and written. Writing goes to a temporary file in
// the same folder that is renamed over the old one, so a crash mid-write leaves the previous file.
#include <string>
#include <vector>

#include "standalone/settings/SaveData.h"

namespace standalone {

constexpr size_t kSettingFilePathMax = 256;
extern const char kSettingFileName[];  // "VAEL ZEMRA Editor Preferences"

// $XDG_CONFIG_HOME (else ~/.config) + "/" + the file name. Throws TMWIfNotException when the path
// has more than 256 bytes.
std::string getSettingFilePath();

// Throws TMWNullException when the file cannot be opened and TMWIfNotException when it is too short
// or not a settings file; otherwise `out` holds the file's values with bad fields at their defaults,
// each noted in `notes`.
void ReadSettingsFile(const std::string& path, SaveData& out, std::vector<std::string>& notes);

// Throws TMWNullException when the new file cannot be made or written; the former file then stays.
void WriteSettingsFile(const std::string& path, const SaveData& data);

// Tests only: runs between writing the temporary file and renaming it (a test crashes the process there).
void SetSettingsBeforeRenameHook(void (*hook)());

}  // namespace standalone

#pragma once
// Where the settings file lives and how it is read and written. It is saved whole, as the banks are: a
// save killed half-way leaves the previous file, and the next start clears what it left.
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

// Throws TMWNullException (saying why) when the new file cannot be made or written; the former file then
// stays.
void WriteSettingsFile(const std::string& path, const SaveData& data);

// At start-up, before the file is read: a file that is there but cannot be read as settings is moved aside
// as "<path>.unreadable" ("-2", "-3"... when kept before), so that the next save does not take it; one read
// only in part (a field at its default) stays and is kept under that name too. Returns the sentence telling
// the user what was read, what fell back to its default and where the file was kept; empty when the file
// reads whole or there is none.
std::string SetAsideUnreadableSettingsFile(const std::string& path);

}  // namespace standalone

// The application's strings table: for each language the bundle speaks besides English, the text of
// each key. English texts are the keys themselves.
#include <cstdlib>
#include <cstring>
#include <string>

#include "standalone/Alerts.h"

namespace {

// The key is compared as a whole, byte for byte, so case, dots and spaces count. Changing an
// English text in the shell means changing its key here too, or German users see the English text.
struct Entry {
  const char* key;
  const char* text;
};

// German.
constexpr Entry kGerman[] = {
    {"Can not play Audio", "Audio kann nicht abgespielt werden"},
    {"Cannot set settings to audio device.", "Die Einstellungen lassen sich nicht auf das Audiogerät anwenden."},
    {"Device changed", "Die Audiogeräte haben sich geändert"},
    {"Device format changed", "Das Format des Geräts hat sich geändert"},
    {"Device info error", "Die Audiogeräte lassen sich nicht lesen"},
    {"Device was auto stoped.", "Audio wurde wegen zu hoher Prozessorlast angehalten."},
    {"MIDI Device changed", "Die MIDI-Geräte haben sich geändert"},
    {"Unsupported format", "Nicht unterstütztes Format"},
    {"Zemra Plug-In Editor was not found: install it again.",
     "Zemra Plug-In Editor wurde nicht gefunden: installieren Sie es erneut."},
    {"Zemra Editor is already running in another program: close it first.",
     "Zemra Editor läuft bereits in einem anderen Programm: schließen Sie es zuerst."},
    {"Settings", "Einstellungen"},
    {"Audio", "Audio"},
    {"Options", "Optionen"},
    {"Output device", "Ausgabegerät"},
    {"Format", "Format"},
    {"Output channels", "Ausgänge"},
    {"Clock source", "Taktquelle"},
    {"Buffer size", "Puffergröße"},
    {"MIDI input 1", "MIDI-Eingang 1"},
    {"MIDI input 2", "MIDI-Eingang 2"},
    {"MIDI input 3", "MIDI-Eingang 3"},
    {"MIDI clock", "MIDI-Takt"},
    {"Stop audio when the CPU load stays above the limit", "Audio anhalten, wenn die Prozessorlast über der Grenze bleibt"},
    {"CPU limit", "Grenze"},
    {"Knob mode", "Reglermodus"},
    {"Cancel", "Abbrechen"},
    {"Set", "Anwenden"},
    {"File", "Ablage"},
    {"Window", "Fenster"},
    {"About Zemra Editor", "Über Zemra Editor"},
    {"Settings...", "Einstellungen …"},
    {"Quit", "Beenden"},
    {"Open Bank...", "Bank öffnen …"},
    {"Save Bank As...", "Bank sichern unter …"},
    {"Import Preset...", "Preset importieren …"},
    {"Export Preset...", "Preset exportieren …"},
    {"Play", "Abspielen"},
    {"Stop", "Anhalten"},
    {"Lock Editor Window", "Editorfenster festsetzen"},
    {"Unlock Editor Window", "Editorfenster freigeben"},
};

// The user's language for messages, as the C library reads it: LC_ALL, LC_MESSAGES, then LANG.
std::string Language() {
  // The first variable that is set and not empty decides, even when the table has no texts for its
  // language: LC_ALL=fr_FR with LANG=de_DE gives "fr" and so English texts.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // Cuts off territory, encoding and modifier: "de_DE.UTF-8" and "de@euro" both give "de". A
    // value without any of these marks, such as "C", is returned whole.
    if (value && *value) return std::string(value, strcspn(value, "_.@"));
  }
  return "en";
}

}  // namespace

// Looks the key up from the top of the table, and only when the language is exactly "de": "Stop"
// then gives "Anhalten". A key without an entry comes back unchanged, so a missing translation
// shows as English text instead of an empty one. The environment is read again on each call.
std::string LocalizedString(const std::string& key) {
  if (Language() == "de")
    for (const Entry& e : kGerman)
      if (key == e.key) return e.text;
  return key;
}

// The strings table: a key's text in the user's language for messages, the key itself in English and in
// languages the table does not speak, and alerts showing the text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "compat/toolbox/Headless.h"
#include "standalone/Alerts.h"

namespace {

class Strings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(Strings, TheUsersLanguageChoosesTheTextAndTheKeyStandsInElsewhere) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"", "", "de_DE.UTF-8", "Can not play Audio", "Audio kann nicht abgespielt werden"},
      {"", "de_AT", "en_GB.UTF-8", "Device changed", "Die Audiogeräte haben sich geändert"},
      {"en_US", "de_DE", "de_DE", "Device changed", "Device changed"},
      {"", "", "fr_FR.UTF-8", "Device changed", "Device changed"},
      {"", "", "", "Device changed", "Device changed"},
      {"", "", "de", "a key with no text", "a key with no text"},
  };
  for (const Case& c : cases) {
    SetUp();
    if (*c.all) setenv("LC_ALL", c.all, 1);
    if (*c.messages) setenv("LC_MESSAGES", c.messages, 1);
    if (*c.lang) setenv("LANG", c.lang, 1);
    EXPECT_EQ(LocalizedString(c.key), c.text) << c.all << "/" << c.messages << "/" << c.lang;
  }

  setenv("LANG", "de_DE.UTF-8", 1);
  TMWAlert::SetTitleText(CFSTR("Zemra Editor"));
  compat::headless::ExpectAlert("Audio kann nicht abgespielt werden", 1);
  ShowNoteAlert(CFSTR("Can not play Audio"));
  EXPECT_EQ(0u, compat::headless::PendingScriptEntries());
}

}  // namespace

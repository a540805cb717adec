#pragma once
// The application shell: start-up, the editor window with the plug-in's view, the menu commands, the idle
// timer and the shut-down of the standalone editor.
#include <string>

#include "compat/audio/AudioUnit.h"
#include "compat/toolbox/CFBundle.h"

struct PatinaOptions {
  bool simulator = false;  // switch on the simulated instrument in the plug-in's MIDI system
  bool headless = false;   // no display: run until the plug-in is ready, save the window as `png`, close it
  std::string png;         // where to save the editor window once the plug-in is ready (empty: default / none)
};

// A start-up step failed: the reason goes to stderr and the process ends with status 1.
struct PatinaStartupFailure {
  explicit PatinaStartupFailure(std::string why);
  std::string reason;
};

// Start-up up to the event loop (the idle timer installed): throws PatinaStartupFailure or a TMWException.
// Tests run the application in their own process with it and end it with beforeExit.
void PatinaStartUp(const PatinaOptions& options);
// Runs the application; returns the process status (0 after a normal end, 1 when start-up failed).
int PatinaMain(const PatinaOptions& options);

// The exit of the process after the exit handler (tests replace it).
extern void (*gPatinaExit)(int status);

WindowRef getEditWindow();
void setEditUnit(AudioUnit unit);
void setEditWindowLock(bool lock);
void editSynth();
void beforeExit();
// The program is installed as a plain executable: it gives its main bundle's info itself.
void SetPatinaBundleInfo();
CFStringRef Patina_GetBundleName();
// The about box's text for these two bundles (core null: the main bundle stands in); empty when a name
// or version is missing, is no string or is longer than 255 bytes.
std::string PatinaAboutText(CFBundleRef main, CFBundleRef core);
void ShowPatinaAboutBox();
// Handles a menu command as the command handler does; false when it is not handled.
bool HandlePatinaCommand(UInt32 command);
// The command handler on a target: commands chosen from a menu, and the application menu's quit.
EventHandlerRef InstallPatinaCommandHandler(EventTargetRef target);
// The menu bar, its first menu titled with the application's name.
void InstallPatinaMenus(const std::string& appName);

extern bool canPlay;
extern bool isSetupPressed;
extern bool midiBuilding;
extern bool midiAddRemove;

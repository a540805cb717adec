#pragma once
// The main window's utility menu, its command queue, its modal dialogs and its file dialogs, which the
// main window layer owns as its menu: the menu runs the chosen entry (a dialog or one of the synth model's
// editor commands, after a confirmation), pages post requests that the idle tick serves one at a time, and
// at most one framed dialog is open (the about box lives beside it).
#include <list>
#include <span>
#include <string>
#include <vector>

#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "framework/CLumFileDialog.h"
#include "framework/LumLock.h"

class AboutLayer;
class CTabControl;
class ModalLayer;

// A request to the main window: 0 about box; 1 red browser (a1 kind, a2 mode, a3 parameter id); 2 write
// browser; 3 parameter browser (as 1); 4 file dialog (a1 its menu id, a2 1: on the current sound's own type).
struct XECommand {
  int cmd, a1, a2, a3;
};

// One entry of a file dialog's type popup: the stream type, the popup text and the name pattern.
struct FiletypeInfo {
  int ftype;
  const char* description;
  const char* pattern;
};

// The Load and Save list; `globalSelection` 0 with the drum-kit page in front, 1 with the arpeggio-pattern
// page, else -1.
void MakeFileTypeInfoArray(std::vector<FiletypeInfo>& out, Q52230::IRemoteSynth* synth, int globalSelection);
void MakePCGFileTypeInfoArray(std::vector<FiletypeInfo>& out, bool import);
void MakeAutoLoadFileTypeInfoArray(std::vector<FiletypeInfo>& out);
void AddFileTypesToDialog(CLumFileDialog* dialog, const std::vector<FiletypeInfo>& types);
void AddFileTypesToDialog(CLumFileDialog* dialog, const FiletypeInfo* types, int count);
// ".ZMRall" for "*.ZMRall".
std::string FileTypeExtension(const FiletypeInfo& type);
// Every fixed entry the type lists are made of.
std::span<const FiletypeInfo> FileTypeTable();

// Told apart from a plain open dialog by their class.
class XEFileSelectDialog : public CLumOpenFileDialog {};
class XESaveFileDialog : public CLumSaveFileDialog {};

class BackgroundLayerMenu : public BackgroundLayer::IMenu, public CLumFileDialogListener {
 public:
  explicit BackgroundLayerMenu(BackgroundLayer* owner) : mOwner(owner) {}
  ~BackgroundLayerMenu() override;

  // ---- the main window's hooks ----
  // Each idle tick: one queued command, then the dialogs that asked to close.
  void OnIdle(int ms) override;
  // The instrument changed its mode: an open dialog closes at the next idle tick.
  void OnModeChanged() override { RequestModalClose(); }
  bool OpenBlueBrowser() override;

  // ---- the utility menu ----
  void OnUtilitySwitch() override;
  // Confirms and runs the editor command of a menu entry; `title` is the entry's text without its dots.
  void OnRemoteSynthCommand(int id, const std::string& title);
  // The chosen entry's action inside the utility bracket (dialogs, file dialogs, commands).
  void RunMenuChoice(int id, const std::string& title);

  // ---- the command queue (any thread) ----
  void PostCommand(const XECommand& command);
  void PostCommand(int cmd, int a1, int a2, int a3) override { PostCommand(XECommand{cmd, a1, a2, a3}); }
  bool PeekCommand(XECommand& out);
  void RequestOpenWriteBrowser() { PostCommand(2, 0, 0, 0); }
  void RequestOpenRedBrowser(int kind, int mode, int paramId) { PostCommand(1, kind, mode, paramId); }
  void RequestOpenParamBrowser(int kind, int mode, int paramId) { PostCommand(3, kind, mode, paramId); }

  // ---- modal dialogs ----
  void OpenRedBrowser(int kind, Q52230::eMode mode, int paramId);
  void OpenParamBrowser(int kind, Q52230::eMode mode, int paramId);
  void OpenWriteBrowser();
  void OpenRenameBrowser(int kind);
  // The dialog family, by the menu id that opens it (1001, 1003, 1004, 1031 ... 1079); false for another id.
  bool OpenFamilyBrowser(int menuId);
  void OpenCopyOSCBrowser() { OpenFamilyBrowser(1001); }
  void OpenCopyEGBrowser() { OpenFamilyBrowser(1003); }
  void OpenCopyLFOBrowser() { OpenFamilyBrowser(1004); }
  void OpenCopyIFXBrowser() { OpenFamilyBrowser(1031); }
  void OpenSwapIFXBrowser() { OpenFamilyBrowser(1032); }
  void OpenCopyMFXBrowser() { OpenFamilyBrowser(1033); }
  void OpenSwapMFXBrowser() { OpenFamilyBrowser(1035); }
  void OpenCopyFromCombiBrowser() { OpenFamilyBrowser(1037); }
  void OpenCopyARPBrowser() { OpenFamilyBrowser(1038); }
  void OpenCopyDrumTrkBrowser() { OpenFamilyBrowser(1039); }
  void OpenCopyToneAdjustBrowser() { OpenFamilyBrowser(1040); }
  void OpenResetToneAdjustBrowser() { OpenFamilyBrowser(1041); }
  void OpenCopyFromSongBrowser() { OpenFamilyBrowser(1042); }
  void OpenCopyFromProgramBrowser() { OpenFamilyBrowser(1047); }
  void OpenCopyArpPatternBrowser() { OpenFamilyBrowser(1058); }
  void OpenInitializeStepsBrowser() { OpenFamilyBrowser(1059); }
  void OpenCopyStepBrowser() { OpenFamilyBrowser(1060); }
  void OpenRotateStepBrowser() { OpenFamilyBrowser(1063); }
  void OpenCopyScaleBrowser() { OpenFamilyBrowser(1067); }
  void OpenResetCCAsgnBrowser() { OpenFamilyBrowser(1068); }
  void OpenCopyDKITBrowser() { OpenFamilyBrowser(1071); }
  void OpenDKitCopyKeySetupBrowser() { OpenFamilyBrowser(1072); }
  void OpenDKitSwapKeySetupBrowser() { OpenFamilyBrowser(1073); }
  void OpenStoreHiLevelParamBrowser() { OpenFamilyBrowser(1079); }
  void OpenAbout();
  void CloseModalBrowser();

  ModalLayer* GetModalLayer() const { return mModalLayer; }
  CTabControl* GetBrowserTab() const { return mBrowserTab; }
  AboutLayer* GetAboutLayer() const { return mAboutLayer; }
  // The dialog page of the open frame; null when none.
  CTabPageLayer* GetModalPage() const;

  // ---- file dialogs ----
  // Opens the dialog of menu entry 1007 (Load), 1008 (Save), 1009 (Import), 1010 (Export) or 1075 (auto-load).
  // `oneSound`: the type popup starts on the single-sound type of the sound mode, where the list has it.
  void OpenFileDialog(int menuId, bool oneSound = false);
  const std::vector<FiletypeInfo>& GetFileTypes() const { return mFileTypes; }
  void OnLumFileDialogAction(CLumFileDialog* dialog, int action, void* user) override;
  void OnLumFileDialogFileTypeChanged(CLumFileDialog* dialog, int index, void* user) override;
  int OnLumFileDialogBrowseFilterFSRef(CLumFileDialog* dialog, const FSRef* ref, bool isFolder, void* user) override;
  int OnLumFileDialogBrowseFilter_Common(CLumFileDialog* dialog, const char* path, bool isFolder);

  // "Zemra Plug-In Editor" or the product the editor window named; the caption of every alert.
  static std::string GetMenuProductName();
  // The bundle's version cut to its first three parts ("1.2.3.4" gives "1.2.3").
  static std::string GetMenuVersionString();

 protected:
  void RunOneCommand();
  void CloseFinishedModals();
  void RequestModalClose();
  void DestroyModals();

  ModalLayer* mModalLayer = nullptr;
  CTabControl* mBrowserTab = nullptr;
  AboutLayer* mAboutLayer = nullptr;
  std::vector<FiletypeInfo> mFileTypes;
  std::list<XECommand> mCommands;
  CLumCriticalSection mCommandLock;

 private:
  BackgroundLayer& Self() { return *mOwner; }
  BackgroundLayer* mOwner;
  // The common steps of opening a framed dialog; false (and nothing on the window) when one is open or the
  // page could not be made. Frames: 0 red, 1 parameter, 2 blue (write, rename and the family), 3 the large
  // sound browser.
  bool OpenFramed(CTabPageLayer* page, int frame);
  int AlertStop(const std::string& text);
  int AskOk(const std::string& text);
  int CurrentGlobalSelection();
  void RunConfirmedFile(CLumFileDialog* dialog, const std::string& path);
};

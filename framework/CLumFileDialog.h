#pragma once
// Open and save dialogs over Navigation Services. Everything that happens reaches the
// CLumFileDialogListener with the user value given to Create. Life: construct, Create, set up,
// GetOneFile, OnLumFileDialogAction (accepted or not), OnLumFileDialogTerminate (whose default destroys
// and deletes the dialog, so such dialogs live on the heap). A dialog running as a sheet must not be
// deleted before its terminate call. Main thread only.
#include "compat/toolbox/Navigation.h"

class CLumWindow;
class CLumFileDialog;

class CLumFileDialogListener {
 public:
  virtual ~CLumFileDialogListener() = default;
  // accepted: 1 the user opened, saved or chose; 0 any other action.
  virtual void OnLumFileDialogAction(CLumFileDialog* dialog, int accepted, void* user);
  virtual void OnLumFileDialogTerminate(CLumFileDialog* dialog, void* user);
  virtual void OnLumFileDialogFileTypeChanged(CLumFileDialog* dialog, int typeIndex, void* user);
  // Nonzero shows the item.
  virtual int OnLumFileDialogBrowseFilterFSRef(CLumFileDialog* dialog, const FSRef* ref, bool isFolder, void* user);
  virtual int OnLumFileDialogBrowseFilterFSSpec(CLumFileDialog* dialog, const FSSpec* spec, bool isFolder, void* user);
};

class CLumFileDialog {
 public:
  CLumFileDialog() = default;
  CLumFileDialog(const CLumFileDialog&) = delete;
  CLumFileDialog& operator=(const CLumFileDialog&) = delete;
  virtual ~CLumFileDialog();

  // The parent window's platform window (for a sheet) comes from the window layer; null is app-modal.
  virtual int Create(CLumWindow* window, CLumFileDialogListener* listener, void* user);
  virtual int Destroy();
  virtual void OnMacNavCBEvent(NavCBRecPtr) {}
  virtual void OnMacNavCBCustomize(NavCBRecPtr) {}
  virtual void OnMacNavCBStart(NavCBRecPtr params);
  virtual void OnMacNavCBTerminate(NavCBRecPtr params);
  virtual void OnMacNavCBAdjustRect(NavCBRecPtr) {}
  virtual void OnMacNavCBNewLocation(NavCBRecPtr) {}
  virtual void OnMacNavCBShowDesktop(NavCBRecPtr) {}
  virtual void OnMacNavCBSelectEntry(NavCBRecPtr) {}
  virtual void OnMacNavCBPopupMenuSelect(NavCBRecPtr params);
  virtual void OnMacNavCBAccept(NavCBRecPtr) {}
  virtual void OnMacNavCBCancel(NavCBRecPtr) {}
  virtual void OnMacNavCBAdjustPreview(NavCBRecPtr) {}
  virtual void OnMacNavCBUserAction(NavCBRecPtr params);
  virtual void OnMacNavCBOpenSelection(NavCBRecPtr) {}

  int SetTitle(const char* text);
  int SetClientName(const char* text);
  int SetMessage(const char* text);
  int GetTitle(char* buffer, int size);
  int GetClientName(char* buffer, int size);
  int GetMessage(char* buffer, int size);
  int AddFileType(const char* name, const char* description);
  int AddFilterType(OSType type, const char* extension);
  void SetFileTypeIndex(int index) { m_typeIndex = index; }
  // The type popup's position, -1 when none was chosen.
  int GetFileTypeIndex() const { return m_typeIndex; }
  int SetFilePath(const char* name);
  int SetSaveFileNameToDialog(const char* name);

  OSStatus MacGetItemFSRef(int item, FSRef* ref);
  OSStatus MacGetItemFSSpec(int item, FSSpec* spec);
  int GetItemPath(int item, char* buffer, int size);
  int GetItemPath(char* buffer, int size) { return GetItemPath(0, buffer, size); }
  const char* GetFullPath() { return nullptr; }
  int MacSetLocationWithFSSpec(const FSSpec*) { return 0; }
  int GetSelectedCount() const { return m_selectedCount; }

  // The reply of the last accepting action (a save dialog's name is in saveFileName).
  NavReplyRecord m_reply{};

 protected:
  static void MacNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr params, void* user);
  static Boolean MacNavObjectFilterProc(AEDesc* item, void* info, void* user, NavFilterModes mode);
  int SetOptionString(CFStringRef NavDialogCreationOptions::*field, const char* text);
  int GetOptionString(CFStringRef text, char* buffer, int size);
  void ReleaseReply();

  int m_selectedCount = 0;
  CLumFileDialogListener* m_listener = nullptr;
  int m_typeIndex = -1;
  void* m_user = nullptr;
  NavEventUPP m_eventProc = nullptr;
  NavObjectFilterUPP m_filterProc = nullptr;
  NavDialogCreationOptions m_options{};
  NavTypeList* m_typeList = nullptr;
  NavDialogRef m_dialog = nullptr;
  int m_sheetAllowed = 1;
  // Set while DoModal waits, so that the end of the dialog reaches it even if the dialog is deleted.
  int* m_modalResult = nullptr;
};

class CLumOpenFileDialog : public CLumFileDialog {
 public:
  int GetOneFile();
  // 1 when a file was chosen (the selected count is set), 2 when cancelled or the dialog failed.
  int DoModal();
  int GetFiles() { return 0; }
};

class CLumSaveFileDialog : public CLumFileDialog {
 public:
  int GetOneFile();
  void SetFileType(OSType type, const char*) { m_fileType = type; }
  void SetFileCreator(OSType creator) { m_creator = creator; }

 private:
  OSType m_creator = MakeOSType("    ");
  OSType m_fileType = MakeOSType("    ");
};

// The window layer tells the dialogs the platform window of a CLumWindow (null when it has none).
using LumFileDialogWindowLookup = WindowRef (*)(CLumWindow* window);
void LumSetFileDialogWindowLookup(LumFileDialogWindowLookup lookup);

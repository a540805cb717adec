/*
 * Runs one Navigation Services dialog from its options to its result. Create fills m_options with
 * defaults, the setters change them, and GetOneFile or DoModal builds the platform dialog with
 * this object as the callbacks' user value. The static callbacks turn that value back into the
 * object and call its virtual handlers. An accepting action stores the reply and the item count
 * before the listener hears of it, and the item getters read from there. Termination comes last
 * and may delete the object, so code running after it must not touch members.
 */
#include "framework/CLumFileDialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "compat/toolbox/CFUtil.h"
#include "compat/toolbox/Gestalt.h"
#include "framework/LumUtils.h"

namespace {

// While this is null, Create finds no parent window and the dialog is app-modal, so the lookup has
// to be registered before Create for a sheet.
LumFileDialogWindowLookup g_windowLookup = nullptr;

}  // namespace

void LumSetFileDialogWindowLookup(LumFileDialogWindowLookup lookup) { g_windowLookup = lookup; }

// ---- listener defaults

void CLumFileDialogListener::OnLumFileDialogAction(CLumFileDialog*, int, void*) {}

void CLumFileDialogListener::OnLumFileDialogTerminate(CLumFileDialog* dialog, void*) {
  // Called while the object is still whole, so an override of Destroy runs; called from the base
  // destructor, it would not.
  dialog->Destroy();
  delete dialog;
}

void CLumFileDialogListener::OnLumFileDialogFileTypeChanged(CLumFileDialog*, int, void*) {}
int CLumFileDialogListener::OnLumFileDialogBrowseFilterFSRef(CLumFileDialog*, const FSRef*, bool, void*) { return 1; }
int CLumFileDialogListener::OnLumFileDialogBrowseFilterFSSpec(CLumFileDialog*, const FSSpec*, bool, void*) { return 1; }

// ---- set-up

CLumFileDialog::~CLumFileDialog() {
  if (m_typeList || m_options.popupExtension || m_reply.validRecord) Destroy();
}

int CLumFileDialog::Create(CLumWindow* window, CLumFileDialogListener* listener, void* user) {
  m_listener = listener;
  m_user = user;
  m_selectedCount = 0;
  // Create starts an empty list here and fills the options afresh below, so titles, file types and
  // filter types have to be set after it.
  m_typeList = static_cast<NavTypeList*>(LumMemAllocClear(sizeof(NavTypeList)));
  if (!m_typeList) {
    LumDebugPrintf("Out of memory for m_pMacTypeList.");
    return 0;
  }
  m_typeList->componentSignature = kNavGenericSignature;
  m_typeList->osTypeCount = 0;
  m_eventProc = NewNavEventUPP(&CLumFileDialog::MacNavEventProc);
  m_filterProc = NewNavObjectFilterUPP(&CLumFileDialog::MacNavObjectFilterProc);
  if (NavGetDefaultDialogCreationOptions(&m_options) != noErr) {
    LumDebugPrintf("Failed to call NavGetDefaultDialogCreationOptions().");
    return 0;
  }
  m_options.optionFlags |= kNavSelectDefaultLocation;
  // The exclusive-or flips the preview bit rather than clearing it: previews end up off because
  // the defaults have them on.
  m_options.optionFlags ^= kNavAllowPreviews;
  WindowRef parent = window && g_windowLookup ? g_windowLookup(window) : nullptr;
  m_options.modality = kWindowModalityAppModal;
  if (parent) {
    m_options.parentWindow = parent;
    SInt32 version = 0;
    // A sheet needs a parent window, m_sheetAllowed and system 10.3 or later. The version is
    // binary-coded decimal: 10.2.8 reads as 0x1028 and stays app-modal, 10.3.0 reads as 0x1030 and
    // passes.
    if (m_sheetAllowed && Gestalt(gestaltSystemVersion, &version) == noErr && version >= 0x1030)
      m_options.modality = kWindowModalityWindowModal;
  }
  return 1;
}

void CLumFileDialog::ReleaseReply() {
  if (m_reply.validRecord || m_reply.selection.dataHandle || m_reply.saveFileName) NavDisposeReply(&m_reply);
}

int CLumFileDialog::Destroy() {
  ReleaseReply();
  // The four owned strings are reached through member pointers; clearing each one leaves nothing
  // for a second Destroy to release.
  for (CFStringRef NavDialogCreationOptions::*field :
       {&NavDialogCreationOptions::clientName, &NavDialogCreationOptions::windowTitle,
        &NavDialogCreationOptions::saveFileName, &NavDialogCreationOptions::message}) {
    if (m_options.*field) CFRelease(m_options.*field);
    m_options.*field = nullptr;
  }
  if (m_options.popupExtension) CFRelease(m_options.popupExtension);
  m_options.popupExtension = nullptr;
  LumMemFree(m_typeList);
  m_typeList = nullptr;
  DisposeNavEventUPP(m_eventProc);
  DisposeNavObjectFilterUPP(m_filterProc);
  m_eventProc = nullptr;
  m_filterProc = nullptr;
  // The handlers test the listener before calling it, so a callback that arrives after this
  // reports to nobody.
  m_listener = nullptr;
  return 0;
}

int CLumFileDialog::SetOptionString(CFStringRef NavDialogCreationOptions::*field, const char* text) {
  // The new string is made before the old one is released, so null or invalid text returns 0 and
  // keeps the old value.
  CFStringRef s = text ? CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8) : nullptr;
  if (!s) return 0;
  if (m_options.*field) CFRelease(m_options.*field);
  m_options.*field = s;
  return 1;
}

int CLumFileDialog::GetOptionString(CFStringRef text, char* buffer, int size) {
  if (!text || !buffer || size < 1) return 0;
  // Nothing is shortened to fit: "Open" needs a size of 5 with its terminator, and 4 gives 0.
  return CFStringGetCString(text, buffer, size, kCFStringEncodingUTF8) ? 1 : 0;
}

int CLumFileDialog::SetTitle(const char* text) { return SetOptionString(&NavDialogCreationOptions::windowTitle, text); }
int CLumFileDialog::SetClientName(const char* text) { return SetOptionString(&NavDialogCreationOptions::clientName, text); }
int CLumFileDialog::SetMessage(const char* text) { return SetOptionString(&NavDialogCreationOptions::message, text); }
int CLumFileDialog::GetTitle(char* buffer, int size) { return GetOptionString(m_options.windowTitle, buffer, size); }
int CLumFileDialog::GetClientName(char* buffer, int size) { return GetOptionString(m_options.clientName, buffer, size); }
int CLumFileDialog::GetMessage(char* buffer, int size) { return GetOptionString(m_options.message, buffer, size); }

int CLumFileDialog::AddFileType(const char* name, const char*) {
  if (!m_options.popupExtension)
    m_options.popupExtension = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (CFStringRef s = name ? CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8) : nullptr) {
    // The array retains the string, so the release below leaves the array as its owner. The
    // const_cast holds because the array was created mutable above.
    CFArrayAppendValue(const_cast<CFMutableArrayRef>(m_options.popupExtension), s);
    CFRelease(s);
  }
  return 1;
}

int CLumFileDialog::AddFilterType(OSType type, const char*) {
  short count = m_typeList ? m_typeList->osTypeCount : 0;
  // NavTypeList itself has room for one type, so adding space for count more is enough: with two
  // types present the block is the struct plus 8 bytes, and the third type goes to osType[2].
  auto* grown = static_cast<NavTypeList*>(LumMemRealloc(m_typeList, sizeof(NavTypeList) + sizeof(OSType) * count));
  if (!grown) {
    LumDebugPrintf("Out of memory for m_pMacTypeList.");
    return 1;
  }
  if (!m_typeList) {
    grown->componentSignature = kNavGenericSignature;
    grown->reserved = 0;
  }
  m_typeList = grown;
  m_typeList->osType[count] = type;
  m_typeList->osTypeCount = short(count + 1);
  return 1;
}

int CLumFileDialog::SetFilePath(const char* name) {
  // Takes effect for a dialog created afterwards; SetSaveFileNameToDialog changes the name in one
  // that already exists. The result is 0 even when the name was stored.
  SetOptionString(&NavDialogCreationOptions::saveFileName, name);
  return 0;
}

int CLumFileDialog::SetSaveFileNameToDialog(const char* name) {
  CFStringRef s = name ? CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8) : nullptr;
  if (!s) return 0;
  OSStatus status = m_dialog ? NavCustomControl(m_dialog, kNavCtlSetEditFileName, &s) : paramErr;
  CFRelease(s);
  return status == noErr ? 1 : 0;
}

// ---- results

OSStatus CLumFileDialog::MacGetItemFSRef(int item, FSRef* ref) {
  if (m_selectedCount < 1) return paramErr;
  // Callers count items from 0 and descriptor lists count from 1, so item 0 asks for entry 1.
  return AEGetNthPtr(&m_reply.selection, item + 1, typeFSRef, nullptr, nullptr, ref, sizeof *ref, nullptr);
}

OSStatus CLumFileDialog::MacGetItemFSSpec(int item, FSSpec* spec) {
  if (m_selectedCount < 1) return paramErr;
  return AEGetNthPtr(&m_reply.selection, item + 1, typeFSS, nullptr, nullptr, spec, sizeof *spec, nullptr);
}

int CLumFileDialog::GetItemPath(int item, char* buffer, int size) {
  FSSpec spec;
  if (!buffer || size < 1 || MacGetItemFSSpec(item, &spec) != noErr) return 0;
  size_t n = std::strlen(spec.path);
  // A path that does not fit leaves the buffer untouched: 20 bytes of path need a size of at least
  // 21.
  if (n + 1 > size_t(size)) return 0;
  std::memcpy(buffer, spec.path, n + 1);
  return 1;
}

// ---- callbacks

void CLumFileDialog::MacNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr params, void* user) {
  // user is the object pointer that the run methods passed at creation, so the object must live as
  // long as its platform dialog.
  auto* self = static_cast<CLumFileDialog*>(user);
  switch (selector) {
    case kNavCBEvent: self->OnMacNavCBEvent(params); break;
    case kNavCBCustomize: self->OnMacNavCBCustomize(params); break;
    case kNavCBStart: self->OnMacNavCBStart(params); break;
    case kNavCBTerminate: self->OnMacNavCBTerminate(params); break;
    case kNavCBAdjustRect: self->OnMacNavCBAdjustRect(params); break;
    case kNavCBNewLocation: self->OnMacNavCBNewLocation(params); break;
    case kNavCBShowDesktop: self->OnMacNavCBShowDesktop(params); break;
    case kNavCBSelectEntry: self->OnMacNavCBSelectEntry(params); break;
    case kNavCBPopupMenuSelect: self->OnMacNavCBPopupMenuSelect(params); break;
    case kNavCBAccept: self->OnMacNavCBAccept(params); break;
    case kNavCBCancel: self->OnMacNavCBCancel(params); break;
    case kNavCBAdjustPreview: self->OnMacNavCBAdjustPreview(params); break;
    case kNavCBUserAction: self->OnMacNavCBUserAction(params); break;
    case kNavCBOpenSelection: self->OnMacNavCBOpenSelection(params); break;
    default: break;
  }
}

Boolean CLumFileDialog::MacNavObjectFilterProc(AEDesc* item, void* info, void* user, NavFilterModes mode) {
  auto* self = static_cast<CLumFileDialog*>(user);
  // Only the browser's list is filtered; elsewhere, or without a listener or item details, the
  // item is shown.
  if (mode != kNavFilteringBrowserList || !self->m_listener || !item || !info) return true;
  bool isFolder = static_cast<NavFileOrFolderInfo*>(info)->isFolder;
  // dataHandle is read as a direct pointer to the record, here and for typeFSS. Items of other
  // types are shown without asking the listener.
  if (item->descriptorType == typeFSRef)
    return self->m_listener->OnLumFileDialogBrowseFilterFSRef(self, static_cast<const FSRef*>(item->dataHandle),
                                                              isFolder, self->m_user) != 0;
  if (item->descriptorType == typeFSS)
    return self->m_listener->OnLumFileDialogBrowseFilterFSSpec(self, static_cast<const FSSpec*>(item->dataHandle),
                                                               isFolder, self->m_user) != 0;
  return true;
}

void CLumFileDialog::OnMacNavCBStart(NavCBRecPtr params) {
  // An index set beforehand travels to the popup in menuType; a negative one leaves the popup as
  // it is.
  if (m_typeIndex < 0 || !params) return;
  NavMenuItemSpec spec{};
  spec.menuType = OSType(m_typeIndex);
  NavCustomControl(params->context, kNavCtlSelectCustomType, &spec);
}

void CLumFileDialog::OnMacNavCBPopupMenuSelect(NavCBRecPtr params) {
  if (!params || !params->eventData.param) return;
  // The index comes back in the same field that the start handler uses to send it: an item with
  // menuType 1 makes GetFileTypeIndex return 1.
  m_typeIndex = int(static_cast<NavMenuItemSpec*>(params->eventData.param)->menuType);
  if (m_listener) m_listener->OnLumFileDialogFileTypeChanged(this, m_typeIndex, m_user);
}

void CLumFileDialog::OnMacNavCBUserAction(NavCBRecPtr params) {
  int result = 0;
  NavUserAction action = params ? params->userAction : kNavUserActionNone;
  if (action == kNavUserActionOpen || action == kNavUserActionSaveAs || action == kNavUserActionChoose) {
    result = 1;
    // An earlier reply is released before m_reply is filled again, as overwriting it would lose
    // what it holds.
    ReleaseReply();
    if (NavDialogGetReply(params->context, &m_reply) == noErr && m_reply.validRecord) {
      long count = 0;
      if (AECountItems(&m_reply.selection, &count) == noErr) m_selectedCount = int(count);
    }
  }
  // Written before the listener runs. An accepting action with no items counted gives DoModal 2,
  // though the listener still hears 1.
  if (m_modalResult) *m_modalResult = result && m_selectedCount > 0 ? 1 : 2;
  if (m_listener) m_listener->OnLumFileDialogAction(this, result, m_user);
}

void CLumFileDialog::OnMacNavCBTerminate(NavCBRecPtr) {
  NavDialogDispose(m_dialog);
  m_dialog = nullptr;
  if (m_modalResult) {
    m_modalResult = nullptr;
    // Only a sheet has a separate loop to end; an app-modal dialog ends inside NavDialogRun. This
    // reads m_options, so it must come before the listener call.
    if (m_options.modality == kWindowModalityWindowModal) QuitAppModalLoopForWindow(m_options.parentWindow);
  }
  // Must stay last, because the listener may delete this object.
  if (m_listener) m_listener->OnLumFileDialogTerminate(this, m_user);
}

// ---- running

int CLumOpenFileDialog::GetOneFile() {
  m_options.optionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);
  // An empty list is passed as null, so that no type filter applies.
  NavTypeListHandle types = m_typeList && m_typeList->osTypeCount > 0 ? m_typeList : nullptr;
  if (NavCreateChooseFileDialog(&m_options, types, m_eventProc, nullptr, m_filterProc, this, &m_dialog) != noErr) {
    LumDebugPrintf("Failed to call NavCreateChooseFileDialog().");
    return 0;
  }
  NavMenuItemSpec spec{};
  spec.menuType = 2;
  NavCustomControl(m_dialog, kNavCtlSelectCustomType, &spec);
  // A sheet returns from here at once and reports later through the callbacks. An app-modal dialog
  // returns when it is over, perhaps already deleted by the listener, so no member is used after
  // this call.
  if (NavDialogRun(m_dialog) != noErr) {
    LumDebugPrintf("Failed to call NavDialogRun().");
    return 0;
  }
  return 1;
}

int CLumOpenFileDialog::DoModal() {
  // Stays 2 unless an accepting action overwrites it through m_modalResult.
  int result = 2;
  if (NavCreateChooseFileDialog(&m_options, m_typeList, m_eventProc, nullptr, m_filterProc, this, &m_dialog) != noErr) {
    LumDebugPrintf("Failed to call NavCreateChooseFileDialog().");
    return 2;
  }
  // Both values are copied to locals because the object may be gone once NavDialogRun returns.
  const bool sheet = m_options.modality == kWindowModalityWindowModal;
  WindowRef parent = m_options.parentWindow;
  m_modalResult = &result;
  if (NavDialogRun(m_dialog) != noErr) {
    // result is a local of this call, so the pointer to it must not outlast the return.
    m_modalResult = nullptr;
    LumDebugPrintf("Failed to call NavDialogRun().");
    return 2;
  }
  // The terminate call ends this loop; the listener may have deleted the dialog by then.
  if (sheet) RunAppModalLoopForWindow(parent);
  return result;
}

int CLumSaveFileDialog::GetOneFile() {
  m_options.optionFlags |= kNavPreserveSaveFileExtension;
  // The suggested name comes from saveFileName in m_options. No filter procedure is passed, so the
  // listener's browse filters take no part in a save dialog.
  if (NavCreatePutFileDialog(&m_options, m_fileType, kNavGenericSignature, m_eventProc, this, &m_dialog) != noErr) {
    LumDebugPrintf("Failed to call NavCreatePutFileDialog().");
    return 0;
  }
  if (NavDialogRun(m_dialog) != noErr) {
    LumDebugPrintf("Failed to call NavDialogRun().");
    return 0;
  }
  // 1 means that the dialog ran, not that the user accepted a name; that is known only through
  // OnLumFileDialogAction.
  return 1;
}

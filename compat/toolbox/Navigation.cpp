/*
 * Runs the open and save dialogs and hands out the chosen files. A dialog record collects options,
 * filters and callbacks when it is created; NavDialogRun turns them into a request for
 * compat::AskFileDialog and tells the client about each stage through its event callback. Once the
 * user has accepted, NavDialogGetReply copies the paths into a list that the AE calls count, read
 * and free. The usual order is create, run, get the reply, dispose of the reply, dispose of the
 * dialog; the reply holds its own copies and does not depend on the dialog.
 */
#include "compat/toolbox/Navigation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compat/toolbox/CFUtil.h"
#include "compat/toolbox/ToolboxBackend.h"

// State of one dialog from creation to NavDialogDispose. popupSelected is -1 until a popup entry
// is chosen, action stays kNavUserActionNone until the user has answered, and sheetTimer is set
// while a sheet waits to be run.
struct __NavDialog {
  bool save = false;
  NavDialogCreationOptions options{};
  std::vector<OSType> types;
  OSType fileType = 0;
  OSType fileCreator = 0;
  NavEventUPP eventProc = nullptr;
  NavObjectFilterUPP filterProc = nullptr;
  void* clientData = nullptr;
  int popupSelected = -1;
  std::string editName;
  NavUserAction action = kNavUserActionNone;
  compat::FileDialogResult result;
  EventLoopTimerRef sheetTimer = nullptr;
};

namespace {

using FSRefList = std::vector<FSRef>;

// The options are copied as a plain struct, which copies references without owning them. This list
// of fields must match the one in ReleaseOptions, or a string leaks or is released once too often.
void RetainOptions(NavDialogCreationOptions& o) {
  for (CFTypeRef s : {CFTypeRef(o.clientName), CFTypeRef(o.windowTitle), CFTypeRef(o.actionButtonLabel),
                      CFTypeRef(o.cancelButtonLabel), CFTypeRef(o.saveFileName), CFTypeRef(o.message),
                      CFTypeRef(o.popupExtension)})
    if (s) CFRetain(s);
}

void ReleaseOptions(NavDialogCreationOptions& o) {
  for (CFTypeRef s : {CFTypeRef(o.clientName), CFTypeRef(o.windowTitle), CFTypeRef(o.actionButtonLabel),
                      CFTypeRef(o.cancelButtonLabel), CFTypeRef(o.saveFileName), CFTypeRef(o.message),
                      CFTypeRef(o.popupExtension)})
    if (s) CFRelease(s);
}

std::string Text(CFStringRef s) {
  std::string out;
  compat::CFStringToUtf8(s, out);
  return out;
}

NavDialogRef NewDialog(const NavDialogCreationOptions* options, NavEventUPP eventProc, void* clientData) {
  auto* d = new __NavDialog;
  if (options) d->options = *options;
  RetainOptions(d->options);
  d->eventProc = eventProc;
  d->clientData = clientData;
  d->editName = Text(d->options.saveFileName);
  return d;
}

// The meaning of param depends on the selector: a NavMenuItemSpec for a popup choice, null for the
// other selectors sent here. The record lives on the stack, so the client may use it during the
// callback but not keep its address.
void Call(NavDialogRef d, NavEventCallbackMessage selector, void* param) {
  if (!d->eventProc) return;
  NavCBRec rec{};
  rec.context = d;
  rec.window = d->options.parentWindow;
  rec.eventData.param = param;
  rec.userAction = d->action;
  d->eventProc(selector, &rec, d->clientData);
}

bool Accepts(void* context, const std::string& path, bool isFolder) {
  auto* d = static_cast<NavDialogRef>(context);
  FSRef ref;
  // The path is copied with its terminating null, so a buffer of N bytes takes a path of at most N
  // - 1.
  if (path.size() + 1 > sizeof ref.path) return false;
  std::memcpy(ref.path, path.c_str(), path.size() + 1);
  // The type list applies to files alone; folders go straight on to the client's filter. An empty
  // list lets every type through, and so does a file whose type is 0.
  if (!isFolder && !d->types.empty()) {
    FSSpec spec;
    std::memcpy(spec.path, ref.path, sizeof ref.path);
    FInfo info{};
    FSpGetFInfo(&spec, &info);
    if (info.fdType != 0 && std::find(d->types.begin(), d->types.end(), info.fdType) == d->types.end()) return false;
  }
  if (!d->filterProc) return true;
  AEDesc item{typeFSRef, &ref};
  NavFileOrFolderInfo info{0, isFolder};
  return d->filterProc(&item, &info, d->clientData, kNavFilteringBrowserList);
}

void SelectType(void* context, int index) {
  auto* d = static_cast<NavDialogRef>(context);
  // Stored before the callback, which may answer with NavCustomControl to set a new file name;
  // saveNameNow then reads that name from editName.
  d->popupSelected = index;
  NavMenuItemSpec spec{};
  spec.menuType = OSType(index);
  Call(d, kNavCBPopupMenuSelect, &spec);
}

// The whole life of a shown dialog, callbacks in the order the platform gives them. The terminate
// callback may dispose of the dialog, so nothing touches it afterwards.
void RunFlow(NavDialogRef d) {
  // Comes before the request is filled in, so a popup entry or file name that the client sets in
  // this callback still reaches the dialog.
  Call(d, kNavCBStart, nullptr);
  compat::FileDialogRequest request;
  request.save = d->save;
  request.title = Text(d->options.windowTitle);
  request.message = Text(d->options.message);
  request.saveName = d->editName;
  // The titles keep the order of the array, so the same zero-based index serves the request, the
  // callbacks and NavCustomControl.
  for (CFIndex i = 0; i < CFArrayGetCount(d->options.popupExtension); ++i)
    request.popupTypes.push_back(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(d->options.popupExtension, i))));
  request.popupIndex = d->popupSelected;
  request.accepts = &Accepts;
  request.acceptsContext = d;
  request.selectType = &SelectType;
  request.saveNameNow = [](void* context) { return static_cast<NavDialogRef>(context)->editName; };
  compat::FileDialogResult result = compat::AskFileDialog(request);
  // A negative index means that no popup choice came back. Otherwise the client hears of the final
  // choice before the accept or cancel callback.
  if (result.popupIndex >= 0) {
    d->popupSelected = result.popupIndex;
    NavMenuItemSpec spec{};
    spec.menuType = OSType(result.popupIndex);
    Call(d, kNavCBPopupMenuSelect, &spec);
  }
  // Result and action are stored before the next callbacks, so the client can already call
  // NavDialogGetReply and NavDialogGetUserAction from within them.
  d->result = result;
  d->action = result.accepted ? (d->save ? kNavUserActionSaveAs : kNavUserActionOpen) : kNavUserActionCancel;
  Call(d, result.accepted ? kNavCBAccept : kNavCBCancel, nullptr);
  Call(d, kNavCBUserAction, nullptr);
  Call(d, kNavCBTerminate, nullptr);
}

void RunSheet(EventLoopTimerRef timer, void* userData) {
  auto* d = static_cast<NavDialogRef>(userData);
  // The timer is removed and forgotten before the flow starts. The terminate callback may dispose
  // of the dialog, and NavDialogDispose would otherwise remove the same timer a second time.
  RemoveEventLoopTimer(timer);
  d->sheetTimer = nullptr;
  RunFlow(d);
}

}  // namespace

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* options) {
  if (!options) return paramErr;
  std::memset(options, 0, sizeof *options);
  options->optionFlags = kNavDefaultNavDlogOptions;
  options->location = Point{-1, -1};
  options->modality = kWindowModalityAppModal;
  return noErr;
}

OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                   NavEventUPP eventProc, NavPreviewUPP, NavObjectFilterUPP filterProc,
                                   void* clientData, NavDialogRef* outDialog) {
  if (!outDialog) return paramErr;
  NavDialogRef d = NewDialog(options, eventProc, clientData);
  // Copied, so the caller's list need not outlive this call. A negative count is taken as 0, which
  // gives an empty list and thus no filtering by type.
  if (typeList) d->types.assign(typeList->osType, typeList->osType + std::max<short>(typeList->osTypeCount, 0));
  d->filterProc = filterProc;
  *outDialog = d;
  return noErr;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* clientData, NavDialogRef* outDialog) {
  if (!outDialog) return paramErr;
  NavDialogRef d = NewDialog(options, eventProc, clientData);
  d->save = true;
  d->fileType = fileType;
  d->fileCreator = fileCreator;
  *outDialog = d;
  return noErr;
}

OSStatus NavDialogRun(NavDialogRef dialog) {
  if (!dialog) return paramErr;
  // A sheet returns to the caller at once and runs from the main event loop through a timer
  // without delay; its outcome arrives in the callbacks. In the other case the whole flow is over
  // when this function returns, and the dialog may already be gone.
  if (dialog->options.modality == kWindowModalityWindowModal && dialog->options.parentWindow) {
    return InstallEventLoopTimer(GetMainEventLoop(), 0, 0, &RunSheet, dialog, &dialog->sheetTimer);
  }
  RunFlow(dialog);
  return noErr;
}

OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* params) {
  if (!dialog || !params) return paramErr;
  if (selector == kNavCtlSelectCustomType) {
    OSType index = static_cast<NavMenuItemSpec*>(params)->menuType;
    // The index is unsigned, so one test covers both ends: with three entries 0 to 2 pass, and a
    // -1 stored in menuType becomes 4294967295 and is refused. Unlike SelectType, this does not
    // call the client back.
    if (index >= OSType(CFArrayGetCount(dialog->options.popupExtension))) return paramErr;
    dialog->popupSelected = int(index);
    return noErr;
  }
  if (selector == kNavCtlSetEditFileName) {
    std::string name;
    if (!compat::CFStringToUtf8(*static_cast<CFStringRef*>(params), name)) return paramErr;
    dialog->editName = name;
    return noErr;
  }
  return paramErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef dialog) { return dialog ? dialog->action : kNavUserActionNone; }

OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* reply) {
  if (!dialog || !reply) return paramErr;
  // Cleared before the check for an accepted result, so a refused call leaves an empty reply
  // instead of old pointers.
  std::memset(reply, 0, sizeof *reply);
  if (!dialog->result.accepted) return paramErr;
  auto* list = new FSRefList;
  for (const std::string& path : dialog->result.paths) {
    FSRef ref;
    // A path that does not fit is left out rather than cut short, so the list can hold fewer
    // entries than the result.
    if (path.size() + 1 > sizeof ref.path) continue;
    std::memcpy(ref.path, path.c_str(), path.size() + 1);
    list->push_back(ref);
  }
  reply->validRecord = true;
  // The reply now owns the list; AEDisposeDesc, reached through NavDisposeReply, deletes it.
  reply->selection = AEDesc{typeAEList, list};
  if (dialog->save) reply->saveFileName = compat::Utf8ToCFString(dialog->result.saveName);
  return noErr;
}

OSStatus NavDisposeReply(NavReplyRecord* reply) {
  if (!reply) return paramErr;
  AEDisposeDesc(&reply->selection);
  if (reply->saveFileName) CFRelease(reply->saveFileName);
  reply->saveFileName = nullptr;
  reply->validRecord = false;
  return noErr;
}

void NavDialogDispose(NavDialogRef dialog) {
  if (!dialog) return;
  // A sheet that has not started yet must not fire later with a pointer to the deleted dialog.
  if (dialog->sheetTimer) RemoveEventLoopTimer(dialog->sheetTimer);
  ReleaseOptions(dialog->options);
  delete dialog;
}

OSErr AECountItems(const AEDescList* list, long* count) {
  if (!list || !count || list->descriptorType != typeAEList || !list->dataHandle) return errAEDescNotFound;
  *count = long(static_cast<FSRefList*>(list->dataHandle)->size());
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
  long count = 0;
  // AECountItems also checks the descriptor, so the list can be read below. The index counts from
  // 1: index 1 reads element 0, and 0 is refused.
  if (AECountItems(list, &count) != noErr || index < 1 || index > count) return errAEDescNotFound;
  const FSRef& ref = (*static_cast<FSRefList*>(list->dataHandle))[size_t(index - 1)];
  if (desiredType != typeFSRef && desiredType != typeFSS) return errAECoercionFail;
  if (maximumSize < Size(sizeof ref.path) || !dataPtr) return paramErr;
  std::memcpy(dataPtr, ref.path, sizeof ref.path);  // FSRef and FSSpec share their layout
  if (keyword) *keyword = 0;
  if (typeCode) *typeCode = desiredType;
  // The whole path buffer is copied, so the size is the same however short the path is.
  if (actualSize) *actualSize = Size(sizeof ref.path);
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
  if (!desc) return paramErr;
  // Lists alone own heap data here. Other descriptors, such as the typeFSRef one in Accepts, point
  // at memory that belongs to someone else, so they are just cleared.
  if (desc->descriptorType == typeAEList) delete static_cast<FSRefList*>(desc->dataHandle);
  desc->dataHandle = nullptr;
  desc->descriptorType = 0;
  return noErr;
}

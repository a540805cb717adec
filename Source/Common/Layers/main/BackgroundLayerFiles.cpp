// The main window's file dialogs: the type list of each, which files an open dialog lists, and what a
// confirmed file does (load, save, import, export, or choose the file loaded at start-up).
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "Source/Common/Layers/main/BackgroundLayerMenu.h"
#include "Source/Common/Controls/CTabControl.h"
#include "compat/toolbox/CFUtil.h"
#include "framework/LumMessageBox.h"
#include "model/Section.h"
#include "model/XEUtils.h"
#include "persist/LoadErrors.h"
#include "persist/Persist.h"

namespace {

// These values are cast to Q52230::FTYPE on save and compared with the type read from a file's
// content, so each must equal its FTYPE counterpart. 0 stays free, as kAnyFile uses it to mean
// that no type has been chosen.
enum : int { kPCG = 20, kAll = 1, kImportPCG = 19, kSeq = 10, kAllSeq = 5, kCombi = 9, kBankCombi = 7, kAllCombi = 4,
             kProg = 8, kBankProg = 6, kAllProg = 3, kArp = 14, kAllArp = 12, kKit = 13, kAllKit = 11 };

// A lookup table for Add, so its order does not set the order in a dialog. kPCG and kImportPCG
// share the pattern *.PCG and differ in id and description.
constexpr FiletypeInfo kTypes[] = {
    {kPCG, "Zemra PCG (*.PCG)", "*.PCG"},
    {kAll, "All Data (*.ZMRall)", "*.ZMRall"},
    {kImportPCG, "All Files (*.PCG)", "*.PCG"},
    {kSeq, "SEQ (*.ZMRsq)", "*.ZMRsq"},
    {kAllSeq, "All SEQ (*.ZMRasq)", "*.ZMRasq"},
    {kCombi, "Combi (*.ZMRcm)", "*.ZMRcm"},
    {kBankCombi, "Bank Combi (*.ZMRbcm)", "*.ZMRbcm"},
    {kAllCombi, "All Combi (*.ZMRacm)", "*.ZMRacm"},
    {kProg, "Program (*.ZMRpr)", "*.ZMRpr"},
    {kBankProg, "Bank Program (*.ZMRbpr)", "*.ZMRbpr"},
    {kAllProg, "All Prog (*.ZMRapr)", "*.ZMRapr"},
    {kArp, "Arpeggio Pattern (*.ZMRap)", "*.ZMRap"},
    {kAllArp, "All Arpeggio Pattern (*.ZMRaap)", "*.ZMRaap"},
    {kKit, "DrumKit (*.ZMRdk)", "*.ZMRdk"},
    {kAllKit, "All DrumKit (*.ZMRadk)", "*.ZMRadk"},
};

// Appends the row with this id; an id missing from the table adds nothing. The order of the calls
// is the order in the dialog, and a row's position there is later used as its index.
void Add(std::vector<FiletypeInfo>& out, int ftype) {
  for (const FiletypeInfo& t : kTypes)
    if (t.ftype == ftype) out.push_back(t);
}

// Last in the open dialogs: every file, whatever its name; the file's content then decides its type.
constexpr FiletypeInfo kAnyFile = {0, "All files", "*"};

// Product bytes as PersistFindStreamType reports them. A load takes kThisProduct without a
// question and asks before any other, with its own wording for kR17Product; the auto-load choice
// accepts kThisProduct alone.
constexpr unsigned char kThisProduct = 0x95, kR17Product = 0x85;

}  // namespace

std::span<const FiletypeInfo> FileTypeTable() { return kTypes; }

// Drops the star and keeps the dot: "*.PCG" gives ".PCG". The bare "*" of kAnyFile gives an empty
// string.
std::string FileTypeExtension(const FiletypeInfo& type) { return type.pattern[0] == '*' ? type.pattern + 1 : type.pattern; }

// All Data comes first even without a synth, so the list is never empty. In global mode the types
// of the current sound mode follow those of the selected page: with globalSelection 1, pattern 7
// and a multi sound mode the list is All Data, All Arpeggio Pattern, Arpeggio Pattern, All SEQ,
// SEQ.
void MakeFileTypeInfoArray(std::vector<FiletypeInfo>& out, Q52230::IRemoteSynth* synth, int globalSelection) {
  out.clear();
  Add(out, kAll);
  if (!synth) return;
  if (synth->GetMode() == Q52230::eModeGlobal) {
    if (globalSelection == 0) Add(out, kAllKit), Add(out, kKit);
    if (globalSelection == 1) {
      Add(out, kAllArp);
      Q52230::IGlobalArraySection* patterns = synth->GetArpPatterns();
      // With patterns 0 to 4 selected only the whole set is offered, not the single pattern.
      if (patterns && patterns->GetSelection().first > 4) Add(out, kArp);
    }
  }
  const Q52230::SSoundIndex sound = synth->GetCurSound(true);
  switch (synth->GetSoundMode()) {
    case Q52230::eModeProgPlay:
      Add(out, kAllProg);
      // In a GM bank the list stops at All Prog: neither the bank nor the single program can be
      // picked.
      if (!XEUtils::IsGMBank(synth, Q52230::eModeProgPlay, Q52230::eBankID(sound.bank))) Add(out, kBankProg), Add(out, kProg);
      break;
    case Q52230::eModeMulti: Add(out, kAllSeq), Add(out, kSeq); break;
    case Q52230::eModeCombiPlay: Add(out, kAllCombi), Add(out, kBankCombi), Add(out, kCombi); break;
    default: break;
  }
}

void MakePCGFileTypeInfoArray(std::vector<FiletypeInfo>& out, bool import) {
  out.clear();
  Add(out, import ? kImportPCG : kPCG);
}

void MakeAutoLoadFileTypeInfoArray(std::vector<FiletypeInfo>& out) {
  out.clear();
  Add(out, kAll);
  Add(out, kPCG);
}

// Rows go in by array order, so the dialog's type index is also the index into the array. A null
// dialog is left alone.
void AddFileTypesToDialog(CLumFileDialog* dialog, const FiletypeInfo* types, int count) {
  for (int i = 0; dialog && i < count; ++i) dialog->AddFileType(types[i].description, types[i].pattern);
}

void AddFileTypesToDialog(CLumFileDialog* dialog, const std::vector<FiletypeInfo>& types) {
  AddFileTypesToDialog(dialog, types.data(), int(types.size()));
}

// Tab page 4 gives 0 (drum kits) and page 5 gives 1 (arpeggio patterns). Other pages, or no global
// tab control, give -1, which adds neither group to the list.
int BackgroundLayerMenu::CurrentGlobalSelection() {
  CTabControl* global = Self().GetMainTab(3);
  const int page = global ? global->GetActiveIndex() : -1;
  return page == 4 ? 0 : page == 5 ? 1 : -1;
}

// Builds the type list and the dialog for one menu command. The list stays in mFileTypes because
// the callbacks below look up the dialog's type index in it. The dialog's class carries the
// command onwards: XESaveFileDialog means save or export, XEFileSelectDialog the start-up file,
// and a plain open dialog load or import.
void BackgroundLayerMenu::OpenFileDialog(int menuId, bool oneSound) {
  Q52230::IRemoteSynth* synth = Self().GetRemoteSynth();
  std::unique_ptr<CLumFileDialog> dialog;
  const char* title = nullptr;
  switch (menuId) {
    case 1007: MakeFileTypeInfoArray(mFileTypes, synth, CurrentGlobalSelection()); dialog.reset(new CLumOpenFileDialog); break;
    case 1008: MakeFileTypeInfoArray(mFileTypes, synth, CurrentGlobalSelection()); dialog.reset(new XESaveFileDialog); break;
    case 1009: MakePCGFileTypeInfoArray(mFileTypes, true), title = "Import", dialog.reset(new CLumOpenFileDialog); break;
    case 1010: MakePCGFileTypeInfoArray(mFileTypes, false), title = "Export", dialog.reset(new XESaveFileDialog); break;
    case 1075:
      MakeAutoLoadFileTypeInfoArray(mFileTypes), title = "Select Auto Load File", dialog.reset(new XEFileSelectDialog);
      break;
    default: return;
  }
  // Appended last, so the indexes of the real types stay as they were. The save and auto-load
  // lists do without it.
  if (menuId == 1007 || menuId == 1009) mFileTypes.push_back(kAnyFile);
  if (!dialog->Create(Self().GetParentWindow(), this, nullptr)) {
    dialog->Destroy();
    return;
  }
  if (title) dialog->SetTitle(title);
  AddFileTypesToDialog(dialog.get(), mFileTypes);
  size_t first = 0;
  // Preselects the single-sound type. For a program outside the GM banks the list is All Data, All
  // Prog, Bank Program, Program, so first becomes 3; in a GM bank Program is not listed and first
  // stays 0.
  if (oneSound && synth) {
    const int mode = synth->GetSoundMode();
    const int single = mode == Q52230::eModeCombiPlay ? kCombi : mode == Q52230::eModeMulti ? kSeq : kProg;
    for (size_t i = 0; i < mFileTypes.size(); ++i)
      if (mFileTypes[i].ftype == single) first = i;
  }
  dialog->SetFileTypeIndex(int(first));
  if (menuId == 1008 && !mFileTypes.empty())
    dialog->SetFilePath(("Untitled" + FileTypeExtension(mFileTypes[first])).c_str());
  // The save cast is tried first, and the open pointer is used only when it fails.
  auto* save = dynamic_cast<CLumSaveFileDialog*>(dialog.get());
  auto* open = dynamic_cast<CLumOpenFileDialog*>(dialog.get());
  // The terminate notification deletes the dialog once it ran.
  CLumFileDialog* running = dialog.release();
  // A false result means the dialog did not run, so it is destroyed and deleted here. After a true
  // one it must not be touched again, as it may already be gone.
  if (!(save ? save->GetOneFile() : open->GetOneFile())) {
    running->Destroy();
    delete running;
  }
}

// Keeps the suggested name in step with the chosen type: picking Combi gives "Untitled.ZMRcm".
// Both the name shown and the stored path are set, so that they agree. Dialogs other than
// XESaveFileDialog are ignored.
void BackgroundLayerMenu::OnLumFileDialogFileTypeChanged(CLumFileDialog* dialog, int index, void*) {
  if (!dynamic_cast<XESaveFileDialog*>(dialog) || index < 0 || index >= int(mFileTypes.size())) return;
  const std::string name = "Untitled" + FileTypeExtension(mFileTypes[size_t(index)]);
  dialog->SetSaveFileNameToDialog(name.c_str());
  dialog->SetFilePath(name.c_str());
}

// Turns the reference into a path for the common filter. A reference without a path, or with one
// too long for the buffer, is not listed.
int BackgroundLayerMenu::OnLumFileDialogBrowseFilterFSRef(CLumFileDialog* dialog, const FSRef* ref, bool isFolder,
                                                          void*) {
  char path[4096];
  if (!ref || FSRefMakePath(ref, reinterpret_cast<UInt8*>(path), sizeof path) != noErr) return 0;
  return OnLumFileDialogBrowseFilter_Common(dialog, path, isFolder);
}

// Returns 1 to list an entry and 0 to hide it. Folders are always listed, so the user can still
// move through them.
int BackgroundLayerMenu::OnLumFileDialogBrowseFilter_Common(CLumFileDialog* dialog, const char* path, bool isFolder) {
  if (isFolder) return 1;
  const int typeIndex = dialog->GetFileTypeIndex();
  if (typeIndex >= 0 && typeIndex < int(mFileTypes.size()) && mFileTypes[size_t(typeIndex)].ftype == kAnyFile.ftype) return 1;
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  // A dot before the last slash belongs to a folder: "/a.b/song" has no extension and is hidden.
  if (!dot || (slash && dot < slash)) return 0;
  const int index = dialog->GetFileTypeIndex();
  if (index < 0 || index >= int(mFileTypes.size())) return 0;
  // Every file of the type's extension is listed: one the loader refuses says why when it is chosen.
  return strcasecmp(dot, FileTypeExtension(mFileTypes[size_t(index)]).c_str()) == 0 ? 1 : 0;
}

// Acts on action 1 alone. A save path is put together from the folder and the typed name and
// checked before use; the open and auto-load dialogs hand over the path of the chosen item. Each
// early return leaves the disk as it was.
void BackgroundLayerMenu::OnLumFileDialogAction(CLumFileDialog* dialog, int action, void*) {
  if (action != 1 || !dialog) return;
  char path[4096] = {};
  if (dynamic_cast<XESaveFileDialog*>(dialog)) {
    char folder[4096] = {};
    std::string name;
    if (!dialog->GetItemPath(0, folder, sizeof folder) || !dialog->m_reply.saveFileName ||
        !compat::CFStringToUtf8(dialog->m_reply.saveFileName, name) || name.empty())
      return;
    // A name typed without an extension gets the type's, so that the open dialog lists the file.
    const int type = dialog->GetFileTypeIndex();
    const char* dot = std::strrchr(name.c_str(), '.');
    // A leading dot does not count as an extension. "Lead" under Program becomes "Lead.ZMRpr",
    // while "Lead.bak" is kept as typed.
    if ((!dot || dot == name.c_str()) && type >= 0 && type < int(mFileTypes.size()))
      name += FileTypeExtension(mFileTypes[size_t(type)]);
    dialog->SetSaveFileNameToDialog(name.c_str());
    // The file is not made here: the save writes it unseen and puts it in place whole.
    // A path cut to fit would save under another name (or another file's): a name too long is refused.
    const int length = std::snprintf(path, sizeof path, "%s/%s", folder, name.c_str());
    // snprintf returns the length the full path needs, without its terminator, so 4095 bytes still
    // fit and 4096 are refused.
    if (length < 0 || size_t(length) >= sizeof path) {
      AlertStop("The name \u201C" + name + "\u201D is too long: nothing was saved.");
      return;
    }
    // A name typed with a folder in it ("banks/one") names a folder that may not be there.
    const std::string in = std::string(path).substr(0, std::string(path).rfind('/'));
    struct stat st{};
    if (::stat(in.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      AlertStop("The folder \u201C" + in + "\u201D does not exist: nothing was saved.");
      return;
    }
    // The question comes up only when something exists at the path; any answer but 1 leaves it
    // untouched.
    if (::stat(path, &st) == 0 &&
        AskOk("\u201C" + name + "\u201D already exists. Do you want to replace it?") != 1)
      return;
  } else if (!dialog->GetItemPath(0, path, sizeof path)) {
    return;
  }
  if (!*path || dialog->GetFileTypeIndex() == -1) return;
  RunConfirmedFile(dialog, path);
}

// Saves, selects or loads, in that order of testing, and each branch returns. The stream type is
// looked up before the branches, but a save ignores the result, as its file may not exist yet.
void BackgroundLayerMenu::RunConfirmedFile(CLumFileDialog* dialog, const std::string& path) {
  Q52230::IRemoteSynth* synth = Self().GetRemoteSynth();
  const int index = dialog->GetFileTypeIndex();
  if (!synth || index < 0 || index >= int(mFileTypes.size())) return;
  int type = mFileTypes[size_t(index)].ftype;
  Q52230::FTYPE found{};
  unsigned char product = 0;
  const bool recognised = Q52230::PersistFindStreamType(path.c_str(), &found, &product);
  // Under "All files" the content supplies the type, so a bank file picked there still gets its
  // bank as option below.
  if (type == kAnyFile.ftype) type = found;
  // The target slot passed on with the path: the current bank for bank files, the selected kit or
  // pattern for single ones, and 0 for the other types.
  unsigned option = 0;
  if (type == kBankProg || type == kBankCombi) option = synth->GetCurSound(true).bank;
  if (type == kKit && synth->GetDrumKits()) option = synth->GetDrumKits()->GetSelection().first;
  if (type == kArp && synth->GetArpPatterns()) option = synth->GetArpPatterns()->GetSelection().first;

  if (dynamic_cast<XESaveFileDialog*>(dialog)) {
    // Has to run before SaveFile, so that what it copies is in place when the sequence is written.
    if (type == kSeq) synth->CopySeqCurTrack2CURRENTSTAT();
    if (!synth->SaveFile(path.c_str(), Q52230::FTYPE(type), option)) {
      const std::string why = synth->GetStatusText();
      AlertStop(why.empty() ? "Save Error" : "Save Error\n" + why);
    }
    return;
  }
  // The auto-load choice asks no questions: a file of another product is refused outright, and
  // nothing is loaded now.
  if (dynamic_cast<XEFileSelectDialog*>(dialog)) {
    if (!recognised) AlertStop("Error: Invalid data file");
    else if (product != kThisProduct || !synth->SelectFileName(path.c_str(), option)) AlertStop("Select file Error");
    return;
  }
  // Tested before the product questions, since product means nothing for a file that was not
  // recognised.
  if (!recognised) {
    AlertStop("Error: Invalid data file\n" + Q52230::UnrecognisedFileText(path.c_str()));
    return;
  }
  if (product == kR17Product && AskOk("File is R17 data. Are your sure?") != 1) return;
  if (product != kThisProduct && product != kR17Product) {
    char question[256];
    std::snprintf(question, sizeof question, "File is not Contain %s data. Are your sure?", "Zemra");
    if (AskOk(question) != 1) return;
  }
  // A load that fails changes nothing; the loader says why in one sentence.
  try {
    // A failure arrives in one of two ways, false with a status text or an exception, and both end
    // in an alert.
    if (synth->LoadFile(path.c_str(), option)) return;
    const std::string why = synth->GetStatusText();
    AlertStop(why.empty() ? "Load Error" : "Load Error\n" + why);
  } catch (const std::exception& e) {
    AlertStop(std::string("Load Error\n") + e.what());
  }
}

// The main window's file dialogs against the simulated instrument, answered by the headless dialog's
// script: the type list of each mode, save then load of every file type (the image and the instrument
// equal where the file reaches), .PCG export and import, a failed save that keeps the old file, a name too
// long refused whole, and a failed load that says why and changes nothing.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "Source/Common/Layers/main/BackgroundLayerMenu.h"
#include "framework/VstInterface.h"
#include "model/Section.h"
#include "plugin/PluginComponent.h"
#include "tests/plugin/EditorWindowFixture.h"

using namespace Q52230;
using compat::headless::ExpectAlert;

namespace {

using FileDialogs = plugintest::EditorWindow;

// Joins the labels in list order with ", " so a test can compare a whole type list, its order
// included, as one string. An empty list gives an empty string.
std::string Descriptions(const std::vector<FiletypeInfo>& types) {
  std::string out;
  for (const FiletypeInfo& t : types) out += (out.empty() ? "" : ", ") + std::string(t.description);
  return out;
}

// Returns an empty vector when the file cannot be opened, so a caller that checks for content also
// catches a save that made no file.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are written out before the caller opens a dialog on the file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The set sorts the names, since readdir promises no order. Names that start with a dot are kept,
// apart from "." and "..", so a hidden file left behind by a save would fail a comparison. A
// folder that cannot be opened gives an empty set.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != "..")) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST_F(FileDialogs, TypeListsFollowTheModeThePageAndTheBank) {
  // The same vector goes through every call below and is compared whole each time, so each Make
  // function has to replace its contents rather than add to them.
  std::vector<FiletypeInfo> types;
  MakeFileTypeInfoArray(types, synth, -1);
  EXPECT_EQ("All Data (*.ZMRall), All Prog (*.ZMRapr), Bank Program (*.ZMRbpr), Program (*.ZMRpr)", Descriptions(types));
  MakePCGFileTypeInfoArray(types, true);
  EXPECT_EQ("All Files (*.PCG)", Descriptions(types));
  MakeAutoLoadFileTypeInfoArray(types);
  EXPECT_EQ("All Data (*.ZMRall), Zemra PCG (*.PCG)", Descriptions(types));

  // With the current sound in the GM bank, the two types that save that bank or that program drop
  // out, while the types that cover everything stay.
  synth->PutCurSound({eBankGM, 0});
  // The type list is built from the current sound, so the test idles until the new bank is
  // reported before it asks for the list again.
  ASSERT_TRUE(IdleUntil([&] { return synth->GetCurSound(true).bank == eBankGM; }));
  MakeFileTypeInfoArray(types, synth, -1);
  EXPECT_EQ("All Data (*.ZMRall), All Prog (*.ZMRapr)", Descriptions(types));

  ShowPage(eModeGlobal, 5);
  IGlobalArraySection* patterns = synth->GetArpPatterns();
  // Patterns 0 to 4 are presets and 5 is the first user pattern. With 2 selected, the
  // single-pattern type is not offered; with 5 selected, it appears after the all-patterns type.
  patterns->Select(2, 0);
  MakeFileTypeInfoArray(types, synth, 1);
  EXPECT_EQ("All Data (*.ZMRall), All Arpeggio Pattern (*.ZMRaap), All Prog (*.ZMRapr)", Descriptions(types));
  patterns->Select(5, 0);
  MakeFileTypeInfoArray(types, synth, 1);
  EXPECT_EQ("All Data (*.ZMRall), All Arpeggio Pattern (*.ZMRaap), Arpeggio Pattern (*.ZMRap), All Prog (*.ZMRapr)",
            Descriptions(types));
  // The arpeggio page is still in front here. The last argument alone turns the list from patterns
  // (1) to drum kits (0).
  MakeFileTypeInfoArray(types, synth, 0);
  EXPECT_EQ("All Data (*.ZMRall), All DrumKit (*.ZMRadk), DrumKit (*.ZMRdk), All Prog (*.ZMRapr)", Descriptions(types));
}

// The Load dialog lists what its type choice says, "All files" every file, in every folder it goes to.
TEST_F(FileDialogs, TheOpenDialogListsWhatItsTypeChoiceSays) {
  const std::string dir = folders.dir.path + "/mixed", sub = dir + "/sub";
  ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
  ASSERT_EQ(0, ::mkdir(sub.c_str(), 0755));
  for (const char* name : {"a.ZMRall", "b.ZMRapr", "c.ZMRbpr", "d.zmrpr", "e.ZMRpr", "notes.txt", "f.PCG", "noext",
                           "sub/g.ZMRall", "sub/h.txt"})
    WriteFile(dir + "/" + name, {'x'});
  // The expected text follows the dialog's log: a space before each name and a slash after a
  // folder. The subfolder is listed under every type, so the user can still go into it. "d.zmrpr"
  // under Program shows that matching ignores case, and an empty string means the subfolder holds
  // nothing of that type.
  const struct {
    const char* type;
    const char* here;
    const char* inSub;
  } cases[] = {
      {"All Data", " a.ZMRall sub/", " g.ZMRall"},
      {"All Prog", " b.ZMRapr sub/", ""},
      {"Bank Program", " c.ZMRbpr sub/", ""},
      {"Program", " d.zmrpr e.ZMRpr sub/", ""},
      {"All files", " a.ZMRall b.ZMRapr c.ZMRbpr d.zmrpr e.ZMRpr f.PCG noext notes.txt sub/", " g.ZMRall h.txt"},
  };
  // The index is both the row and the position in the dialog's type choice: 0 to 3 are the Program
  // mode types, and 4 is "All files" after them.
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].type);
    compat::headless::ExpectPopupItem("Load...");
    // The scripted look goes to the folder, its subfolder and back. Each stop logs one "lists"
    // line, which makes them the last three entries of the log.
    compat::headless::ExpectFileDialogLook({dir, sub, dir}, i);
    menu->OnUtilitySwitch();
    // Compares only as many characters as the row's type has, since the description goes on with
    // its pattern. It ties the index to the type the row is meant for.
    ASSERT_EQ(std::string(cases[i].type), std::string(menu->GetFileTypes()[size_t(i)].description).substr(0, std::strlen(cases[i].type)));
    const std::vector<std::string>& log = compat::headless::ModalLog();
    // Stops the test before the subtractions below, which are unsigned and would wrap to a huge
    // index on a shorter log.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ("lists " + dir + ":" + cases[i].here, log[log.size() - 3]);
    EXPECT_EQ("lists " + sub + ":" + cases[i].inSub, log[log.size() - 2]);
    EXPECT_EQ("lists " + dir + ":" + cases[i].here, log.back()) << "the choice holds when the folder changes";
  }
}

// Each label shows the pattern the dialog filters by: "(*.ZMRcm)" in the text is "*.ZMRcm" in the filter.
TEST(FileTypeTable, EachLabelNamesItsOwnPattern) {
  // With an empty table the loop would check nothing and the test would pass.
  ASSERT_FALSE(FileTypeTable().empty());
  for (const FiletypeInfo& t : FileTypeTable()) {
    SCOPED_TRACE(t.description);
    const std::string label = t.description;
    // Searches from the end, so only the last pair of parentheses counts. In "All Data (*.ZMRall)"
    // they stand at 9 and 18, and substr(10, 8) gives "*.ZMRall".
    const size_t open = label.rfind('('), close = label.rfind(')');
    ASSERT_TRUE(open != std::string::npos && close == label.size() - 1) << "the label ends in its pattern";
    EXPECT_EQ(label.substr(open + 1, close - open - 1), t.pattern);
    // The extension carries its own dot, so it can be put straight after a name.
    EXPECT_EQ('.', FileTypeExtension(t)[0]);
  }
}

// Each type: saved from its page, the record it carries changed on both sides, loaded back.
TEST_F(FileDialogs, EveryFileTypeSavesAndLoadsBackIntoTheImageAndTheInstrument) {
  // One save and load round trip. typeIndex is the position in the type list of that mode and
  // page, and the same index is used for both dialogs. The record is found by a function because
  // several rows depend on the sound, kit or pattern selected once the page is shown.
  struct Case {
    eMode mode;
    int page;
    int typeIndex;
    const char* file;
    // The 24 bytes the case changes and expects back.
    std::function<const void*(CHUNK_REMOTESYNTH&, IRemoteSynth*)> record;
  };
  // The whole-bank rows check the record five places after the current one, so a file that held
  // only the current sound would fail. The modulo keeps the place inside the bank: 125 + 5 = 130
  // becomes 2. "one.zmrpr" is typed in lower case and must be saved under exactly that name, with
  // no second extension added.
  const Case cases[] = {
      {eModeProgPlay, 0, 0, "all.ZMRall", [](CHUNK_REMOTESYNTH& i, IRemoteSynth*) { return static_cast<const void*>(&i.prog[0][3]); }},
      {eModeProgPlay, 0, 1, "progs.ZMRapr", [](CHUNK_REMOTESYNTH& i, IRemoteSynth*) { return static_cast<const void*>(&i.prog[1][4]); }},
      {eModeProgPlay, 0, 2, "bank.ZMRbpr",
       [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) { return static_cast<const void*>(&i.prog[s->GetCurSound(true).bank][(s->GetCurSound(true).number + 5) % 128]); }},
      {eModeProgPlay, 0, 3, "one.zmrpr",
       [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) { return static_cast<const void*>(&i.prog[s->GetCurSound(true).bank][s->GetCurSound(true).number]); }},
      {eModeCombiPlay, 0, 1, "combis.ZMRacm", [](CHUNK_REMOTESYNTH& i, IRemoteSynth*) { return static_cast<const void*>(&i.combi[1][4]); }},
      {eModeCombiPlay, 0, 2, "bank.ZMRbcm",
       [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) { return static_cast<const void*>(&i.combi[s->GetCurSound(true).bank][(s->GetCurSound(true).number + 5) % 128]); }},
      {eModeCombiPlay, 0, 3, "one.ZMRcm",
       [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) { return static_cast<const void*>(&i.combi[s->GetCurSound(true).bank][s->GetCurSound(true).number]); }},
      {eModeMulti, 0, 1, "songs.ZMRasq", [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) { return static_cast<const void*>(&i.song[s->GetCurSound(true).number]); }},
      {eModeMulti, 0, 2, "song.ZMRsq", [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) { return static_cast<const void*>(&i.song[s->GetCurSound(true).number]); }},
      {eModeGlobal, 4, 1, "kits.ZMRadk", [](CHUNK_REMOTESYNTH& i, IRemoteSynth*) { return static_cast<const void*>(&i.drumkit[7]); }},
      {eModeGlobal, 4, 2, "kit.ZMRdk",
       [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) { return static_cast<const void*>(&i.drumkit[s->GetDrumKits()->GetSelection().first]); }},
      {eModeGlobal, 5, 1, "pats.ZMRaap", [](CHUNK_REMOTESYNTH& i, IRemoteSynth*) { return static_cast<const void*>(&i.arppattern[9]); }},
      // The image holds the user patterns only, after the five presets.
      {eModeGlobal, 5, 2, "pat.ZMRap",
       [](CHUNK_REMOTESYNTH& i, IRemoteSynth* s) {
         return static_cast<const void*>(&i.arppattern[s->GetArpPatterns()->GetSelection().first - 5]);
       }},
  };
  // Pattern 6 is a user pattern, so the single-pattern type is offered at index 2 and its record
  // is arppattern[6 - 5], the second in the image. A preset would give a negative index.
  synth->GetArpPatterns()->Select(6, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Has to come before the record is looked up, since the current sound belongs to the mode.
    ShowPage(c.mode, c.page);
    // The offset of the record from the start of the image. The simulated instrument has the same
    // layout, so one offset serves both sides.
    const size_t at = size_t(static_cast<const uint8_t*>(c.record(*Image(), synth)) - reinterpret_cast<uint8_t*>(Image()));
    auto* image = reinterpret_cast<uint8_t*>(Image());
    const std::vector<uint8_t> saved(image + at, image + at + 24);
    compat::headless::ExpectPopupItem("Save...");
    compat::headless::ExpectSaveFile(folders.dir.path, c.file, c.typeIndex);
    menu->OnUtilitySwitch();
    ASSERT_FALSE(FileBytes(folders.dir.path + "/" + c.file).empty());

    // The text is exactly 24 characters with its two trailing spaces, so it fills the bytes under
    // test and no terminator is copied.
    std::memcpy(image + at, "Changed Before Loading  ", 24);
    // The instrument gets the changed bytes too. If it kept the saved ones, the last check would
    // pass even when the load sent it nothing.
    sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(m.ImageBytes() + at, image + at, 24); });
    compat::headless::ExpectPopupItem("Load...");
    compat::headless::ExpectOpenFile(folders.dir.path + "/" + c.file, c.typeIndex);
    menu->OnUtilitySwitch();
    // The image must be right as soon as the menu call returns, while the instrument is given idle
    // ticks to receive the data. The next check can compare with the image because this one has
    // tied the image to the saved bytes.
    EXPECT_EQ(saved, std::vector<uint8_t>(image + at, image + at + 24));
    EXPECT_TRUE(IdleUntil([&] { return sim.Read(at, 24) == std::vector<uint8_t>(image + at, image + at + 24); }));
  }
}

// The same round trip as for the editor's own types, through Export and Import. A single program,
// number 11 of bank 2, is followed through the file on both sides.
TEST_F(FileDialogs, APcgExportedThenImportedBringsTheProgramsBack) {
  const size_t at = OffsetOf(Image()->prog[2][11]);
  auto* image = reinterpret_cast<uint8_t*>(Image());
  const std::vector<uint8_t> saved(image + at, image + at + 24);
  compat::headless::ExpectPopupItem("Export...");
  compat::headless::ExpectSaveFile(folders.dir.path, "all.PCG");
  menu->OnUtilitySwitch();
  // The last log entry is the dialog just shown. It must call itself an export, although it is
  // answered through the same script call as a save.
  const std::string& shown = compat::headless::ModalLog().back();
  EXPECT_NE(std::string::npos, shown.find("Export")) << shown;

  // Again exactly 24 characters, written to the image and then to the instrument, so both have to
  // be restored by the import.
  std::memcpy(image + at, "Changed Before Importing", 24);
  sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(m.ImageBytes() + at, image + at, 24); });
  compat::headless::ExpectPopupItem("Import...");
  compat::headless::ExpectOpenFile(folders.dir.path + "/all.PCG");
  menu->OnUtilitySwitch();
  EXPECT_EQ(saved, std::vector<uint8_t>(image + at, image + at + 24));
  EXPECT_TRUE(IdleUntil([&] { return sim.Read(at, 24) == saved; }));
}

TEST_F(FileDialogs, ASaveThatCannotWriteSaysWhyAndKeepsTheOldFile) {
  const std::string folder = folders.dir.path + "/locked";
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
  const std::string old = folder + "/keep.ZMRall";
  { std::ofstream(old, std::ios::binary) << "the old file's bytes"; }
  const std::vector<uint8_t> before = FileBytes(old);
  // Without write permission on the folder, no entry can be added to it or replaced, but it can
  // still be listed and entered.
  ASSERT_EQ(0, ::chmod(folder.c_str(), 0555));
  // Lets the other user pass through the test's own folder, so that the save fails at the locked
  // folder and not on the way to it.
  ASSERT_EQ(0, ::chmod(folders.dir.path.c_str(), 0755));
  // The superuser writes into any folder: the save runs as another user, as a user's save would.
  const bool root = ::geteuid() == 0;
  // On Linux this changes only the identity used for file access, and with it the superuser's
  // override of permissions. The process stays root, which is why the identity can be set back
  // afterwards.
  if (root) ::setfsuid(65534);
  compat::headless::ExpectPopupItem("Save...");
  compat::headless::ExpectSaveFile(folder, "keep.ZMRall");
  // Two alerts come in this order: the question about replacing, answered 1 to go ahead, and then
  // the failure. Agreeing to replace must not cost the user the old file when the new one cannot
  // be made.
  ExpectAlert("already exists. Do you want to replace it?", 1);
  ExpectAlert("Save Error\nThe file \u201C" + old + "\u201D could not be created: Permission denied.", 1);
  menu->OnUtilitySwitch();
  // Back to root before the folder's mode is restored, as only the owner or the superuser may
  // change it.
  if (root) ::setfsuid(0);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(before, FileBytes(old));
}

TEST_F(FileDialogs, AFailedLoadShowsTheLoadersSentenceAndChangesNothing) {
  compat::headless::ExpectPopupItem("Save...");
  compat::headless::ExpectSaveFile(folders.dir.path, "whole.ZMRall");
  menu->OnUtilitySwitch();
  std::vector<uint8_t> bytes = FileBytes(folders.dir.path + "/whole.ZMRall");
  // Makes sure the save produced a real file, so that half of it is a file cut short and not an
  // empty one.
  ASSERT_GT(bytes.size(), 200u);
  const std::string cut = folders.dir.path + "/cut.ZMRall";
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size() / 2));

  // Full copies of both sides, taken after the save and before the load, so any byte the failed
  // load touched would show.
  const std::vector<uint8_t> image(reinterpret_cast<uint8_t*>(Image()),
                                   reinterpret_cast<uint8_t*>(Image()) + sizeof(CHUNK_REMOTESYNTH));
  const std::vector<uint8_t> instrument = sim.ImageCopy();
  compat::headless::ExpectPopupItem("Load...");
  compat::headless::ExpectOpenFile(cut);
  // The script matches part of an alert's text. Here it takes the heading and the file's path, and
  // the reason is looked for in the log below.
  ExpectAlert("Load Error\nThe file \u201C" + cut + "\u201D", 1);
  menu->OnUtilitySwitch();
  const std::string& shown = compat::headless::ModalLog().back();
  EXPECT_NE(std::string::npos, shown.find("cut short")) << shown;
  EXPECT_EQ(image, std::vector<uint8_t>(reinterpret_cast<uint8_t*>(Image()),
                                        reinterpret_cast<uint8_t*>(Image()) + sizeof(CHUNK_REMOTESYNTH)));
  EXPECT_EQ(instrument, sim.ImageCopy());
}

// Cancelling is enough, because the log entry of the dialog includes the name it proposed. The
// extension comes from the first type in the list, All Data.
TEST_F(FileDialogs, TheSaveDialogProposesAnUntitledNameOfTheType) {
  compat::headless::ExpectPopupItem("Save...");
  compat::headless::ExpectFileDialogCancel();
  menu->OnUtilitySwitch();
  EXPECT_NE(std::string::npos, compat::headless::ModalLog().back().find("(name \"Untitled.ZMRall\")"))
      << compat::headless::ModalLog().back();
}

// Every way a file can be wrong, chosen in the open dialog that lists it by its extension (or under "All
// files"): the loader's sentence in the alert, and neither the image nor the instrument changed.
TEST_F(FileDialogs, EveryBadFileChosenInTheOpenDialogSaysWhyAndChangesNothing) {
  const std::string& dir = folders.dir.path;
  // Real files of both kinds are saved first. Most of the bad ones below are made from them by one
  // change each, so each should fail for that change alone.
  compat::headless::ExpectPopupItem("Save...");
  compat::headless::ExpectSaveFile(dir, "whole.ZMRall");
  menu->OnUtilitySwitch();
  compat::headless::ExpectPopupItem("Export...");
  compat::headless::ExpectSaveFile(dir, "whole.PCG");
  menu->OnUtilitySwitch();
  const std::vector<uint8_t> all = FileBytes(dir + "/whole.ZMRall"), pcg = FileBytes(dir + "/whole.PCG");
  ASSERT_GT(all.size(), 200u);
  ASSERT_GT(pcg.size(), 200u);
  // Takes its bytes by value, so the whole file stays intact for the other cases.
  const auto cut = [](std::vector<uint8_t> b, size_t size) {
    b.resize(size);
    return b;
  };
  // The banks as a host keeps them are archived: a byte changed inside the first compressed block.
  std::stringstream banks(std::ios::in | std::ios::out | std::ios::binary);
  // Writes the banks to memory instead of a file; 1 is the result for success.
  ASSERT_EQ(1, synth->SaveStream(banks, FTYPE_SELECTEDBANKS, 0));
  const std::string bankBytes = banks.str();
  std::vector<uint8_t> damaged(bankBytes.begin(), bankBytes.end()), otherModel = all, otherPcg = pcg, padded = pcg;
  // Byte 88 of the stream. XOR with a value other than zero changes the byte whatever it held, so
  // the damage does not depend on the sounds in the bank.
  damaged[32 + 12 + 4 + 40] ^= 0x5A;
  // The rest of the file is left as saved. The loader must turn it down for these four bytes, as
  // it must the .PCG for the single byte changed below.
  std::memcpy(&otherModel[16], "VXYZ", 4);
  otherPcg[4] = 0x90;
  // 3 << 20 adds 3145728 zero bytes. The file still starts as a valid one and must be refused for
  // its size.
  padded.resize(pcg.size() + (3 << 20));  // a whole .PCG followed by zeros
  const std::string unreadable = dir + "/locked.ZMRall";
  // Written here, before its mode is cleared, because the loop leaves this file alone.
  WriteFile(unreadable, all);
  ::chmod(unreadable.c_str(), 0);

  enum Dialog { kLoad, kImport };
  const int kLoadAllFiles = 4;  // after All Data, All Prog, Bank Program and Program
  // Each row gives the file, the dialog and type it is chosen under, and a part of the sentence
  // expected. The damaged banks carry a .ZMRall name, and the answer must still come from their
  // bytes. For the cut file the sentence has to give both sizes, the one found and the one
  // expected.
  const struct {
    const char* file;
    std::vector<uint8_t> bytes;
    Dialog dialog;
    int type;
    std::string says;
  } cases[] = {
      {"empty.ZMRall", {}, kLoad, 0, "is empty: nothing was loaded"},
      {"short.ZMRall", {'t', 'r', 'p'}, kLoad, 0, "is too short (3 bytes)"},
      {"cut.ZMRall", cut(all, all.size() / 2), kLoad, 0,
       "is cut short: it holds " + std::to_string(all.size() / 2) + " of its " + std::to_string(all.size()) + " bytes"},
      {"damaged.ZMRall", damaged, kLoad, 0, "is damaged at byte "},
      {"other.ZMRall", otherModel, kLoad, 0, "is a file of another instrument"},
      {"random.ZMRall", std::vector<uint8_t>(5000, 0xA7), kLoad, 0, "is not a file of this editor"},
      {"locked.ZMRall", all, kLoad, 0, "could not be opened: Permission denied"},
      {"other.PCG", otherPcg, kImport, 0, "is a .PCG file of another instrument"},
      {"cut.PCG", cut(pcg, pcg.size() / 2), kImport, 0, "is cut short"},
      {"padded.PCG", padded, kImport, 0, "more than a file of its kind can"},
      {"picture.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, kLoad, kLoadAllFiles,
       "is not a file of this editor"},
  };
  // The superuser reads any file: the loads run as another user, as a user's would.
  ASSERT_EQ(0, ::chmod(dir.c_str(), 0755));
  const auto* image = reinterpret_cast<const uint8_t*>(Image());
  // Taken once for all the cases, so a byte changed by one bad file would also show in every case
  // after it.
  const std::vector<uint8_t> imageBefore(image, image + sizeof(CHUNK_REMOTESYNTH));
  const std::vector<uint8_t> instrumentBefore = sim.ImageCopy();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir + "/" + c.file;
    // The locked file has no permissions left, so an ordinary user could not write it again. The
    // other files are then made readable to the user the load runs as.
    if (path != unreadable) WriteFile(path, c.bytes);
    ::chmod(path.c_str(), path == unreadable ? 0 : 0644);
    compat::headless::ExpectPopupItem(c.dialog == kLoad ? "Load..." : "Import...");
    compat::headless::ExpectOpenFile(path, c.type);
    ExpectAlert(c.says, 1);
    const bool root = ::geteuid() == 0;
    // Changed only around the menu call, since writing the test files and setting their modes need
    // the original user.
    if (root) ::setfsuid(65534);
    menu->OnUtilitySwitch();
    if (root) ::setfsuid(0);
    const std::string& shown = compat::headless::ModalLog().back();
    // The full path must be in the text, not only the reason that the script matched.
    EXPECT_NE(std::string::npos, shown.find(path)) << "the sentence names the file: " << shown;
    EXPECT_TRUE(std::vector<uint8_t>(image, image + sizeof(CHUNK_REMOTESYNTH)) == imageBefore);
    EXPECT_TRUE(sim.ImageCopy() == instrumentBefore);
  }
}

TEST_F(FileDialogs, ASaveOntoAFileAsksBeforeReplacingAndANameWithoutExtensionGetsTheTypes) {
  const std::string dir = folders.dir.path + "/user";
  ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
  const std::string keep = dir + "/keep.ZMRall";
  WriteFile(keep, {'o', 'l', 'd'});
  // Answer 2 cancels and 1 replaces. Cancel has to come first, as the old bytes it must keep are
  // gone after a replace.
  for (const int answer : {2, 1}) {
    SCOPED_TRACE(answer == 1 ? "replace" : "cancel");
    compat::headless::ExpectPopupItem("Save...");
    compat::headless::ExpectSaveFile(dir, "keep.ZMRall");
    ExpectAlert("\u201Ckeep.ZMRall\u201D already exists. Do you want to replace it?", answer);
    menu->OnUtilitySwitch();
    if (answer == 2) {
      EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), FileBytes(keep)) << "Cancel keeps the file";
    }
  }
  // The old file had three bytes, so a size above 200 can only come from the new save.
  EXPECT_GT(FileBytes(keep).size(), 200u) << "replaced once the user agreed";

  // "one" under Program: one.ZMRpr, which the Load dialog then lists under its type.
  compat::headless::ExpectPopupItem("Save...");
  // Type 3 is Program in this mode, and its extension is added because the typed name has none.
  compat::headless::ExpectSaveFile(dir, "one", 3);
  menu->OnUtilitySwitch();
  // The exact set shows that no plain "one" was written beside it and that neither save left a
  // temporary file.
  EXPECT_EQ((std::set<std::string>{"keep.ZMRall", "one.ZMRpr"}), Names(dir)) << "and no other file";
  compat::headless::ExpectPopupItem("Load...");
  compat::headless::ExpectOpenFile(dir + "/one.ZMRpr", 3);
  menu->OnUtilitySwitch();
}

// A name typed with a folder that is not there ("banks/one" while the dialog is in banks) says which
// folder is missing and saves nothing.
TEST_F(FileDialogs, ASaveIntoAFolderThatDoesNotExistSaysWhichFolder) {
  const std::string dir = folders.dir.path + "/banks";
  ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
  compat::headless::ExpectPopupItem("Save...");
  // The dialog is already in "banks", so the typed name leads to "banks/banks/one". The sentence
  // must name that inner folder, which is the one missing.
  compat::headless::ExpectSaveFile(dir, "banks/one");
  ExpectAlert("The folder \u201C" + dir + "/banks\u201D does not exist: nothing was saved.", 1);
  menu->OnUtilitySwitch();
  EXPECT_EQ(0u, compat::headless::PendingScriptEntries()) << "the sentence was shown";
  // Still empty, so the missing folder was not created either.
  EXPECT_EQ(std::set<std::string>{}, Names(dir));
}

// A name whose path does not fit is refused whole: cut to fit, "dir/././.../one.ZMRpr" would save as "dir/on"
// or "dir/one".
TEST_F(FileDialogs, ASaveUnderANameTooLongIsRefusedNotCut) {
  const std::string dir = folders.dir.path + "/long";
  ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
  // Each "./" adds two characters, so the parity of the folder's length decides where a cut falls.
  // For 41 characters, 3 are kept: (4095 - 41 - 1 - 3) / 2 = 2025 repeats, and 41 + 1 + 4050 + 3 =
  // 4095. For 40 characters, 2 are kept with 2026 repeats, and 40 + 1 + 4052 + 2 = 4095.
  const size_t kept = dir.size() % 2 ? 3 : 2;  // what a cut at 4095 characters would keep of "one.ZMRpr"
  std::string name;
  // "./" stays in the same folder, so the name grows too long without needing any folder that does
  // not exist. A path cut short would still be one that could be created, and the empty folder at
  // the end rules that out.
  for (size_t i = 0; i < (4095 - dir.size() - 1 - kept) / 2; ++i) name += "./";
  name += "one.ZMRpr";
  compat::headless::ExpectPopupItem("Save...");
  compat::headless::ExpectSaveFile(dir, name, 3);
  ExpectAlert("The name \u201C" + name + "\u201D is too long: nothing was saved.", 1);
  menu->OnUtilitySwitch();
  EXPECT_EQ(0u, compat::headless::PendingScriptEntries()) << "the sentence was shown";
  EXPECT_EQ(std::set<std::string>{}, Names(dir));
}

// The standalone's File menu: a bank is all data, a preset the current sound, each in the load or save dialog.
TEST_F(FileDialogs, TheStandalonesFileMenuOpensTheLoadAndSaveDialogsOnTheirType) {
  // Each row pairs a menu entry with the interface method it stands for and the kind of dialog the
  // log must show. The methods are called directly, so no popup choice is scripted.
  const struct {
    zemra::plugin::FileMenuEntry entry;
    void (IPATINAPLUGIN_patinavstinterface1::*call)();
    const char* shows;
  } cases[] = {
      {zemra::plugin::kFileOpenBank, &IPATINAPLUGIN_patinavstinterface1::OnBankOpen, "open dialog: "},
      {zemra::plugin::kFileSaveBankAs, &IPATINAPLUGIN_patinavstinterface1::OnBankSaveAs, "save dialog: "},
      {zemra::plugin::kFileImportPreset, &IPATINAPLUGIN_patinavstinterface1::OnPresetImport, "open dialog: "},
      {zemra::plugin::kFileExportPreset, &IPATINAPLUGIN_patinavstinterface1::OnPresetExport, "save dialog: "},
  };
  // The standalone reaches the effect through its interface object.
  IPATINAPLUGIN_patinavstinterface1* plugin = effect;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const bool preset = c.entry == zemra::plugin::kFileImportPreset || c.entry == zemra::plugin::kFileExportPreset;
    const bool save = c.entry == zemra::plugin::kFileSaveBankAs || c.entry == zemra::plugin::kFileExportPreset;
    compat::headless::ExpectFileDialogCancel();
    // The log keeps growing over the cases, so its size before the call tells this case's dialog
    // from the one before.
    const size_t shownBefore = compat::headless::ModalLog().size();
    (plugin->*c.call)();
    // The dialog need not be up when the call returns. Idle ticks run until the log has grown, and
    // only then is its last entry read.
    ASSERT_TRUE(IdleUntil([&] { return compat::headless::ModalLog().size() > shownBefore; }));
    const std::string& shown = compat::headless::ModalLog().back();
    EXPECT_EQ(0u, shown.find(c.shows)) << shown;
    // The asterisk in front is part of the search, so a label that is merely in the list does not
    // match; it has to be the one the log marks.
    EXPECT_NE(std::string::npos, shown.find(preset ? "*Program (*.ZMRpr)" : "*All Data (*.ZMRall)")) << shown;
    // Only a save dialog proposes a name, and its extension must follow the type: .ZMRpr for a
    // preset, .ZMRall for a bank.
    if (save) {
      EXPECT_NE(std::string::npos, shown.find(preset ? "\"Untitled.ZMRpr\"" : "\"Untitled.ZMRall\"")) << shown;
    }
  }
}

}  // namespace

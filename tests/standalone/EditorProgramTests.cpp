// The zemra-editor program as a user starts it without a display: it opens the component from its own
// install folder only, shows its view, plays on the null device, saves the editor window and ends with 0;
// without the component in that folder it says so and ends with 1.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/compat_x11/XvfbServer.h"
#include "tests/standalone/component/TestComponentState.h"

// Last: its macros (None, Bool, Status) would meet names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const std::string kRoot = ZEMRA_TEST_INSTALL;

struct Outcome {
  int status;
  std::string output;
};

// Each test's programs get a home of their own: ctest runs the tests of this file at once, and a shared
// single-instance lock would make one test's editor the other's "second copy".
std::string TestHome() {
  const std::string home = kRoot + "/home-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  mkdir(home.c_str(), 0700);
  return home;
}

// Runs `program` as a user would: no display, not as a test (its alerts go to stderr). Its settings and
// single-instance lock live in a home of its own, so that no other test's plug-in shares them.
Outcome Start(const std::string& program, const std::string& args, const std::string& env = "") {
  const std::string home = TestHome();
  const std::string command = "env -u DISPLAY -u ZEMRA_TEST -u ZEMRA_SIMULATOR XDG_CONFIG_HOME='" + home +
                              "' XDG_DATA_HOME='" + home + "' XDG_RUNTIME_DIR='" + home + "' " + env + " '" + program +
                              "' " + args + " 2>&1";
  Outcome run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// The program placed in <root>/bin, as installed.
std::string Install(const std::string& root) {
  mkdir(root.c_str(), 0755);
  const std::string bin = root + "/bin";
  mkdir(bin.c_str(), 0755);
  const std::string program = bin + "/zemra-editor";
  unlink(program.c_str());
  if (link(ZEMRA_EDITOR, program.c_str()) != 0) {
    std::ifstream in(ZEMRA_EDITOR, std::ios::binary);
    std::ofstream out(program, std::ios::binary);
    out << in.rdbuf();
    out.close();
    chmod(program.c_str(), 0755);
  }
  return program;
}

std::vector<uint32_t> ReadPNG(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_ARGB;
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(bytes[4 * i + 1]) << 16 | uint32_t(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
  *width = int(image.width);
  *height = int(image.height);
  return pixels;
}

// A program started in the background as Start starts it, its output read line by line.
class Running {
 public:
  Running(const std::string& program, const std::string& args, const std::string& env) {
    const std::string home = TestHome();
    const std::string command = "echo $$; exec env -u ZEMRA_TEST -u ZEMRA_SIMULATOR XDG_CONFIG_HOME='" + home +
                                "' XDG_DATA_HOME='" + home + "' XDG_RUNTIME_DIR='" + home + "' " + env + " '" +
                                program + "' " + args + " 2>&1";
    pipe = popen(command.c_str(), "r");
    char line[64];
    if (pipe && std::fgets(line, sizeof line, pipe)) pid = std::atoi(line);
  }
  ~Running() {
    if (pipe && Alive()) kill(pid, SIGTERM);
    if (pipe) pclose(pipe);
  }
  // Reads until a line holding `text` (true) or the end of the output (false).
  bool WaitForLine(const std::string& text) {
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
      output += buffer;
      if (std::string(buffer).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool Alive() const { return pid > 0 && kill(pid, 0) == 0 && !Zombie(); }
  // The exit status once the program ended by itself.
  int Wait() {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int raw = pclose(pipe);
    pipe = nullptr;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string output;

 private:
  bool Zombie() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field;) ++i;
    return field == "Z";
  }
  FILE* pipe = nullptr;
  pid_t pid = -1;
};

// The largest window named `name` under `under` (the menu bar carries the program's name too).
Window FindWindowNamed(Display* display, Window under, const std::string& name, int* area = nullptr) {
  int best = 0;
  Window result = 0;
  char* found = nullptr;
  XWindowAttributes a{};
  if (XFetchName(display, under, &found) && found) {
    if (name == found && XGetWindowAttributes(display, under, &a)) best = a.width * a.height, result = under;
    XFree(found);
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      int size = 0;
      const Window w = FindWindowNamed(display, children[i], name, &size);
      if (w && size > best) best = size, result = w;
    }
    if (children) XFree(children);
  }
  if (area) *area = best;
  return result;
}

TEST(EditorProgram, RunsHeadlessWithTheComponentOfItsInstallFolder) {
  const std::string program = Install(kRoot);
  const std::string png = kRoot + "/editor.png";
  unlink(png.c_str());
  const Outcome run = Start(program, "--png '" + png + "'");
  ASSERT_EQ(0, run.status) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Editor window saved as \u201C" + png + "\u201D")) << run.output;

  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = ReadPNG(png, &width, &height);
  ASSERT_EQ(testcomponent::kWidth, width) << "the window takes the view's size";
  ASSERT_EQ(testcomponent::kHeight, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) wrong += pixels[size_t(y * width + x)] != testcomponent::Expected(x, y);
  EXPECT_EQ(0, wrong) << "pixels of the saved window that differ from the component's picture";

  // "Audio: Null Audio Device, 44100 Hz: <frames> frames in <seconds> s"
  unsigned long long frames = 0;
  double seconds = 0;
  const size_t at = run.output.find("Audio: Null Audio Device, 44100 Hz: ");
  ASSERT_NE(std::string::npos, at) << run.output;
  ASSERT_EQ(2, std::sscanf(run.output.c_str() + at, "Audio: Null Audio Device, 44100 Hz: %llu frames in %lf s", &frames,
                           &seconds));
  ASSERT_GE(seconds, 1.0) << "audio ran for a second at least";
  EXPECT_NEAR(44100.0, double(frames) / seconds, 441.0) << "frames a second of the null device";
}

TEST(EditorProgram, OpensNoComponentOutsideItsInstallFolder) {
  // The component lies beside the program's folder and on the loader's path, but not in lib/vst.
  const std::string root = kRoot + "/bare";
  const std::string program = Install(root);
  const std::string stray = kRoot + "/stray/Contents/x86_64-linux";
  const Outcome run = Start(program, "--png '" + root + "/editor.png'", "LD_LIBRARY_PATH='" + stray + "'");
  EXPECT_EQ(1, run.status) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Zemra Plug-In Editor was not found in \u201C" + root + "/"))
      << run.output;
  EXPECT_EQ(std::string::npos, run.output.find("Editor window saved")) << run.output;
}

// The build tree holds the install layout: bin/zemra-editor opens lib/vst/Zemra Plug-In Editor.vst, which
// connects to the simulated instrument and receives its memory before the window is saved. On a display
// the window is real and is read back from the X server; it shows what the run without one drew.
TEST(EditorProgram, OpensTheBuiltPlugInAndConnectsToTheSimulatedInstrument) {
  const std::string png = kRoot + "/plugin-editor.png";
  unlink(png.c_str());
  const Outcome run = Start(ZEMRA_EDITOR, "--simulator --png '" + png + "'");
  ASSERT_EQ(0, run.status) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Instrument: connected, memory received")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Editor window saved as \u201C" + png + "\u201D")) << run.output;
  int width = 0, height = 0;
  const std::vector<uint32_t> headless = ReadPNG(png, &width, &height);
  ASSERT_FALSE(headless.empty());
  EXPECT_GT(width, 400) << "the window takes the editor's size";

  testsupport::XvfbServer& xvfb = testsupport::XvfbServer::Instance();
  if (!xvfb.Running()) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  const std::string shownPng = kRoot + "/plugin-editor-x11.png";
  unlink(shownPng.c_str());
  // The run command's own command line; with a display it saves the picture and stays.
  Running shown(ZEMRA_EDITOR, "--simulator --png '" + shownPng + "'", "DISPLAY=" + xvfb.Display());
  ASSERT_TRUE(shown.WaitForLine("Instrument: connected, memory received")) << shown.output;
  int shownWidth = 0, shownHeight = 0;
  const std::vector<uint32_t> onScreen = ReadPNG(shownPng, &shownWidth, &shownHeight);
  ASSERT_EQ(width, shownWidth);
  ASSERT_EQ(height, shownHeight);
  // The tempo LED (8 x 8 at 704,50) blinks with the tempo, so the two runs may catch it in either state.
  const auto inLed = [&](size_t i) {
    const int x = int(i % size_t(width)), y = int(i / size_t(width));
    return x >= 704 && x < 712 && y >= 50 && y < 58;
  };
  size_t wrong = 0;
  for (size_t i = 0; i < headless.size(); ++i) wrong += headless[i] != onScreen[i] && !inLed(i);
  EXPECT_EQ(0u, wrong) << "pixels of the X window that differ from the headless window";
}

// With a display the editor stays until the user closes its window; a second copy meanwhile says that
// the first holds the instrument and ends with 1.
TEST(EditorProgram, WithADisplayTheWindowStaysUntilClosedAndASecondCopySaysWhy) {
  testsupport::XvfbServer& xvfb = testsupport::XvfbServer::Instance();
  if (!xvfb.Running()) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  const std::string png = kRoot + "/stays.png";
  Running first(ZEMRA_EDITOR, "--simulator --png '" + png + "'", "DISPLAY=" + xvfb.Display());
  ASSERT_TRUE(first.WaitForLine("Instrument: connected, memory received")) << first.output;

  const Outcome second = Start(ZEMRA_EDITOR, "--simulator");
  EXPECT_EQ(1, second.status) << second.output;
  const std::string sentence = "Zemra Editor is already running in another program: close it first.";
  const size_t at = second.output.find(sentence);
  EXPECT_NE(std::string::npos, at) << second.output;
  EXPECT_EQ(std::string::npos, second.output.find("start-up failed")) << second.output;

  // Twenty seconds of real time after connecting, the first still runs with its window shown.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(first.Alive()) << "the editor ended by itself: " << first.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  Display* display = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(nullptr, display);
  const Window window = FindWindowNamed(display, DefaultRootWindow(display), "Zemra Editor");
  ASSERT_NE(0u, window) << "no window named Zemra Editor";
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  EXPECT_EQ(IsViewable, attributes.map_state);
  // The window manager finds the plug-in's icon art on it: a 64-pixel square with opaque and clear pixels.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* icon = nullptr;
  ASSERT_EQ(Success, XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 16,
                                        False, XA_CARDINAL, &type, &format, &count, &after, &icon));
  ASSERT_NE(nullptr, icon) << "no icon on the window";
  const long* words = reinterpret_cast<const long*>(icon);
  ASSERT_EQ(32, format);
  ASSERT_EQ(2u + 64 * 64, count);
  EXPECT_EQ(64, words[0]);
  EXPECT_EQ(64, words[1]);
  EXPECT_EQ(0, words[2] >> 24 & 0xFF) << "a clear corner";
  EXPECT_EQ(0xFF, words[2 + 32 * 64 + 32] >> 24 & 0xFF) << "an opaque middle";
  XFree(icon);

  // Closed as a window manager closes it: the process ends, with 0.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &close);
  XFlush(display);
  XCloseDisplay(display);
  EXPECT_EQ(0, first.Wait()) << first.output;
}

}  // namespace

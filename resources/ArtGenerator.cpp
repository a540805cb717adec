// Writes every image of the art table into the folder given as the only argument.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/ToolArgs.h"
#include "resources/ArtTable.h"

namespace {

// Written beside the target and renamed, so a reader never sees half a file.
bool WriteFile(const std::filesystem::path& folder, const std::string& name, const void* bytes, size_t size) {
  const std::filesystem::path target = folder / name;
  const std::filesystem::path temp = folder / (name + ".tmp");
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  // A write counts only if all the bytes went out, so a short write on a full disk is a failure.
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  // Buffered bytes may reach the disk only at the close, so its result matters as much as that of
  // fwrite.
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  // Replaces an older target in one step; after a failed write the old file stays as it was.
  if (written && closed) std::filesystem::rename(temp, target, error);
  return written && closed && !error;
}

bool WriteImage(const ArtImage& image, const std::filesystem::path& folder, std::vector<unsigned char>& png,
                std::string& words) {
  std::vector<panelstyle::DrawnWords> drawn;
  if (!ArtRenderPNG(image, &png, &drawn)) return false;
  // One tab-separated line per drawn text: image name, x, y, width, height, text. Lines of later
  // images are appended to the same string.
  for (const panelstyle::DrawnWords& w : drawn)
    words += std::string(image.name) + "\t" + std::to_string(w.x) + "\t" + std::to_string(w.y) + "\t" +
             std::to_string(w.width) + "\t" + std::to_string(w.height) + "\t" + w.text + "\n";
  return WriteFile(folder, std::string(image.name) + ".png", png.data(), png.size());
}

}  // namespace

int main(int argc, char** argv) {
  static const char kUsage[] =
      "usage: zemra_artgen FOLDER [--help]\n"
      "  draws every image of the editor into FOLDER (the bundle's Resources folder), creating it\n";
  using zemra::tools::RefuseArgument;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") zemra::tools::PrintUsage(kUsage);
    // A lone "-" is not an option and passes as a folder name.
    if (a.size() > 1 && a[0] == '-') zemra::tools::RefuseUnknownOption("zemra_artgen", a, kUsage);
  }
  // Must not return: with argc 1, argv[1] below is null.
  if (argc != 2) RefuseArgument("zemra_artgen", argc < 2 ? "no folder given" : "give one folder only", kUsage);
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An existing folder sets no error, so the tool can run again over its own output.
  if (error) {
    std::fprintf(stderr, "zemra_artgen: cannot create the folder %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  int failed = 0;
  std::vector<unsigned char> png;
  std::string words;
  for (const ArtImage& image : ArtTable()) {
    // A failed image is counted and the loop goes on, so one run reports them all.
    if (!WriteImage(image, folder, png, words)) {
      std::fprintf(stderr, "zemra_artgen: cannot write %s.png in %s\n", image.name, argv[1]);
      ++failed;
    }
  }
  if (!WriteFile(folder, kArtWordsFile, words.data(), words.size())) {
    std::fprintf(stderr, "zemra_artgen: cannot write %s in %s\n", kArtWordsFile, argv[1]);
    ++failed;
  }
  ArtReleaseCaches();
  // The count itself is not returned: an exit status keeps eight bits, and 256 failures would read
  // as 0.
  return failed ? 1 : 0;
}

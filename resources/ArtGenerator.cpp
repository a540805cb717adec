// Writes every image of the art table into the folder given as the only argument.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/ToolArgs.h"
#include "resources/ArtTable.h"

namespace {

// Written beside the target and renamed, so a reader never sees half an image.
bool WriteImage(const ArtImage& image, const std::filesystem::path& folder, std::vector<unsigned char>& png) {
  if (!ArtRenderPNG(image, &png)) return false;
  const std::filesystem::path target = folder / (std::string(image.name) + ".png");
  const std::filesystem::path temp = folder / (std::string(image.name) + ".png.tmp");
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  if (written && closed) std::filesystem::rename(temp, target, error);
  return written && closed && !error;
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
    if (a.size() > 1 && a[0] == '-') RefuseArgument("zemra_artgen", "unknown option '" + a + "'", kUsage);
  }
  if (argc != 2) RefuseArgument("zemra_artgen", argc < 2 ? "no folder given" : "give one folder only", kUsage);
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "zemra_artgen: cannot create the folder %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  int failed = 0;
  std::vector<unsigned char> png;
  for (const ArtImage& image : ArtTable()) {
    if (!WriteImage(image, folder, png)) {
      std::fprintf(stderr, "zemra_artgen: cannot write %s.png in %s\n", image.name, argv[1]);
      ++failed;
    }
  }
  ArtReleaseCaches();
  return failed ? 1 : 0;
}

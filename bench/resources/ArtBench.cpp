// The art generator runs in every build: drawing and encoding the whole table against writing the same
// PNG bytes, both measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/ArtTable.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / "zemra-art-bench";
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

void Write(const char* name, const std::vector<unsigned char>& png) {
  std::FILE* file = std::fopen((Folder() / (std::string(name) + ".png")).c_str(), "wb");
  if (!file) return;
  std::fwrite(png.data(), 1, png.size(), file);
  std::fclose(file);
}

void BM_GenerateWholeTable(benchmark::State& state) {
  const std::vector<ArtImage> table = ArtTable();
  std::vector<unsigned char> png;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const ArtImage& image : table) {
      ArtRenderPNG(image, &png);
      Write(image.name, png);
      bytes += png.size();
    }
  }
  state.counters["images"] = double(table.size());
  state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_GenerateWholeTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the same bytes, already encoded, written to the same files.
void BM_WriteSamePngBytes(benchmark::State& state) {
  const std::vector<ArtImage> table = ArtTable();
  std::vector<std::vector<unsigned char>> pngs(table.size());
  for (size_t i = 0; i < table.size(); ++i) ArtRenderPNG(table[i], &pngs[i]);
  for (auto _ : state)
    for (size_t i = 0; i < table.size(); ++i) Write(table[i].name, pngs[i]);
}
BENCHMARK(BM_WriteSamePngBytes)->Unit(benchmark::kMillisecond)->Iterations(20);

[[maybe_unused]] const int kReleaseAtExit = std::atexit(ArtReleaseCaches);

}  // namespace

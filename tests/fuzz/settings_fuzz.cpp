// libFuzzer: the standalone editor's settings file. What reads cleanly must hold only values the
// settings window can show, and must write back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "standalone/settings/SaveData.h"
#include "tests/fuzz/Exact.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  standalone::SaveData d;
  std::vector<std::string> notes;
  if (!standalone::DecodeSaveData(data, size, d, notes)) return 0;
  if (d.knobMode < 0 || d.knobMode > 2 || d.autoStopPercent < 1 || d.autoStopPercent > 100 ||
      d.bufferFrameSize < standalone::kMinBufferFrames || d.bufferFrameSize > standalone::kMaxBufferFrames ||
      d.firstOutputChannel % 2 || d.deviceName.size() >= standalone::kSaveDataNameSize)
    std::abort();
  const std::vector<uint8_t> written = standalone::EncodeSaveData(d);
  const fuzz::Exact again(written.data(), written.size());  // the reader meets the writer's bytes' end
  standalone::SaveData back;
  if (!standalone::DecodeSaveData(again.data(), again.size(), back, notes)) std::abort();
  back.version = d.version;  // the writer always writes the current version
  if (d.version < 3) back.clockSourceID = d.clockSourceID;
  if (!(back == d)) std::abort();
  return 0;
}

// Writes seed inputs for the fuzz targets from our own writers: seeds <dir> makes <dir>/archive, <dir>/chunk,
// <dir>/stream, <dir>/pcg, <dir>/hilevel and <dir>/settings.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "highlevel/HiLevelStorage.h"
#include "model/RemoteSynthChunk.h"
#include "persist/Persist.h"
#include "persist/VaelArchiver.h"
#include "tests/persist/PcgBuilder.h"
#include "tests/persist/TestData.h"
#include "standalone/settings/SaveData.h"

using namespace Q52230;
using namespace persist_test;

namespace {

void Put(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus dir>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];

  int n = 0;
  for (const Bytes& in : {WordText(3000, 1), RandomBytes(500, 2), RecordLike(424, 20, 3), Bytes(5000, 7), Bytes{}}) {
    unsigned size = 0;
    std::unique_ptr<unsigned char[]> a(CVaelArchiver::compressData(in.data(), unsigned(in.size()), &size));
    Put(root / "archive", "seed" + std::to_string(n++), std::string(reinterpret_cast<char*>(a.get()), size));
  }

  auto image = std::make_unique<CHUNK_REMOTESYNTH>();
  std::memcpy(image->prog[0][1].b, "Seed Program", 12);
  std::memcpy(image->drumkit[3].b, "Seed Kit", 8);
  image->arppattern[7].b[44] = 0x12;
  image->mode = 2;
  const uint8_t filter[12] = {0x02, 0, 1, 0, 1, 0x01, 0, 2, 0, 1, 1, 0};
  for (FTYPE type : {FTYPE_SELECTEDBANKS, FTYPE_VSTBANK, FTYPE_PROGRAM, FTYPE_COMBI, FTYPE_MULTI, FTYPE_VSTPROGRAM,
                     FTYPE_VSTCOMBI, FTYPE_VSTMULTI, FTYPE_DRUMKIT, FTYPE_ARPPATTERN}) {
    PERSISTPARAMS p{};
    p.type = type;
    p.index = type == FTYPE_ARPPATTERN ? 12 : 3;
    p.image = image.get();
    std::memcpy(p.filter, filter, sizeof filter);
    std::stringstream out;
    if (!PersistSaveStream(out, &p)) continue;
    Put(root / "stream", "type" + std::to_string(int(type)), out.str());
    // Host chunks are the same streams, handed over as a pointer and a size.
    Put(root / "chunk", "type" + std::to_string(int(type)), out.str());
  }

  const Bytes zemra = PcgFile(0x95, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x30, 1, SIZE_PROG, Bytes(2 * SIZE_PROG, 3))),
                                            Chunk("XYZ1", 1, Bytes(10, 1)),
                                            Chunk("ARP1", 0x30, Bank("ABK1", 0x30, 0x20000, SIZE_ARPPATTERN, Bytes(3 * SIZE_ARPPATTERN, 4))),
                                            Chunk("GLB1", 0x30, Bytes(SIZE_GLOBAL, 5))}));
  const Bytes r17 = PcgFile(0x85, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x20, 0, 1788, RandomBytes(2 * 1788, 6))),
                                          Chunk("CMB1", 0x20, Bank("CBK1", 0x20, 2, 2628, RandomBytes(2628, 7))),
                                          Chunk("DKT1", 0x20, Bank("DBK1", 0x20, 0, 12824, RandomBytes(12824, 8))),
                                          Chunk("ARP1", 0x20, Bank("ABK1", 0x20, 0, 424, RandomBytes(2 * 424, 9))),
                                          Chunk("GLB1", 0x20, RandomBytes(17344, 10))}));
  for (const char* dir : {"pcg", "stream"}) {
    Put(root / dir, "zemra.pcg", Str(zemra));
    Put(root / dir, "r17.pcg", Str(r17));
  }

  // A whole macro preset store, one a byte short, and one with a target in a slot.
  theHiLevelParamStorage.fill(INIT_PRESET_HILVLPARAMSET);
  theHiLevelParamStorage[3].slot[2].SetTarget(300);
  const std::string store(reinterpret_cast<const char*>(theHiLevelParamStorage.data()), kHiLevelFileSize);
  Put(root / "hilevel", "store", store);
  Put(root / "hilevel", "short", store.substr(1));

  // The standalone editor's settings: a current file and its first layout.
  standalone::SaveData settings;
  settings.deviceName = "Seed Out";
  settings.inputs[0] = {"Port 1", "Keys", {false, 4, 1, 1, 77, 0, 0}};
  const std::vector<uint8_t> saved = standalone::EncodeSaveData(settings);
  Put(root / "settings", "current", std::string(saved.begin(), saved.end()));
  std::string first(saved.begin(), saved.begin() + standalone::kSaveDataMinSize);
  first[0] = 'c';
  Put(root / "settings", "first", first);
  return 0;
}

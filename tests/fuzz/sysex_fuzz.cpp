// System-exclusive input as the link takes it: the byte stream cut into messages at F0 and F7, each one
// classified in both directions, a dump's body reassembled in pieces of any size and unpacked, and its
// size checked against its record. Each message, piece and body goes to its reader in an allocation of
// exactly its size, so a read past its end is reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "remote/SXChunk.h"
#include "remote/SysExPack.h"
#include "remote/SysExProtocol.h"
#include "tests/fuzz/Exact.h"

using namespace Q52230;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the global channel and the piece size of the reassembly.
  const unsigned g = data[0] & 0x0F;
  const unsigned piece = 1u + (data[0] >> 4) * 37u;
  ++data;
  --size;
  size_t start = 0;
  while (start < size) {
    size_t end = start + 1;
    while (end < size && data[end] != SysEx::kStart && data[end - 1] != SysEx::kEnd) ++end;
    const fuzz::Exact message(data + start, end - start);
    const uint8_t* m = message.data();
    const size_t n = message.size();
    SysEx::ClassifyToInstrument(m, n, g);
    const SysEx::RxMessage rx = SysEx::ClassifyFromInstrument(m, n, g);
    if (rx.headSize > 0 && rx.headSize <= n) {
      size_t left = n - rx.headSize;
      if (left > 0 && m[rx.headSize + left - 1] == SysEx::kEnd) --left;
      const fuzz::Exact body(m + rx.headSize, left);
      ChunkDecode decode;
      decode.Begin();
      for (size_t at = 0; at < left; at += piece) {
        const size_t take = left - at < piece ? left - at : piece;
        const fuzz::Exact one(body.data() + at, take);
        decode.Write(one.data(), unsigned(take), at + take == left);
      }
      decode.End();
      const std::vector<uint8_t> whole = SysEx::Unpack7(body.data(), left);
      if (whole.size() != SysEx::UnpackedSize(left)) std::abort();
      SysEx::CheckDumpBody(rx, decode.Body().size());
    }
    start = end;
  }
  return 0;
}

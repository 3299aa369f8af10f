// Branding decryption on arbitrary bytes with a fixed public key: never a crash, and
// whatever comes out is at most 117 bytes per 128-byte block.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rsa_public_block.h"

namespace {

// The public half of a key made once for this target (its private half was never kept).
constexpr char kRecordHex[] =
    "00040000ab8db6292ff31ddfb0819fa916e0a0f512b4b499ae88d839f7a28ced422337195d71e29654dee7243dbb5588f4d5f9091b5e48c66e06e7c2007fd77f235f0c36a4e005745f8706f0b29771b4326f8e2e9a7b4a09cdcf59c0357175e6885010d8234f7fc78e9dfcff5d1e359f760a548978ec465f50004f3a235420c3cae9ef150000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000010001";

std::vector<uint8_t> Record() {
  const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::vector<uint8_t> bytes;
  for (size_t i = 0; kRecordHex[i] && kRecordHex[i + 1]; i += 2)
    bytes.push_back(uint8_t(nibble(kRecordHex[i]) << 4 | nibble(kRecordHex[i + 1])));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> record = Record();
  uint8_t* out = nullptr;
  size_t len = 0;
  const int rc = kestrix::rsa_public_decrypt(data, size,
                                             record.data(), record.size(), &out, &len);
  if (rc == 0) {
    if (size % 128 != 0 || len > size / 128 * 117) std::abort();
    std::free(out);
  } else if (out != nullptr) {
    std::abort();
  }
  // One block against the key, whatever its length.
  uint8_t block[128];
  size_t block_len = 0;
  if (size <= 128)
    (void)kestrix::rsa_public_block(block, &block_len, data, size, record.data());
  return 0;
}

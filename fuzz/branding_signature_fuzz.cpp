// The branding file's key text and whole-file signature record on arbitrary bytes:
// never a crash; keys that parse have their sizes and print back to the same keys; a
// record the maker's key signed verifies, and no other bytes do. The input's first
// byte chooses: even, the bytes are key-file text; odd, the rest is a branding file
// (blocks, then a record), signed by the maker when the second byte is odd.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "branding_signature.h"
#include "branding_signer.h"
#include "rsa_public_block.h"

using namespace kestrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) == 0) {
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (const std::optional<BrandingKeys> keys = ParseBrandingKeys(text)) {
      if (keys->block_key.size() != kRsaKeyRecordBytes || keys->file_key.size() != kEd25519PublicKeyBytes) std::abort();
      if (ParseBrandingKeys(BrandingKeysText(*keys)) != keys) std::abort();
    }
    return 0;
  }
  // A small RSA key: only the whole-file Ed25519 signature is under test here.
  static const BrandingSigningKeys* maker = new BrandingSigningKeys(GenerateBrandingKeys(512));
  static const BrandingKeys* public_keys = new BrandingKeys(PublicBrandingKeys(*maker));
  std::span<const uint8_t> file(data + 2 > data + size ? data + size : data + 2, size < 2 ? 0 : size - 2);
  std::vector<uint8_t> signed_file;
  const bool sign = size >= 2 && (data[1] & 1) != 0;
  if (sign) {
    // Whole blocks of the input, then the maker's record over them.
    const std::span<const uint8_t> blocks = file.first(file.size() - file.size() % kRsaBlockBytes);
    const std::vector<uint8_t> record = BrandingSignatureRecord(maker->file.get(), blocks);
    signed_file.assign(blocks.begin(), blocks.end());
    signed_file.insert(signed_file.end(), record.begin(), record.end());
    file = signed_file;
  }
  if (!HasFinalSignatureRecord(file)) {
    if (sign) std::abort();
    return 0;
  }
  const std::span<const uint8_t> blocks = file.first(file.size() - kBrandingSignatureRecordBytes);
  const std::span<const uint8_t> record = file.last(kBrandingSignatureRecordBytes);
  const bool verified = VerifyBrandingSignature(blocks, record, public_keys->file_key);
  if (verified != sign) std::abort();
  return 0;
}

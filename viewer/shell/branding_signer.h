// Makes branding files: the XML cut into 117-byte pieces, each turned into one
// 128-byte block by the RSA private-key operation with block-type-1 padding, and an
// Ed25519 signature over all the blocks (branding_signature.h). Used by the kx-brand
// tool (build and packagers) and by the tests, which make their own keys. No private
// key is ever stored in the project.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "branding_signature.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace kestrix {

struct PrivateKeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
using PrivateKey = std::unique_ptr<EVP_PKEY, PrivateKeyDeleter>;

inline constexpr size_t kBrandingPieceBytes = 117;

// A fresh RSA key pair (public exponent 65537); null on failure.
PrivateKey GenerateBrandingKey(unsigned bits = 1024);

// The 260-byte public key record the program decrypts with; empty when the key is
// not RSA or longer than 1024 bits.
std::vector<uint8_t> PublicKeyRecord(const EVP_PKEY* key);

// One block: private-key operation on `data` (at most modulus length - 11 bytes) with
// PKCS #1 type-1 padding. Empty on failure.
std::vector<uint8_t> SignBlock(EVP_PKEY* key, std::span<const uint8_t> data);
// The blocks alone: `plain` cut into 117-byte pieces, one block each. Empty on failure.
std::vector<uint8_t> SignBrandingBytes(EVP_PKEY* key, std::span<const uint8_t> plain);

// The two private keys of a branding maker: the blocks' RSA key and the whole file's
// Ed25519 key.
struct BrandingSigningKeys {
  PrivateKey block;
  PrivateKey file;
  explicit operator bool() const { return block && file; }
};
// A fresh pair (RSA of `bits`, at most 1024); empty members on failure.
BrandingSigningKeys GenerateBrandingKeys(unsigned bits = 1024);
// One PEM file holding both private keys, the RSA key first.
BrandingSigningKeys LoadBrandingKeysPem(const std::string& path, std::string* error);
bool SaveBrandingKeysPem(const BrandingSigningKeys& keys, const std::string& path);
// The public halves, as the program checks files with them; empty members on failure.
BrandingKeys PublicBrandingKeys(const BrandingSigningKeys& keys);

// The signature record over `blocks` (branding_signature.h). Empty on failure.
std::vector<uint8_t> BrandingSignatureRecord(EVP_PKEY* file_key, std::span<const uint8_t> blocks);
// The whole branding file: the blocks, then their signature record. Empty on failure.
std::vector<uint8_t> SignBrandingFile(const BrandingSigningKeys& keys, std::span<const uint8_t> plain);

}  // namespace kestrix

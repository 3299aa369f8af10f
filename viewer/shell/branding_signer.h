// Makes branding files: the XML cut into 117-byte pieces, each turned into one
// 128-byte block by the RSA private-key operation with block-type-1 padding. Used by
// the kx-brand tool (build and packagers) and by the tests, which make their own keys.
// No private key is ever stored in the project.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace kestrix {

struct PrivateKeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
using PrivateKey = std::unique_ptr<EVP_PKEY, PrivateKeyDeleter>;

inline constexpr size_t kBrandingPieceBytes = 117;

// A fresh RSA key pair (public exponent 65537); null on failure.
PrivateKey GenerateBrandingKey(unsigned bits = 1024);
// Reads a PEM private key; null (and `error` set) on failure.
PrivateKey LoadPrivateKeyPem(const std::string& path, std::string* error);
bool SavePrivateKeyPem(const EVP_PKEY* key, const std::string& path);

// The 260-byte public key record the program decrypts with; empty when the key is
// not RSA or longer than 1024 bits.
std::vector<uint8_t> PublicKeyRecord(const EVP_PKEY* key);
std::string ToHex(std::span<const uint8_t> bytes);

// One block: private-key operation on `data` (at most modulus length - 11 bytes) with
// PKCS #1 type-1 padding. Empty on failure.
std::vector<uint8_t> SignBlock(EVP_PKEY* key, std::span<const uint8_t> data);
// The whole file: `plain` cut into 117-byte pieces, one block each. Empty on failure.
std::vector<uint8_t> SignBrandingBytes(EVP_PKEY* key, std::span<const uint8_t> plain);

}  // namespace kestrix

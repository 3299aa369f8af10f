/*
 * Makes the two private keys, stores and loads them as PEM, derives the public keys, and signs
 * branding files. SignBrandingFile cuts the plain bytes into pieces, signs each into an RSA block,
 * then appends one Ed25519 record over all the blocks, so the blocks must be final before the
 * record is made. Failures travel up as empty vectors or null keys.
 */
#include "branding_signer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "rsa_public_block.h"

namespace kestrix {
namespace {

struct BignumDeleter {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumDeleter>;

struct ContextDeleter {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};

// OpenSSL allocates the number because `n` goes in null; the returned Bignum owns it.
Bignum GetParam(const EVP_PKEY* key, const char* name) {
  BIGNUM* n = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &n) != 1) return nullptr;
  return Bignum(n);
}

}  // namespace

void PrivateKeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

PrivateKey GenerateBrandingKey(unsigned bits) { return PrivateKey(EVP_RSA_gen(bits)); }

BrandingSigningKeys GenerateBrandingKeys(unsigned bits) {
  return {GenerateBrandingKey(bits), PrivateKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))};
}

BrandingSigningKeys LoadBrandingKeysPem(const std::string& path, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot open the key file " + path;
    return {};
  }
  BrandingSigningKeys keys;
  // Each read carries on where the last one stopped, so the RSA key must come first, the order
  // SaveBrandingKeysPem writes.
  keys.block.reset(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  keys.file.reset(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  ERR_clear_error();
  if (!keys.block || EVP_PKEY_get_base_id(keys.block.get()) != EVP_PKEY_RSA) {
    if (error) *error = path + " holds no RSA private key";
    return {};
  }
  if (!keys.file || EVP_PKEY_get_base_id(keys.file.get()) != EVP_PKEY_ED25519) {
    if (error) *error = path + " holds no Ed25519 key after the RSA key (make a new pair with genkey)";
    return {};
  }
  return keys;
}

bool SaveBrandingKeysPem(const BrandingSigningKeys& keys, const std::string& path) {
  // Private keys: readable by their owner alone from the start.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    return false;
  }
  bool ok = keys.block && PEM_write_PrivateKey(f, keys.block.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (ok && keys.file) ok = PEM_write_PrivateKey(f, keys.file.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose stands first so that the file is closed even after a failed write; it also flushes, so
  // a full disk may show up only here.
  return std::fclose(f) == 0 && ok;
}

// A key that is absent or cannot be exported leaves its field empty; VerifyBrandingSignature
// refuses an empty file_key by its length.
BrandingKeys PublicBrandingKeys(const BrandingSigningKeys& keys) {
  BrandingKeys out;
  if (keys.block) out.block_key = PublicKeyRecord(keys.block.get());
  size_t len = kEd25519PublicKeyBytes;
  std::vector<uint8_t> raw(len);
  if (keys.file && EVP_PKEY_get_raw_public_key(keys.file.get(), raw.data(), &len) == 1 &&
      len == kEd25519PublicKeyBytes)
    out.file_key = std::move(raw);
  return out;
}

// Layout: the bit count in 4 bytes, lowest first, then modulus and exponent in 128 bytes each,
// highest first, with zeros in front. 1024 bits are stored as 00 04 00 00; an exponent of 65537
// becomes 125 zero bytes, then 01 00 01.
std::vector<uint8_t> PublicKeyRecord(const EVP_PKEY* key) {
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return {};
  const Bignum n = GetParam(key, OSSL_PKEY_PARAM_RSA_N);
  const Bignum e = GetParam(key, OSSL_PKEY_PARAM_RSA_E);
  if (!n || !e) return {};
  const int bits = BN_num_bits(n.get());
  if (bits <= 0 || unsigned(bits) > kRsaMaxBits || BN_num_bytes(e.get()) > 128) return {};
  std::vector<uint8_t> record(kRsaKeyRecordBytes, 0);
  for (int i = 0; i < 4; ++i) record[size_t(i)] = uint8_t(unsigned(bits) >> (8 * i));
  if (BN_bn2binpad(n.get(), record.data() + 4, 128) != 128 ||
      BN_bn2binpad(e.get(), record.data() + 4 + 128, 128) != 128)
    return {};
  return record;
}

// No digest is set, so the PKCS#1 padding goes round the data itself and the public key can
// recover it from the block. The padding takes at least 11 bytes: a 1024-bit key signs at most 117
// at a time.
std::vector<uint8_t> SignBlock(EVP_PKEY* key, std::span<const uint8_t> data) {
  std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return {};
  size_t len = 0;
  // With a null buffer this call only reports the largest size; the second one sets `len` to the
  // bytes written.
  if (EVP_PKEY_sign(ctx.get(), nullptr, &len, data.data(), data.size()) != 1) return {};
  std::vector<uint8_t> block(len);
  if (EVP_PKEY_sign(ctx.get(), block.data(), &len, data.data(), data.size()) != 1) {
    ERR_clear_error();
    return {};
  }
  block.resize(len);
  return block;
}

std::vector<uint8_t> BrandingSignatureRecord(EVP_PKEY* file_key, std::span<const uint8_t> blocks) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!file_key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, file_key) != 1) return {};
  std::vector<uint8_t> record(kBrandingSignatureMagic, kBrandingSignatureMagic + sizeof kBrandingSignatureMagic);
  record.resize(kBrandingSignatureRecordBytes);
  size_t len = kEd25519SignatureBytes;
  if (EVP_DigestSign(ctx.get(), record.data() + sizeof kBrandingSignatureMagic, &len, blocks.data(),
                     blocks.size()) != 1 ||
      len != kEd25519SignatureBytes) {
    ERR_clear_error();
    return {};
  }
  return record;
}

std::vector<uint8_t> SignBrandingFile(const BrandingSigningKeys& keys, std::span<const uint8_t> plain) {
  std::vector<uint8_t> file = SignBrandingBytes(keys.block.get(), plain);
  // Empty `plain` ends here too, since it yields no blocks.
  if (file.empty()) return {};
  const std::vector<uint8_t> record = BrandingSignatureRecord(keys.file.get(), file);
  if (record.empty()) return {};
  file.insert(file.end(), record.begin(), record.end());
  return file;
}

// The last piece may be short but still fills a block: two full pieces and one byte more give
// three blocks, 384 bytes, and the 72-byte record brings the file to 456.
std::vector<uint8_t> SignBrandingBytes(EVP_PKEY* key, std::span<const uint8_t> plain) {
  std::vector<uint8_t> file;
  for (size_t offset = 0; offset < plain.size(); offset += kBrandingPieceBytes) {
    const size_t n = std::min(kBrandingPieceBytes, plain.size() - offset);
    std::vector<uint8_t> block = SignBlock(key, plain.subspan(offset, n));
    // A 2048-bit key would give 256-byte blocks and is refused here; HasFinalSignatureRecord finds
    // the record by counting in whole blocks of kRsaBlockBytes.
    if (block.size() != kRsaBlockBytes) return {};
    file.insert(file.end(), block.begin(), block.end());
  }
  return file;
}

}  // namespace kestrix

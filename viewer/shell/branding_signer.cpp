#include "branding_signer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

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

Bignum GetParam(const EVP_PKEY* key, const char* name) {
  BIGNUM* n = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &n) != 1) return nullptr;
  return Bignum(n);
}

}  // namespace

void PrivateKeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

PrivateKey GenerateBrandingKey(unsigned bits) { return PrivateKey(EVP_RSA_gen(bits)); }

PrivateKey LoadPrivateKeyPem(const std::string& path, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot open the key file " + path;
    return nullptr;
  }
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (!key && error) *error = path + " holds no PEM private key";
  return PrivateKey(key);
}

bool SavePrivateKeyPem(const EVP_PKEY* key, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(f) == 0 && ok;
}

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

std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::vector<uint8_t> SignBlock(EVP_PKEY* key, std::span<const uint8_t> data) {
  std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return {};
  size_t len = 0;
  if (EVP_PKEY_sign(ctx.get(), nullptr, &len, data.data(), data.size()) != 1) return {};
  std::vector<uint8_t> block(len);
  if (EVP_PKEY_sign(ctx.get(), block.data(), &len, data.data(), data.size()) != 1) {
    ERR_clear_error();
    return {};
  }
  block.resize(len);
  return block;
}

std::vector<uint8_t> SignBrandingBytes(EVP_PKEY* key, std::span<const uint8_t> plain) {
  std::vector<uint8_t> file;
  for (size_t offset = 0; offset < plain.size(); offset += kBrandingPieceBytes) {
    const size_t n = std::min(kBrandingPieceBytes, plain.size() - offset);
    std::vector<uint8_t> block = SignBlock(key, plain.subspan(offset, n));
    if (block.size() != kRsaBlockBytes) return {};
    file.insert(file.end(), block.begin(), block.end());
  }
  return file;
}

}  // namespace kestrix

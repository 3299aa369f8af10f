/*
 * Decides whether a detached base64 Ed25519 signature over some bytes was made by one of the given
 * publisher keys. The PEM strings are parsed first, then the signature is decoded, then each key
 * is tried until one verifies. Nothing is kept between calls, and each failing stage has its own
 * result.
 */
#include "publisher_signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

namespace kestrix::updater {
namespace {

constexpr size_t kEd25519SignatureBytes = 64;

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

std::vector<Key> ReadKeys(const std::vector<std::string>& pems) {
  std::vector<Key> keys;
  for (const std::string& pem : pems) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    if (!bio) continue;
    // One string may hold several PEM blocks. Reading stops at the end or at the first block that
    // fails to parse, keeping the keys already found.
    while (EVP_PKEY* k = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)) {
      // Takes ownership before the type test, so a key of another type is freed when skipped.
      Key key(k);
      if (EVP_PKEY_get_id(k) == EVP_PKEY_ED25519) keys.push_back(std::move(key));
    }
  }
  return keys;
}

// Strict base64 of exactly one Ed25519 signature; surrounding white space allowed.
std::optional<std::vector<unsigned char>> DecodeSignature(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r' || text.front() == ' ')) {
    text.remove_prefix(1);
  }
  // 64 bytes are 88 base64 characters ending in "==".
  if (text.size() != 88 || text.substr(86) != "==") return std::nullopt;
  // 88 characters are 22 groups of 4, each giving 3 bytes: 66. EVP_DecodeBlock counts the two
  // padding characters as zero bytes, which the resize to 64 cuts off.
  std::vector<unsigned char> out(66);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n != 66) return std::nullopt;
  out.resize(kEd25519SignatureBytes);
  return out;
}

bool Verifies(EVP_PKEY* key, std::string_view data, const std::vector<unsigned char>& sig) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 hashes internally, so the digest type must stay null and the data goes in one call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  // Failure can be 0 or negative, hence the comparison with 1.
  return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace

SignatureCheck CheckPublisherSignature(std::string_view data, std::string_view signature_base64,
                                       const std::vector<std::string>& publisher_pems) {
  const std::vector<Key> keys = ReadKeys(publisher_pems);
  if (keys.empty()) return SignatureCheck::kNoPublisherKey;
  const auto sig = DecodeSignature(signature_base64);
  if (!sig) return SignatureCheck::kMalformed;
  for (const Key& k : keys) {
    if (Verifies(k.get(), data, *sig)) return SignatureCheck::kAccepted;
  }
  return SignatureCheck::kRejected;
}

const char* SignatureCheckText(SignatureCheck c) {
  switch (c) {
    case SignatureCheck::kAccepted: return "signature ok";
    case SignatureCheck::kNoPublisherKey: return "no publisher key configured";
    case SignatureCheck::kMalformed: return "malformed signature";
    case SignatureCheck::kRejected: return "signature not made by an accepted publisher";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace kestrix::updater

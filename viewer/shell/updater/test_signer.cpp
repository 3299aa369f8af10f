/*
 * Makes an Ed25519 key pair in memory and gives out the two texts CheckPublisherSignature takes, a
 * PEM public key and a base64 signature. Each object has its own key, so two of them act as
 * different publishers.
 */
#include "test_signer.h"

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <stdexcept>
#include <vector>

namespace kestrix::updater::testing {

TestPublisher::TestPublisher() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {
  if (!key_) throw std::runtime_error("Ed25519 key generation failed");
}

std::string TestPublisher::PublicPem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_PUBKEY(bio.get(), key_.get());
  char* p = nullptr;
  // `p` points into the BIO's own buffer, so the text is copied before `bio` is freed.
  const long n = BIO_get_mem_data(bio.get(), &p);
  return std::string(p, static_cast<size_t>(n));
}

std::string TestPublisher::Sign(std::string_view data) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char sig[64];
  size_t len = sizeof sig;
  // Ed25519 takes no separate digest and signs the message in one call.
  if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(data.data()),
                     data.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  // 64 bytes need 4 * 22 = 88 characters, plus the final NUL that `n` leaves out.
  std::vector<unsigned char> b64(4 * ((len + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(b64.data(), sig, static_cast<int>(len));
  return std::string(reinterpret_cast<char*>(b64.data()), static_cast<size_t>(n));
}

}  // namespace kestrix::updater::testing

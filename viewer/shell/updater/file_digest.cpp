/*
 * Hashes a file block by block with OpenSSL and compares the result with an expected hexadecimal
 * digest; an empty string stands for any failure on the way.
 */
#include "file_digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace kestrix::updater {

std::string FileSha256(const std::string& path) {
  std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  std::vector<unsigned char> block(1 << 20);
  size_t n = 0;
  while ((n = std::fread(block.data(), 1, block.size(), f.get())) > 0) {
    if (EVP_DigestUpdate(ctx.get(), block.data(), n) != 1) return {};
  }
  // fread returns 0 at the end and on an error alike; without this test a half-read file would
  // yield the digest of its first part.
  if (std::ferror(f.get())) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // High four bits first: the byte 0xA7 gives "a7".
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

bool FileSha256Equals(const std::string& path, std::string_view hex) {
  const std::string actual = FileSha256(path);
  // A failed digest is turned away first, so it cannot equal an empty `hex`.
  if (actual.empty() || actual.size() != hex.size()) return false;
  for (size_t i = 0; i < hex.size(); ++i) {
    // Only A to F are folded, since the actual digest is lower-case.
    const char c = hex[i] >= 'A' && hex[i] <= 'F' ? static_cast<char>(hex[i] - 'A' + 'a') : hex[i];
    if (c != actual[i]) return false;
  }
  return true;
}

}  // namespace kestrix::updater

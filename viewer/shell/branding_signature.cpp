/*
 * Turns the text form of the two public keys into bytes and back, reads such text from an
 * installed file, and checks the Ed25519 signature over a branding file's blocks. Key text goes
 * through ParseBrandingKeys, which gives FromHex the exact length each value must have, so keys it
 * returns have the right sizes. HasFinalSignatureRecord looks at size and magic alone; only
 * VerifyBrandingSignature tests the contents.
 */
#include "branding_signature.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "rsa_public_block.h"

namespace kestrix {
namespace {

// Ample for the two lines, 597 bytes with their line ends, and a bound on what
// ReadInstalledBrandingKeys allocates.
constexpr size_t kMostKeyFileBytes = 4096;

// The length is compared before any digit is read, which keeps text[2 * i + 1] in range: 32 bytes
// need exactly 64 digits. "4b" gives 4 << 4 | 11, or 75.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text, size_t bytes) {
  if (text.size() != 2 * bytes) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = uint8_t(hi << 4 | lo);
  }
  return out;
}

}  // namespace

std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::string BrandingKeysText(const BrandingKeys& keys) {
  return "block " + ToHex(keys.block_key) + "\nfile " + ToHex(keys.file_key) + "\n";
}

std::optional<BrandingKeys> ParseBrandingKeys(std::string_view text) {
  std::optional<std::vector<uint8_t>> block, file;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // With no '\n' left, `end` is npos: substr takes the rest as the last line and `text` becomes
    // empty, which ends the loop.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, space), value = line.substr(space + 1);
    // The lines may come in either order. Once `block` is set, a second block line matches neither
    // branch and is refused in the final else.
    if (name == "block" && !block) {
      block = FromHex(value, kRsaKeyRecordBytes);
      if (!block) return std::nullopt;
    } else if (name == "file" && !file) {
      file = FromHex(value, kEd25519PublicKeyBytes);
      if (!file) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!block || !file) return std::nullopt;
  return BrandingKeys{std::move(*block), std::move(*file)};
}

std::optional<BrandingKeys> ReadInstalledBrandingKeys(const std::string& path, std::string* why) {
  const auto fail = [why](std::string text) -> std::optional<BrandingKeys> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  // No link is followed and the checks are made on the file that was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // O_NONBLOCK keeps the open from waiting on a FIFO, so this test gets to refuse it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(path + " is not a regular file");
  if (st.st_uid != 0) return fail(path + " is not owned by root");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return fail(path + " may be written by others than root");
  if (st.st_size <= 0 || uint64_t(st.st_size) > kMostKeyFileBytes) return fail(path + " has no key text");
  std::string text(size_t(st.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file shrank after fstat; a partial text is not parsed.
    if (got <= 0) return fail(path + " cannot be read");
    done += size_t(got);
  }
  std::optional<BrandingKeys> keys = ParseBrandingKeys(text);
  if (!keys) return fail(path + " holds no \"block\" and \"file\" keys");
  return keys;
}

bool HasFinalSignatureRecord(std::span<const uint8_t> file) {
  // The size is tested first, or the subtraction would wrap. A 200-byte file leaves 128, one
  // block; a 128-byte file leaves 56 and so has no final record.
  if (file.size() < kBrandingSignatureRecordBytes ||
      (file.size() - kBrandingSignatureRecordBytes) % kRsaBlockBytes != 0)
    return false;
  const uint8_t* record = file.data() + file.size() - kBrandingSignatureRecordBytes;
  return std::memcmp(record, kBrandingSignatureMagic, sizeof kBrandingSignatureMagic) == 0;
}

bool VerifyBrandingSignature(std::span<const uint8_t> blocks, std::span<const uint8_t> record,
                             std::span<const uint8_t> file_key) {
  if (record.size() != kBrandingSignatureRecordBytes || file_key.size() != kEd25519PublicKeyBytes ||
      std::memcmp(record.data(), kBrandingSignatureMagic, sizeof kBrandingSignatureMagic) != 0)
    return false;
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, file_key.data(), file_key.size()), &EVP_PKEY_free);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest is named and the blocks go through in a single
  // call.
  if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  const uint8_t* signature = record.data() + sizeof kBrandingSignatureMagic;
  // Compared with 1 because OpenSSL may return a negative value on an error, which would convert
  // to true.
  return EVP_DigestVerify(ctx.get(), signature, kEd25519SignatureBytes, blocks.data(), blocks.size()) == 1;
}

}  // namespace kestrix

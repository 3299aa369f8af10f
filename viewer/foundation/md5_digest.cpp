/*
 * Wraps libmd's MD5 calls in a small context interface, adds a one-shot digest and converts
 * digests to and from hexadecimal text. The one-shot function runs init, updates and final on a
 * local context. The comparison parses the text and then compares bytes, which is why letter case
 * does not matter.
 */
#include "md5_digest.h"

#include <algorithm>

void md5_init(Md5Context* context) { MD5Init(&context->ctx); }

void md5_update(Md5Context* context, const void* data, uint32_t length) {
  if (length == 0) return;
  MD5Update(&context->ctx, static_cast<const uint8_t*>(data), length);
}

void md5_final(uint8_t digest[16], Md5Context* context) {
  MD5Final(digest, &context->ctx);
  // libmd clears the context already; doing it here keeps the promise whatever
  // its version does.
  volatile uint8_t* bytes = reinterpret_cast<volatile uint8_t*>(context);
  // The volatile stores must be carried out, even when the context is not read again afterwards.
  for (size_t i = 0; i < sizeof(*context); ++i) bytes[i] = 0;
}

Md5Digest md5_of(std::string_view data) {
  Md5Context context;
  md5_init(&context);
  // Pieces below 4 GiB, as the 32-bit length asks.
  constexpr size_t kPiece = 1u << 30;
  // An empty message skips the loop and gets the digest of zero bytes.
  for (size_t at = 0; at < data.size(); at += kPiece) {
    const size_t n = std::min(kPiece, data.size() - at);
    md5_update(&context, data.data() + at, static_cast<uint32_t>(n));
  }
  Md5Digest digest{};
  md5_final(digest.data(), &context);
  return digest;
}

std::string md5_to_hex(const Md5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (uint8_t b : digest) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool md5_from_hex(std::string_view text, Md5Digest* digest) {
  if (text.size() != 32) return false;
  // Parsing into a local keeps the caller's digest intact when a bad digit turns up halfway.
  Md5Digest out{};
  for (size_t i = 0; i < 16; ++i) {
    const int hi = hex_value(text[2 * i]);
    const int lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The digits "9f" give 9 * 16 + 15 = 159.
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  *digest = out;
  return true;
}

bool md5_matches_hex(const Md5Digest& digest, std::string_view text) {
  Md5Digest parsed{};
  return md5_from_hex(text, &parsed) && parsed == digest;
}

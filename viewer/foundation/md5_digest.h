#pragma once
// MD5 (RFC 1321) in the shape of the RFC's reference interface, over libmd.
// A context is good for one message: md5_init, any number of md5_update, one
// md5_final, which leaves the context all zeros. Contexts share nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <md5.h>

struct Md5Context {
  MD5_CTX ctx;
};

using Md5Digest = std::array<uint8_t, 16>;

void md5_init(Md5Context* context);
// A length of 0 changes nothing; data over 4 GiB is fed in several calls.
void md5_update(Md5Context* context, const void* data, uint32_t length);
// Pads, writes the 16-byte digest and clears the whole context.
void md5_final(uint8_t digest[16], Md5Context* context);

// One-shot digest of a whole buffer.
Md5Digest md5_of(std::string_view data);

// 32 lower-case hexadecimal digits in digest order.
std::string md5_to_hex(const Md5Digest& digest);
// Reads 32 hexadecimal digits of either case; false (digest untouched) otherwise.
bool md5_from_hex(std::string_view text, Md5Digest* digest);
// Compares a digest with its text form, accepting upper- and lower-case digits.
bool md5_matches_hex(const Md5Digest& digest, std::string_view text);

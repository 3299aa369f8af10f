// Opens the branding file: RSA public-key recovery of 128-byte blocks made with the
// maker's private key (raw signature operation, PKCS #1 v1.5 block type 1).
// Self-contained arithmetic with 64-bit digits and a 1024-bit maximum modulus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrix {

// Public key record, 260 bytes: bits (u32 little-endian, at most 1024), modulus and
// exponent as 128 big-endian bytes each, right-aligned.
inline constexpr size_t kRsaKeyRecordBytes = 260;
inline constexpr size_t kRsaBlockBytes = 128;
inline constexpr unsigned kRsaMaxBits = 1024;

inline constexpr int kRsaDataError = 1025;    // not below the modulus, or bad padding
inline constexpr int kRsaLengthError = 1030;  // input longer than the modulus

// Decrypts and unpads one block into `output` (room for the modulus length);
// `output_len` receives the plaintext length. Returns 0, kRsaDataError or
// kRsaLengthError; on error nothing is written to `output_len`.
int rsa_public_block(uint8_t* output, size_t* output_len, const uint8_t* input,
                     size_t input_len, const uint8_t* key_record);

// Decrypts `input_len` bytes (a non-zero multiple of 128) block by block with the
// 260-byte key record. On success returns 0 and hands out a malloc'ed block (free
// with free()) holding the joined plaintexts and their total length; on any failure
// (null pointer, bad length, any block error) returns -1 and hands out nothing.
int rsa_public_decrypt(const uint8_t* input, size_t input_len, const uint8_t* key_record,
                       size_t key_record_len, uint8_t** output, size_t* output_len);

}  // namespace kestrix

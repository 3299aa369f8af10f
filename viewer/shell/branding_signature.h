// The whole-file signature of a branding file. Each 128-byte block is recovered on its
// own, so blocks of two files made with the same key could be recombined, reordered or
// dropped; one Ed25519 signature over all the blocks, in order, binds them into one
// file. It follows the blocks as a final record, or lies in a detached file of the
// same record beside the branding file ("<name>.sig"). Qt-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// The record: 8 bytes of magic, then the 64-byte signature over every byte before it.
inline constexpr char kBrandingSignatureMagic[8] = {'K', 'X', 'E', 'D', 'S', 'I', 'G', '1'};
inline constexpr size_t kEd25519SignatureBytes = 64;
inline constexpr size_t kBrandingSignatureRecordBytes = sizeof kBrandingSignatureMagic + kEd25519SignatureBytes;
inline constexpr size_t kEd25519PublicKeyBytes = 32;

// The keys a branding file is checked with.
struct BrandingKeys {
  std::vector<uint8_t> block_key;  // the 260-byte public key record of the blocks
  std::vector<uint8_t> file_key;   // the Ed25519 public key of the whole-file signature
  bool operator==(const BrandingKeys&) const = default;
};

// Lower-case hex digits, two per byte.
std::string ToHex(std::span<const uint8_t> bytes);

// The text form, as the signing tool prints it and the installed key file holds it:
//   block <520 hex digits>
//   file <64 hex digits>
std::string BrandingKeysText(const BrandingKeys& keys);
// Empty unless both lines are there, each once, of the right length.
std::optional<BrandingKeys> ParseBrandingKeys(std::string_view text);

// The keys in the installed file at `path`, which counts only as root's own: a regular
// file (not a link) owned by root that neither its group nor others may write. Empty
// otherwise, with `why` saying what was wrong.
std::optional<BrandingKeys> ReadInstalledBrandingKeys(const std::string& path, std::string* why);

// True when `file` ends with a signature record (the block part is then a whole
// number of blocks).
bool HasFinalSignatureRecord(std::span<const uint8_t> file);
// True when `record` is a signature record whose signature, made with `file_key`,
// covers exactly `blocks`.
bool VerifyBrandingSignature(std::span<const uint8_t> blocks, std::span<const uint8_t> record,
                             std::span<const uint8_t> file_key);

}  // namespace kestrix

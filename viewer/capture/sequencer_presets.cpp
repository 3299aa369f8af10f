/*
 * Turns preset lists into a digest-guarded byte block and back. Writing puts down the identifier,
 * leaves a gap for the digest, appends the body and fills the gap last; reading checks identifier
 * and digest first, then walks the body. Both directions share the offsets and the digest routine,
 * so a layout change has to be made on both sides. Counts found in the body are held against the
 * bytes left before memory is taken for them.
 */
#include "capture/sequencer_presets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "foundation/profile_store.h"
#include "md5_digest.h"

namespace kestrix {

namespace {

// {C38CB8B0-C447-4AF7-8154-689C4EFD0F61} in its binary order.
constexpr std::array<uint8_t, 16> kFormatId = {0xb0, 0xb8, 0x8c, 0xc3, 0x47, 0xc4, 0xf7, 0x4a,
                                               0x81, 0x54, 0x68, 0x9c, 0x4e, 0xfd, 0x0f, 0x61};
// The identifier fills bytes 0 to 15, the digest 16 to 31. The header size also takes in the first
// four body bytes, the preset count.
constexpr size_t kDigestOffset = 16;
constexpr size_t kBodyOffset = 32;
constexpr size_t kHeaderSize = 36;
// The least a preset takes: its name length and its row count.
constexpr size_t kEmptyPresetSize = 8;
constexpr size_t kRowSize = 12;
constexpr int kMaxNameLength = 255;

// Low byte first on every host: 1000 (0x3E8) goes out as E8 03 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Needs length >= kBodyOffset, or the subtraction wraps. The preset count is covered by the
// digest; the identifier is not.
Md5Digest DigestOfBody(const uint8_t* bytes, size_t length) {
  return md5_of(std::string_view(reinterpret_cast<const char*>(bytes) + kBodyOffset, length - kBodyOffset));
}

// Reads forward through the body; every read checks what remains first.
class BodyReader {
 public:
  BodyReader(const uint8_t* bytes, size_t length) : p_(bytes), end_(bytes + length) {}
  size_t Remaining() const { return size_t(end_ - p_); }
  bool U32(uint32_t* v) {
    if (Remaining() < 4) return false;
    *v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    p_ += 4;
    return true;
  }
  bool Name(uint32_t units, QString* name) {
    // Dividing what remains, instead of doubling units, cannot overflow: with 94 bytes left at
    // most 47 units pass. A refusal leaves the name untouched.
    if (units > Remaining() / 2) return false;
    name->resize(qsizetype(units));
    for (uint32_t i = 0; i < units; ++i) (*name)[qsizetype(i)] = QChar(char16_t(p_[2 * i] | p_[2 * i + 1] << 8));
    p_ += 2 * size_t(units);
    return true;
  }
  bool Rows(uint32_t count, std::vector<SequencerStep>* rows) {
    if (count > Remaining() / kRowSize) return false;
    rows->resize(count);
    // The results can be ignored, since the check above covers all twelve bytes of each row.
    for (SequencerStep& row : *rows) {
      U32(&row.exposure);
      U32(&row.gain);
      U32(&row.delay);
    }
    return true;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace

std::vector<uint8_t> SerializeSequencerPresets(const std::vector<SequencerPreset>& presets) {
  std::vector<uint8_t> out(kFormatId.begin(), kFormatId.end());
  out.resize(kBodyOffset, 0);
  PutU32(out, uint32_t(presets.size()));
  for (const SequencerPreset& preset : presets) {
    // The cut comes before the length is written, so the stored length always matches the units
    // that follow.
    const QString name = preset.name.left(kMaxNameLength);
    PutU32(out, uint32_t(name.size()));
    for (QChar c : name) {
      out.push_back(uint8_t(c.unicode()));
      out.push_back(uint8_t(c.unicode() >> 8));
    }
    PutU32(out, uint32_t(preset.rows.size()));
    for (const SequencerStep& row : preset.rows) {
      PutU32(out, row.exposure);
      PutU32(out, row.gain);
      PutU32(out, row.delay);
    }
  }
  const Md5Digest digest = DigestOfBody(out.data(), out.size());
  std::copy(digest.begin(), digest.end(), out.begin() + kDigestOffset);
  return out;
}

namespace {

// None for a value that is not a preset list of ours.
std::optional<std::vector<SequencerPreset>> ReadPresets(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length < kHeaderSize) return std::nullopt;
  if (!std::equal(kFormatId.begin(), kFormatId.end(), bytes)) return std::nullopt;
  const Md5Digest digest = DigestOfBody(bytes, length);
  if (std::memcmp(digest.data(), bytes + kDigestOffset, digest.size()) != 0) return std::nullopt;

  BodyReader reader(bytes + kBodyOffset, length - kBodyOffset);
  uint32_t count = 0;
  // Cannot fail: kHeaderSize guarantees these four bytes.
  reader.U32(&count);
  // The count is checked against the bytes before the list is made.
  if (count > reader.Remaining() / kEmptyPresetSize) return std::nullopt;
  std::vector<SequencerPreset> presets(count);
  for (SequencerPreset& preset : presets) {
    uint32_t units = 0;
    uint32_t rows = 0;
    if (!reader.U32(&units) || !reader.Name(units, &preset.name)) break;
    if (!reader.U32(&rows) || !reader.Rows(rows, &preset.rows)) break;
  }
  return presets;
}

}  // namespace

std::vector<SequencerPreset> ParseSequencerPresets(const uint8_t* bytes, size_t length) {
  return ReadPresets(bytes, length).value_or(std::vector<SequencerPreset>{});
}

bool LoadSequencerPresets(const ProfileStore& profile, std::vector<SequencerPreset>* presets) {
  const std::optional<std::vector<uint8_t>> value = profile.GetProfileBinary("Sequencer", "save");
  if (!value || value->size() <= kBodyOffset) return false;
  // Not ParseSequencerPresets, whose empty list would not tell a refused value from a valid list
  // without presets.
  std::optional<std::vector<SequencerPreset>> parsed = ReadPresets(value->data(), value->size());
  if (!parsed) return false;
  *presets = std::move(*parsed);
  return true;
}

}  // namespace kestrix

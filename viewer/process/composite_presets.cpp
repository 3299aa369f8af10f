/*
 * Turns a list of colour composite presets into a byte blob that carries its own digest, reads
 * such blobs back, and copies presets to and from a scene. Writing appends through ByteWriter to
 * one growing vector and fills in the digest last; reading checks size, format and digest before
 * ByteCursor parses the body. The cursor's failure flag is sticky, so ReadPreset and ReadChannel
 * can run several reads and test ok() once. The file and profile functions wrap this pair, while
 * PresetOfScene and ApplyPreset are the two directions between scene and preset.
 */
#include "composite_presets.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "foundation/profile_store.h"
#include "md5_digest.h"
#include "win/guid.h"
#include "win/text.h"

namespace kestrix::composite {

namespace {

// The format GUIDs by version: 1, 2, 3.
const win::GUID kFormats[3] = {
    {0x522E8824, 0x2842, 0x4A63, {0xB2, 0x19, 0x95, 0x16, 0x07, 0x88, 0x5D, 0xF9}},
    {0x63DBAD50, 0xE8A3, 0x47BB, {0x9C, 0x49, 0xC7, 0xE1, 0xAC, 0x68, 0x87, 0x70}},
    {0xB61AAF9C, 0xEE7D, 0x4C46, {0xAB, 0x56, 0x85, 0x88, 0x79, 0x57, 0x90, 0xB2}},
};
constexpr int kWrittenVersion = 3;

constexpr size_t kDigestOffset = 16;
constexpr size_t kBodyOffset = 32;
// 16 GUID bytes, 16 digest bytes and the 4-byte preset count.
constexpr size_t kHeaderBytes = 36;
// The least a preset takes: an empty name, five values and a channel count.
constexpr size_t kLeastPresetBytes = 4 + 5 * 4 + 4;
// A channel's fields by version, and the dye name's length in version 3.
constexpr size_t kChannelFields[3] = {7, 10, 10};

constexpr const char* kSection = "ColorComposite";

// Needs a length of at least kBodyOffset, or the subtraction wraps; both callers ensure it. The
// digest field lies outside the hashed range, so it can be filled in afterwards. The GUID is not
// covered either.
Md5Digest DigestOfBody(const uint8_t* data, size_t length) {
  return md5_of(std::string_view(reinterpret_cast<const char*>(data) + kBodyOffset, length - kBodyOffset));
}

// Reads forward through bytes it never passes: a read that would run past the end
// fails, and so does every later one.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Remaining() const { return ok_ ? bytes_.size() - at_ : 0; }
  bool ok() const { return ok_; }

  // Shifts make the result independent of the host's byte order and of alignment. A failed read
  // gives 0, which looks like a stored 0, so callers have to ask ok().
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
  }
  int32_t I32() { return int32_t(U32()); }
  // A length-prefixed UTF-16LE text, as UTF-8.
  std::string Text() {
    const uint32_t units = U32();
    // Comparing with half the remaining bytes keeps the doubling out of the test: with 4 bytes
    // left, 2 units are accepted and 3 refused.
    if (!ok_ || units > Remaining() / 2) {
      ok_ = false;
      return {};
    }
    return win::Utf16LeToUtf8(std::span<const uint8_t>(Take(size_t(units) * 2), size_t(units) * 2), false);
  }
  // A count of items of at least `least` bytes each, refused when they cannot fit.
  uint32_t Count(size_t least) {
    const uint32_t n = U32();
    // Dividing avoids a product that could overflow. With 100 bytes left and a least size of 44, a
    // count of 2 passes and 3 fails.
    if (ok_ && n > Remaining() / least) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  const uint8_t* Take(size_t n) {
    // at_ never exceeds the size, so this subtraction cannot wrap, whereas at_ + n could for a
    // huge n.
    if (!ok_ || n > bytes_.size() - at_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void Text(const std::string& utf8) {
    const std::vector<uint8_t> units = win::Utf8ToUtf16Le(utf8);
    U32(uint32_t(units.size() / 2));
    out_.insert(out_.end(), units.begin(), units.end());
  }

 private:
  // Held by reference: the vector must outlive the writer, and what it already contains stays in
  // front of the appended bytes.
  std::vector<uint8_t>& out_;
};

// The version's channel: its int32 fields in order, then (version 3) the dye name.
bool ReadChannel(ByteCursor& in, int version, CompositePresetChannel& c) {
  // The stored order, which WriteCompositePresets repeats by hand; the two must change together.
  // Version 1 stops after background, so the last three fields keep their default 0.
  int32_t* const fields[10] = {&c.colour,  &c.brightness, &c.contrast,     &c.gamma, &c.offsetX,
                               &c.offsetY, &c.background, &c.autoExposure, &c.exposureTime, &c.gain};
  for (size_t i = 0; i < kChannelFields[version - 1]; ++i) *fields[i] = in.I32();
  if (version == 3) c.dyeName = in.Text();
  return in.ok();
}

bool ReadPreset(ByteCursor& in, int version, CompositePreset& p) {
  p.name = in.Text();
  for (int32_t* v : {&p.brightness, &p.contrast, &p.gamma, &p.offsetX, &p.offsetY}) *v = in.I32();
  // The least one channel takes: 28 bytes in version 1, 40 in version 2 and 44 in version 3, where
  // even an empty dye name has its length.
  const size_t channelBytes = kChannelFields[version - 1] * 4 + (version == 3 ? 4 : 0);
  const uint32_t count = in.Count(channelBytes);
  // Tested before the resize, so storage is made only for a count that Count found to fit in the
  // bytes left.
  if (!in.ok()) return false;
  p.channels.resize(count);
  for (CompositePresetChannel& c : p.channels)
    if (!ReadChannel(in, version, c)) return false;
  return true;
}

// The limit counts UTF-16 units, not UTF-8 bytes. With a limit of 201, a pair whose first half is
// unit 201 is dropped whole, leaving 200.
std::string CutToUnits(const std::string& utf8, size_t units) {
  std::u16string wide = win::Utf8ToUtf16(utf8);
  if (wide.size() <= units) return utf8;
  // Never half a surrogate pair.
  if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
  wide.resize(units);
  return win::Utf16ToUtf8(wide);
}

// Shared by CanSavePreset and PresetOfScene, so the check before saving and the save itself look
// at the same channels.
bool Rendered(const CompositeChannel& c) { return c.listed && c.enabled; }

}  // namespace

std::vector<uint8_t> WriteCompositePresets(const std::vector<CompositePreset>& presets) {
  // Room for the GUID and the digest; the digest's half stays zero until the body is complete.
  std::vector<uint8_t> out(kBodyOffset, 0);
  win::WriteGuid(kFormats[kWrittenVersion - 1], out.data());
  ByteWriter w(out);
  w.U32(uint32_t(presets.size()));
  for (const CompositePreset& p : presets) {
    w.Text(p.name);
    for (int32_t v : {p.brightness, p.contrast, p.gamma, p.offsetX, p.offsetY}) w.I32(v);
    w.U32(uint32_t(p.channels.size()));
    for (const CompositePresetChannel& c : p.channels) {
      for (int32_t v : {c.colour, c.brightness, c.contrast, c.gamma, c.offsetX, c.offsetY, c.background,
                        c.autoExposure, c.exposureTime, c.gain})
        w.I32(v);
      w.Text(c.dyeName);
    }
  }
  // Comes last because it covers every byte from the count on: a later change to the body would
  // make the reader refuse the blob.
  const Md5Digest digest = DigestOfBody(out.data(), out.size());
  std::copy(digest.begin(), digest.end(), out.begin() + kDigestOffset);
  return out;
}

std::vector<CompositePreset> ReadCompositePresets(const uint8_t* data, size_t length) {
  // Has to precede DigestOfBody, whose subtraction needs 32 bytes or more, and ensures that the
  // cursor finds the 4 count bytes.
  if (!data || length < kHeaderBytes) return {};
  const win::GUID format = win::ReadGuid(data);
  const auto known = std::find(std::begin(kFormats), std::end(kFormats), format);
  if (known == std::end(kFormats)) return {};
  const int version = int(known - std::begin(kFormats)) + 1;
  const Md5Digest digest = DigestOfBody(data, length);
  if (std::memcmp(digest.data(), data + kDigestOffset, digest.size()) != 0) return {};

  ByteCursor in(std::span<const uint8_t>(data + kBodyOffset, length - kBodyOffset));
  // A count whose presets cannot fit is read as far as they go: never trusted for storage.
  const uint32_t count = in.U32();
  std::vector<CompositePreset> presets;
  // With 106 bytes left and a stored count of 4294967295 this reserves 106 / 28 = 3 entries. The
  // loop runs towards the stored count but ends at the first preset that fails.
  presets.reserve(std::min<size_t>(count, in.Remaining() / kLeastPresetBytes));
  for (uint32_t i = 0; i < count; ++i) {
    CompositePreset p;
    // The half-read preset is dropped and the earlier ones are kept. Bytes after the last counted
    // preset are ignored.
    if (!ReadPreset(in, version, p)) break;
    presets.push_back(std::move(p));
  }
  return presets;
}

std::vector<CompositePreset> ImportCompositePresets(const std::vector<uint8_t>& file) {
  // Sizes of 33 to 35 bytes pass here and are refused by ReadCompositePresets.
  if (file.size() <= kBodyOffset) return {};
  std::vector<CompositePreset> presets = ReadCompositePresets(file.data(), file.size());
  if (presets.size() > kMaxCompositePresets) presets.resize(kMaxCompositePresets);
  return presets;
}

// A missing value and a damaged one both give an empty list, so the caller cannot tell them apart.
// Unlike an import, the list is not cut to kMaxCompositePresets.
std::vector<CompositePreset> LoadCompositePresets(const ProfileStore& profile) {
  const std::optional<std::vector<uint8_t>> value = profile.GetProfileBinary(kSection, "save");
  if (!value || value->size() <= kBodyOffset) return {};
  return ReadCompositePresets(value->data(), value->size());
}

// Replaces the whole stored list; an empty list is written as a 36-byte blob.
bool StoreCompositePresets(ProfileStore& profile, const std::vector<CompositePreset>& presets) {
  return profile.WriteProfileBinary(kSection, "save", WriteCompositePresets(presets));
}

bool LoadApplyExposure(const ProfileStore& profile) { return profile.GetProfileInt(kSection, "expo", 1) != 0; }

void StoreApplyExposure(ProfileStore& profile, bool on) { profile.WriteProfileInt(kSection, "expo", on ? 1 : 0); }

bool CanSavePreset(const std::vector<CompositePreset>& presets, const CompositeScene& scene, bool exposureControl) {
  if (presets.size() >= kMaxCompositePresets) return false;
  bool any = false;
  for (const CompositeChannel& c : scene.channels) {
    if (!Rendered(c)) continue;
    // One rendered channel awaiting capture is enough to refuse, even when earlier ones have
    // passed.
    if (exposureControl && c.awaitingCapture) return false;
    any = true;
  }
  return any;
}

CompositePreset PresetOfScene(const CompositeScene& scene, const std::string& name) {
  CompositePreset p;
  p.name = name;
  p.brightness = scene.tone.brightness;
  p.contrast = scene.tone.contrast;
  p.gamma = scene.tone.gamma;
  p.offsetX = scene.offsetX;
  p.offsetY = scene.offsetY;
  for (const CompositeChannel& c : scene.channels) {
    if (!Rendered(c)) continue;
    // Positional initialisation: the values have to follow the field order of
    // CompositePresetChannel, and two swapped integers would still compile. ApplyPreset casts the
    // exposure values back to unsigned.
    p.channels.push_back({int32_t(c.colour), c.tone.brightness, c.tone.contrast, c.tone.gamma, c.offsetX, c.offsetY,
                          c.background ? 1 : 0, int32_t(c.autoExposure), int32_t(c.exposureTime), int32_t(c.gain),
                          c.dyeName});
  }
  return p;
}

// The same count rule that ApplyPreset enforces; if the two differed, an enabled entry could do
// nothing.
bool PresetLoadable(const CompositePreset& preset, const CompositeScene& scene, bool live) {
  return live || preset.channels.size() == scene.channels.size();
}

bool ApplyPreset(const CompositePreset& preset, CompositeScene& scene, bool live) {
  if (live) {
    for (CompositeChannel& c : scene.channels) {
      c.image.reset();
      c.awaitingCapture = true;
    }
    // Either this cut or the loop below acts, not both: for a preset of 3 channels, a scene of 5
    // loses its last two and a scene of 1 gains two.
    if (scene.channels.size() > preset.channels.size()) scene.channels.resize(preset.channels.size());
    while (scene.channels.size() < preset.channels.size()) {
      CompositeChannel added;
      added.awaitingCapture = true;
      added.listed = true;
      added.colour = 0;
      scene.channels.push_back(std::move(added));
    }
  }
  // Tested before the first assignment below, so a refusal in image mode leaves the scene as it
  // was. After the live branch the counts are equal.
  if (scene.channels.size() != preset.channels.size()) return false;
  scene.tone = {preset.brightness, preset.contrast, preset.gamma};
  scene.offsetX = preset.offsetX;
  scene.offsetY = preset.offsetY;
  for (size_t i = 0; i < preset.channels.size(); ++i) {
    const CompositePresetChannel& e = preset.channels[i];
    CompositeChannel& c = scene.channels[i];
    // Set before the colour, which depends on it. Any nonzero stored value counts as background.
    c.background = e.background != 0;
    // Only the colour's three bytes: a stored -1 would read as "no channel awaits
    // capture" once it became the live colour.
    c.colour = c.background ? kWhite : uint32_t(e.colour) & kWhite;
    c.tone = {e.brightness, e.contrast, e.gamma};
    c.offsetX = e.offsetX;
    c.offsetY = e.offsetY;
    c.autoExposure = uint32_t(e.autoExposure);
    c.exposureTime = uint32_t(e.exposureTime);
    c.gain = uint32_t(e.gain);
    c.listed = true;
    c.enabled = true;
    c.dyeName = CutToUnits(e.dyeName, kMaxDyeNameCharacters);
  }
  return true;
}

}  // namespace kestrix::composite

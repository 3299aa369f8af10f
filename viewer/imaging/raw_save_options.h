#pragma once
// The options of the raw writer of live capture: byte order, zero padding and the
// layout of the file header, and their stored forms in the profile ("Settings":
// "RawByteOrder", "RawStretch" and the digest-guarded JSON text "traw"). Qt-free.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class ProfileStore;

namespace kestrix {

// Fields the raw file header may hold, in the numbering stored in the options.
enum class RawHeaderKind : uint8_t { Width, Height, Bayer, Bitdepth, ExpoTime, ExpoGain };
inline constexpr size_t kRawHeaderKinds = 6;

// One header field: its kind and its byte count (0: left out of the header).
struct RawHeaderEntry {
  uint8_t kind = 0;
  uint8_t bytes = 0;
  bool operator==(const RawHeaderEntry&) const = default;
};
using RawLayout = std::array<RawHeaderEntry, kRawHeaderKinds>;

// 4 + 4 + 6 x 2 bytes, the form the raw writer keeps.
struct RawSaveOptions {
  int32_t zeroPadding = 1;  // 1: samples shifted to the top of their 16-bit word
  int32_t byteOrder = 0;    // 0 little-endian, 1 big-endian
  RawLayout layout{};
};
static_assert(sizeof(RawSaveOptions) == 20);

struct RawHeaderKindInfo {
  std::string_view labelKey;  // language key of the dialog's label
  std::string_view jsonName;  // name in the stored JSON text
  uint8_t allowedBytes;       // bit n set: n bytes allowed (0 always is)
};
// Indexed by kind; a kind outside the table reads as Width.
const RawHeaderKindInfo& RawHeaderKindInfoOf(uint8_t kind);
// True when the kind may take this byte count (0 always).
bool RawHeaderAllows(uint8_t kind, uint8_t bytes);

// The six kinds in order, all left out.
RawLayout DefaultRawLayout();
RawSaveOptions DefaultRawSaveOptions();

// The stored block: MD5 of the JSON text, then the text (an array of
// {"b": count, "e": name}, indented by 4).
std::vector<uint8_t> SerializeRawLayout(const RawLayout& layout);
// The entries of a stored block; empty when the digest does not match, the text is
// no JSON array or an element cannot be read.
std::vector<RawHeaderEntry> ParseRawLayout(const uint8_t* data, size_t size);

// The options as start-up reads them: both numbers clamped to 0..1, the layout when
// "traw" holds exactly six readable entries, else the default layout.
RawSaveOptions LoadRawSaveOptions(const ProfileStore& profile);
// Writes "RawByteOrder", "RawStretch" when `withZeroPadding`, and "traw".
void StoreRawSaveOptions(const RawSaveOptions& options, bool withZeroPadding,
                         ProfileStore& profile);

// A number of the capture engine's own settings ("SerByteOrder", "SerStretch"): the
// stored integer, or 1 when it is missing or not an integer.
int ReadCaptureEngineDword(const ProfileStore& profile, std::string_view name);
bool WriteCaptureEngineDword(ProfileStore& profile, std::string_view name, int value);

}  // namespace kestrix

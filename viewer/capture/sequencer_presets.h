#pragma once
// The sequencer's stored form: named presets of exposure, gain and delay rows,
// in one binary profile value per list (the named presets, or the current
// sequence of one camera model), guarded by a format identifier and an MD5 digest.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

class ProfileStore;

namespace kestrix {

// One row; 0 exposure or gain: the nearest earlier row's value.
struct SequencerStep {
  uint32_t exposure = 0;  // microseconds
  uint32_t gain = 0;
  uint32_t delay = 0;  // milliseconds
  friend bool operator==(const SequencerStep&, const SequencerStep&) = default;
};

// Row 0 is the camera's current setting: only its delay is the user's.
struct SequencerPreset {
  QString name;  // at most 255 characters
  std::vector<SequencerStep> rows;
  friend bool operator==(const SequencerPreset&, const SequencerPreset&) = default;
};

inline constexpr size_t kMaxSequencerPresets = 32;

std::vector<uint8_t> SerializeSequencerPresets(const std::vector<SequencerPreset>& presets);
// Outside input: an empty list for a short, foreign or altered value, and for
// one whose preset count exceeds what its bytes can hold. A name or row list
// running past the end stops the reading; presets not reached stay empty.
std::vector<SequencerPreset> ParseSequencerPresets(const uint8_t* bytes, size_t length);
// The named presets of "Sequencer" "save"; false (list unchanged) when there is
// no usable value.
bool LoadSequencerPresets(const ProfileStore& profile, std::vector<SequencerPreset>* presets);

}  // namespace kestrix

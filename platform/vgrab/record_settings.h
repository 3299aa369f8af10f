// The engine's recording settings: container, codec, quality, bit-rate scale, how
// recordings are named and where they go, and the limits of the record wizard. They
// live in the settings group "vgrab" of the start-up record's company and product;
// the settings file is outside input, so every value read back is clamped to its
// range (texts: a prefix keeps only safe name characters).
//
// Threads: any thread; each call opens the settings file itself.
#pragma once

#include <cstdint>
#include <string>

#include "settings_group.h"

namespace vgrab {

enum class RecordContainer : int32_t { kSer = 0, kAvi = 1, kMp4 = 2 };
// The AVI codec; MP4 always carries H.264 (MPEG-4 part 2 without the encoder).
enum class AviCodec : int32_t { kMjpeg = 0, kUncompressed = 1 };

inline constexpr int32_t kMinQuality = 1, kMaxQuality = 100, kDefaultQuality = 90;
// Percent of the bit rate chosen from width, height and frame rate.
inline constexpr int32_t kMinBitrateScale = 10, kMaxBitrateScale = 1000, kDefaultBitrateScale = 100;
// Time-stamp styles of the engine's names (local time):
// 0 "yyyyMMdd-HHmmss", 1 "yyyyMMddHHmmss", 2 "yyyy-MM-dd_HH-mm-ss", 3 "yyyyMMdd-HHmmss-zzz".
inline constexpr int32_t kStampStyles = 4;
inline constexpr int32_t kMaxTimeLimit = 36000;     // seconds
inline constexpr int32_t kMaxFrameLimit = 1000000;  // frames
inline constexpr size_t kMaxPrefix = 64;            // characters

struct RecordSettings {
  RecordContainer container = RecordContainer::kAvi;  // of the record wizard
  AviCodec codec = AviCodec::kMjpeg;
  int32_t quality = kDefaultQuality;             // MJPEG quality, 1..100
  int32_t bitrate_scale = kDefaultBitrateScale;  // H.264 bit rate, percent
  std::string prefix = "Video";                  // name prefix; may be empty
  int32_t stamp_style = 0;
  std::string folder;       // UTF-8; empty: the user's video folder
  int32_t time_limit = 0;   // seconds, 0 none
  int32_t frame_limit = 0;  // 0 none
};

// `s` with every value inside its range (a prefix keeps letters, digits, '-', '_',
// '.' and blanks, at most kMaxPrefix characters).
RecordSettings ClampRecordSettings(RecordSettings s);

// Read (clamped) and written for an explicit owner; an empty owner reads defaults
// and writes nothing.
RecordSettings ReadRecordSettings(const SettingsOwner& owner);
void WriteRecordSettings(const SettingsOwner& owner, const RecordSettings& s);

// The same for the owner of the engine's start-up record (vgrab_init).
RecordSettings ReadRecordSettings();
void WriteRecordSettings(const RecordSettings& s);

// The folder a new recording goes to: `s.folder`, or the user's video folder.
std::string RecordFolder(const RecordSettings& s);
// The file name (without folder) of a recording started at `utc_ms` (milliseconds
// since the epoch, stamped in local time) with the extension of `container`.
std::string RecordFileName(const RecordSettings& s, int64_t utc_ms, RecordContainer container);
// ".ser", ".avi" or ".mp4".
const char* RecordExtension(RecordContainer container);

}  // namespace vgrab

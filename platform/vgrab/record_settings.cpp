/*
 * Keeps recording settings within their limits, stores and loads them through a settings owner,
 * and turns them into a folder, an extension and a file name. ClampRecordSettings is the common
 * gate: loading, saving and naming each pass through it, so a value edited by hand in the store or
 * set directly by a caller is corrected before use. The overloads without an owner work on the
 * engine's own settings.
 */
#include "record_settings.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>


namespace vgrab {
namespace {

// The limits are applied at 64 bits before narrowing: 4294967297 becomes hi, where a cast first
// would have made it 1.
int32_t clamp_int(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); }

// Explicit ASCII ranges keep the result independent of the locale; bytes of 128 and up, as in
// UTF-8 accented letters, are refused.
bool name_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
         c == '.' || c == ' ';
}

}  // namespace

// Clamping twice gives the same result as once, so callers need not know whether it has been done.
// The folder passes through unchanged.
RecordSettings ClampRecordSettings(RecordSettings s) {
  s.container = RecordContainer(clamp_int(int32_t(s.container), 0, 2));
  s.codec = AviCodec(clamp_int(int32_t(s.codec), 0, 1));
  s.quality = clamp_int(s.quality, kMinQuality, kMaxQuality);
  s.bitrate_scale = clamp_int(s.bitrate_scale, kMinBitrateScale, kMaxBitrateScale);
  // A prefix becomes part of a file name: no separators, no leading dots.
  std::string prefix;
  // For example, "../a b" loses its slash here to become "..a b", and the trim below leaves "a b".
  // The length cap counts the leading dots and spaces that are trimmed afterwards.
  for (unsigned char c : s.prefix) {
    if (name_char(c) && prefix.size() < kMaxPrefix) prefix.push_back(char(c));
  }
  const size_t first = prefix.find_first_not_of(". ");
  s.prefix = first == std::string::npos ? std::string() : prefix.substr(first);
  s.stamp_style = clamp_int(s.stamp_style, 0, kStampStyles - 1);
  s.time_limit = clamp_int(s.time_limit, 0, kMaxTimeLimit);
  s.frame_limit = clamp_int(s.frame_limit, 0, kMaxFrameLimit);
  return s;
}

RecordSettings ReadRecordSettings(const SettingsOwner& owner) {
  const RecordSettings d;
  RecordSettings s;
  s.container = RecordContainer(clamp_int(read_setting(owner, "recordcontainer", int32_t(d.container)), 0, 2));
  s.codec = AviCodec(clamp_int(read_setting(owner, "recordcodec", int32_t(d.codec)), 0, 1));
  s.quality = int32_t(std::clamp<int64_t>(read_setting(owner, "recordquality", d.quality), kMinQuality, kMaxQuality));
  s.bitrate_scale = int32_t(
      std::clamp<int64_t>(read_setting(owner, "recordbitrate", d.bitrate_scale), kMinBitrateScale, kMaxBitrateScale));
  s.prefix = read_text_setting(owner, "recordprefix", d.prefix);
  s.stamp_style = int32_t(std::clamp<int64_t>(read_setting(owner, "recordstamp", d.stamp_style), 0, kStampStyles - 1));
  s.folder = read_text_setting(owner, "recordfolder", d.folder);
  s.time_limit = int32_t(std::clamp<int64_t>(read_setting(owner, "recordtimelimit", 0), 0, kMaxTimeLimit));
  s.frame_limit = int32_t(std::clamp<int64_t>(read_setting(owner, "recordframelimit", 0), 0, kMaxFrameLimit));
  // The prefix was read as stored; this call is what filters it.
  return ClampRecordSettings(s);
}

void WriteRecordSettings(const SettingsOwner& owner, const RecordSettings& in) {
  const RecordSettings s = ClampRecordSettings(in);
  // These keys must match the ones ReadRecordSettings uses, and the enums are stored as their
  // numbers, so renumbering one changes what saved settings mean.
  write_setting(owner, "recordcontainer", int32_t(s.container));
  write_setting(owner, "recordcodec", int32_t(s.codec));
  write_setting(owner, "recordquality", s.quality);
  write_setting(owner, "recordbitrate", s.bitrate_scale);
  write_text_setting(owner, "recordprefix", s.prefix);
  write_setting(owner, "recordstamp", s.stamp_style);
  write_text_setting(owner, "recordfolder", s.folder);
  write_setting(owner, "recordtimelimit", s.time_limit);
  write_setting(owner, "recordframelimit", s.frame_limit);
}

RecordSettings ReadRecordSettings() { return ReadRecordSettings(engine_settings_owner()); }
void WriteRecordSettings(const RecordSettings& s) { WriteRecordSettings(engine_settings_owner(), s); }

// Only names the folder: nothing here creates it or checks that it exists.
std::string RecordFolder(const RecordSettings& s) {
  if (!s.folder.empty()) return s.folder;
  QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (movies.isEmpty()) movies = QDir::homePath();
  return movies.toStdString();
}

const char* RecordExtension(RecordContainer container) {
  switch (container) {
    case RecordContainer::kSer: return ".ser";
    case RecordContainer::kMp4: return ".mp4";
    case RecordContainer::kAvi: break;
  }
  // Also reached by a value outside the enum, so the result is never null.
  return ".avi";
}

// The extension follows the container argument, not s.container. Prefix "moon" with style 0 and
// kSer gives "moon_yyyyMMdd-HHmmss.ser" with the local time filled in; an empty prefix drops the
// underscore too.
std::string RecordFileName(const RecordSettings& s, int64_t utc_ms, RecordContainer container) {
  // Indexed by the stored stamp_style, so the order must stay fixed. Only the last style tells
  // apart two names made within the same second.
  static const char* const kStyles[kStampStyles] = {"yyyyMMdd-HHmmss", "yyyyMMddHHmmss", "yyyy-MM-dd_HH-mm-ss",
                                                    "yyyyMMdd-HHmmss-zzz"};
  // Clamping here keeps the style index inside the table for settings that come straight from a
  // caller.
  const RecordSettings c = ClampRecordSettings(s);
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(utc_ms).toLocalTime();
  std::string name = c.prefix;
  if (!name.empty()) name.push_back('_');
  name += when.toString(QString::fromLatin1(kStyles[c.stamp_style])).toStdString();
  return name + RecordExtension(container);
}

}  // namespace vgrab

/*
 * Turns the naming settings and a save request into a file path that is already reserved on disk.
 * BuildAutoSavePath takes one snapshot of the settings, then settles the folder, the name, the
 * extension and the format options in that order, and finally tries numbered variants until one
 * can be had. The settings and the unique-name memory have separate mutexes, so a change of
 * settings does not wait for a naming in progress. The free functions hold the rules for dates,
 * targets, extensions and measurement data and touch no shared state of the namer.
 */
#include "auto_save_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "profile_store.h"
#include "rastio/iopt.h"
#include "rastio/rastio.h"

namespace kestrix {

namespace {

// Format codes of the program's own writers.
constexpr uint32_t kFitsFormatCode = 65;
constexpr uint32_t kRawFormatCode = 66;
// JPEG keeps measurement data in segments of at most this many bytes in all.
constexpr uint32_t kJpegMeasurementLimit = 65'001;
// Ends the search for a free name: the highest number tried is 999,999.
constexpr int kMaxNumberedTries = 1'000'000;

// Both slashes are in the set, so a cleaned name cannot add a folder level.
constexpr std::string_view kForbiddenNameChars = "<>:\"/\\|?*";

// Returns a view into the caller's text, which must stay alive as long as the result is used.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char may hold for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// A cleaned name that still cannot stand as a file name: nothing, or a way upwards.
bool UsableName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// Reads the replaceable clock and not the system directly, so a virtual clock decides the date
// folders and time stamps.
win::LocalTime Now() { return win::ToLocalTime(win::CurrentClock().SystemTicks()); }

// For 16 December 2026 this gives "2026/12/16" when nested, which makes three folder levels, and
// "20261216" otherwise.
std::string DateFolder(const win::LocalTime& t, bool nested) {
  char buf[32];
  std::snprintf(buf, sizeof buf, nested ? "%04d/%02d/%02d" : "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

// Exists sends the caller on to the next number, while TooLong ends the search, since a higher
// number cannot make the name shorter.
enum class Reserve { Taken, Exists, Failed, TooLong };

// Creates the file exclusively, so no other naming (another thread or program) can
// hand out the same name before the picture is written over it.
Reserve ReserveName(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    // The descriptor is not needed further; the empty file left behind is the reservation.
    close(fd);
    return Reserve::Taken;
  }
  if (errno == EEXIST) return Reserve::Exists;
  if (errno == ENAMETOOLONG) return Reserve::TooLong;
  return Reserve::Failed;
}

// Measures bytes, not characters, for the whole path and for each part between slashes. A name of
// 255 bytes passes and one of 256 fails.
bool FitsSystemLimits(const std::string& path) {
  if (path.size() > kMaxSavePath) return false;
  size_t start = 0;
  while (start <= path.size()) {
    // For the last part find returns npos, which min turns into the path's length; start then
    // becomes length + 1 and the loop ends.
    const size_t end = std::min(path.find('/', start), path.size());
    if (end - start > kMaxSaveName) return false;
    start = end + 1;
  }
  return true;
}


}  // namespace

uint32_t FormatCodeOf(std::string_view extension, Edition edition) {
  const std::string ext = Lower(extension);
  // The edition decides before the library is asked: "fit" is 65 in the astronomy edition, but in
  // the standard one it goes to the library's own table.
  if (edition == Edition::kAstronomy && (ext == "fit" || ext == "fits")) return kFitsFormatCode;
  if (edition == Edition::kStandard && ext == "raw") return kRawFormatCode;
  if (ext.empty()) return 0;
  return Rastio_GetExtFmt(ext.c_str());
}

// The two-digit year is the remainder by 100, so 2026 gives "26". Fixed widths with leading zeros
// make names of one style sort by time.
std::string FormatTimestampName(int style, const win::LocalTime& t) {
  const unsigned y = unsigned(t.year), yy = y % 100, mo = unsigned(t.month), d = unsigned(t.day),
                 h = unsigned(t.hour), mi = unsigned(t.minute), s = unsigned(t.second),
                 ms = unsigned(t.millisecond);
  char buf[64];
  switch (style) {
    case 0: std::snprintf(buf, sizeof buf, "%02u%02u%02u%02u%02u%02u", yy, mo, d, h, mi, s); break;
    case 1: std::snprintf(buf, sizeof buf, "%04u%02u%02u%02u%02u%02u", y, mo, d, h, mi, s); break;
    case 2: std::snprintf(buf, sizeof buf, "%02u-%02u-%02u-%02u-%02u-%02u", yy, mo, d, h, mi, s); break;
    case 3: std::snprintf(buf, sizeof buf, "%04u-%02u-%02u-%02u-%02u-%02u", y, mo, d, h, mi, s); break;
    case 4: std::snprintf(buf, sizeof buf, "%04u%02u%02u%02u%02u%02u%03u", y, mo, d, h, mi, s, ms); break;
    default: std::snprintf(buf, sizeof buf, "%04u-%02u-%02u-%02u-%02u-%02u-%03u", y, mo, d, h, mi, s, ms); break;
  }
  return buf;
}

std::string MakeNumberedName(std::string_view base, int number) {
  const std::string n = "(" + std::to_string(number) + ")";
  // The last dot splits the name, so "x.y.tif" with 11 becomes "x.y(11).tif". The whole path may
  // be passed, but then the file name needs a dot of its own, or one in a folder name would be
  // taken.
  const size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return std::string(base) + n;
  return std::string(base.substr(0, dot)) + n + std::string(base.substr(dot));
}

std::string GetTitleExtSetting(const ProfileStore& profile, const char* key, std::string_view fallback) {
  // Kept in a named string because v is a view into it.
  const std::string stored = profile.GetProfileString("titleext", key, fallback);
  std::string_view v = Trim(stored);
  // The text is already trimmed, so a blank found here stands between words: "Png extra" is cut to
  // "Png" and then lowered to "png".
  const size_t blank = v.find_first_of(" \t");
  if (blank != std::string_view::npos && blank > 0) v = v.substr(0, blank);
  const std::string result = Lower(v);
  return result.empty() ? std::string(fallback) : result;
}

// Dots are kept, so "../up" becomes "..up" and ".." passes through whole. Callers that need a real
// name test the result with UsableName.
std::string CleanFileNamePart(std::string_view text) {
  std::string out;
  for (char c : Trim(text)) {
    if (kForbiddenNameChars.find(c) == std::string_view::npos) out.push_back(c);
  }
  return out;
}

AutoSaveSettings ReadAutoSaveSettings(const ProfileStore& profile, Edition edition, std::string base_folder) {
  const bool astro = edition == Edition::kAstronomy;
  AutoSaveSettings s;
  s.edition = edition;
  s.base_folder = std::move(base_folder);
  s.prefix = CleanFileNamePart(profile.GetProfileString("titleext", "title", ""));
  s.picture_ext = GetTitleExtSetting(profile, "ext", astro ? "png" : "tif");
  s.raw_ext = GetTitleExtSetting(profile, "raw", "dng");
  // Out-of-range values are pulled to the nearest end, so a stored 9 acts as 6, the counter style.
  s.name_style = std::clamp(profile.GetProfileInt("Auto", "filenameFormat", astro ? 0 : 4), 0, 6);
  s.sub_folder = astro ? std::clamp(profile.GetProfileInt("Autoastro", "Subdir", 6), 0, 7)
                       : std::clamp(profile.GetProfileInt("Auto", "Subdir", 0), 0, 2);
  s.target = profile.GetProfileString("Settings", "Target", "NA");
  // A key stored with an empty value does not get the default above, so it is mapped to "NA" here.
  if (s.target.empty()) s.target = "NA";
  s.bmp_keeps_measurements = profile.GetProfileInt("Auto", "BMP", 0) != 0;
  return s;
}

std::string AutoSaveBaseFolder(const ProfileStore& profile, Edition edition, const std::string& documents,
                               const std::string& product) {
  const std::string path =
      profile.GetProfileString(edition == Edition::kAstronomy ? "Autoastro" : "Auto", "Path", "");
  return path.empty() ? documents + "/" + product : path;
}

bool CanEmbedMeasurementData(std::string_view extension, uint32_t size) {
  // The tft name is accepted first, whatever the size, before the library is asked about the
  // format.
  return Lower(extension) == "tft" || CanEmbedMeasurementDataByFormat(extension, size);
}

bool CanEmbedMeasurementDataByFormat(std::string_view extension, uint32_t size) {
  const std::string ext = Lower(extension);
  const uint32_t format = ext.empty() ? 0 : Rastio_GetExtFmt(ext.c_str());
  // An unknown or empty extension has format 0 and no info, which the next line turns into false.
  const RASTIO_FMTINFO* info = format ? Rastio_GetFmtInfo(format) : nullptr;
  if (!info || !(info->flags & RASTIO_FMTF_MEASUREMENT)) return false;
  // The limit applies to JPEG alone and is exclusive: 65,000 bytes fit and 65,001 do not.
  return format != RASTIO_FMT_JPEG || size < kJpegMeasurementLimit;
}

std::string MeasurementFallbackExtension(bool astronomy, uint32_t size) {
  if (astronomy) return "png";
  // JPEG holds only a small block; larger measurement data goes to TIFF, which holds any.
  return size < kJpegMeasurementLimit ? "jpg" : "tif";
}

namespace {
// The chosen extension stands unless there is measurement data it cannot carry. With no data the
// first test returns at once; a "bmp" is kept only when the setting allows it.
std::string PictureExtension(const AutoSaveSettings& settings, const AutoSaveRequest& request) {
  const bool astro = settings.edition == Edition::kAstronomy;
  const std::string ext = settings.picture_ext.empty() ? (astro ? "png" : "tif") : settings.picture_ext;
  if (request.measurement_size == 0) return ext;
  if (ext == "bmp" && settings.bmp_keeps_measurements) return ext;
  if (CanEmbedMeasurementData(ext, request.measurement_size)) return ext;
  return MeasurementFallbackExtension(astro, request.measurement_size);
}

}  // namespace

// An empty result means no sub-folder. In the astronomy edition odd rules from 3 up nest the date
// and even ones write it in one piece, so for M31 rule 4 gives "M31/20261216" and rule 7
// "2026/12/16/M31".
std::string CaptureSubFolder(Edition edition, int rule, std::string_view target_name, const win::LocalTime& now) {
  if (rule <= 0) return "";
  if (edition == Edition::kStandard) return DateFolder(now, rule == 2);
  if (rule > 7) return "";
  const std::string cleaned = CleanFileNamePart(target_name);
  // "NA", an empty name, "." and ".." all count as no target, so the picture stays within the base
  // folder.
  const std::string target = target_name == "NA" || !UsableName(cleaned) ? "" : cleaned;
  if (rule == 1) return target;
  const std::string date = DateFolder(now, rule % 2 == 1);
  // Without a target rules 4 to 7 fall back to the date alone, which avoids an empty folder level.
  if (target.empty() || rule <= 3) return date;
  return rule <= 5 ? target + "/" + date : date + "/" + target;
}

// Copies the pointer under the lock. The value is const and the copy keeps it alive, so the caller
// can read it unlocked even if SetSettings swaps in another meanwhile.
std::shared_ptr<const AutoSaveSettings> AutoSaveNamer::Snapshot() const {
  std::lock_guard lock(settings_mutex_);
  return settings_;
}

void AutoSaveNamer::SetSettings(AutoSaveSettings settings) {
  // Built before the lock is taken. After the swap it holds the old settings, which are released
  // after the unlock because lock, declared later, is destroyed first.
  auto fresh = std::make_shared<const AutoSaveSettings>(std::move(settings));
  std::lock_guard lock(settings_mutex_);
  settings_.swap(fresh);
}

AutoSavePath AutoSaveNamer::BuildAutoSavePath(const AutoSaveRequest& request) {
  const std::shared_ptr<const AutoSaveSettings> snapshot = Snapshot();
  // Refers into the snapshot, which therefore has to live until the end of the call.
  const AutoSaveSettings& settings = *snapshot;
  AutoSavePath result;
  const bool astro = settings.edition == Edition::kAstronomy;

  std::string folder = request.folder.empty() ? settings.base_folder : request.folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The sub-folder comes from the current time, not from request.time, and is added to a folder
  // given in the request as well.
  const std::string sub = CaptureSubFolder(settings.edition, settings.sub_folder, settings.target, Now());
  if (!sub.empty()) folder += "/" + sub;
  // Checked before anything is created, so a path that is too long leaves no folders behind.
  if (!FitsSystemLimits(folder)) {
    result.path = folder;
    return result;
  }
  std::error_code ignored;  // a folder that cannot be made makes the save fail later
  std::filesystem::create_directories(folder, ignored);

  std::string name = CleanFileNamePart(request.name);
  if (!UsableName(name)) {
    // A request with a usable name never gets here and does not use up a counter value. Numbers
    // above 9999 simply grow wider than four digits.
    if (settings.name_style == 6) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04u", request.number ? request.number : NextPictureNumber());
      name = buf;
    } else {
      name = FormatTimestampName(settings.name_style, request.time ? *request.time : Now());
    }
  }

  const std::string ext = PictureExtension(settings, request);
  std::string file_ext;
  if (request.raw) {
    file_ext = astro ? "fit" : settings.raw_ext;
  } else if (request.deep_colour) {
    // Deep colour stays in PNG, or in FITS in the astronomy edition; a "jpg" setting, for example,
    // is saved as "tif" instead.
    const bool keeps = ext == "png" || (astro && (ext == "fit" || ext == "fits"));
    file_ext = keeps ? ext : "tif";
  } else {
    file_ext = ext;
  }
  const std::string built = folder + "/" + settings.prefix + name + "." + file_ext;

  const uint32_t code = FormatCodeOf(file_ext, settings.edition);
  if (code != 0) {
    // For the program's own two formats the code alone is written and the remaining bytes stay
    // zero. An unknown extension, code 0, leaves the whole block zero.
    if (code == kFitsFormatCode || code == kRawFormatCode) {
      std::memcpy(result.format_options, &code, sizeof code);
    } else {
      ImageInfo defaults{};
      iopt_apply_default(code, &defaults);
      std::memcpy(result.format_options, defaults.formatOptions, sizeof result.format_options);
    }
  }

  // Tries the plain name (number 0) or numbered ones from `first` until one is reserved;
  // on failure the path names what could not be had.
  const auto take_from = [&](int first, int* taken) -> bool {
    result.path = built;
    for (int n = first; n < kMaxNumberedTries; ++n) {
      const std::string candidate = n == 0 ? built : MakeNumberedName(built, n);
      result.path = candidate;
      // Tested for each candidate because the number lengthens the name: 255 bytes fit as they
      // are, but "(1)" makes them 258.
      if (!FitsSystemLimits(candidate)) return false;
      switch (ReserveName(candidate)) {
        // This continue belongs to the for loop and moves on to the next number.
        case Reserve::Exists: continue;
        case Reserve::TooLong: return false;
        case Reserve::Taken:
        case Reserve::Failed:  // an unwritable folder: the save reports it
          result.path = candidate;
          *taken = n;
          return true;
      }
    }
    return false;
  };

  int taken = 0;
  // Without the memory the search starts at the plain name each time and passes over the files
  // that exist.
  if (!request.unique_memory) {
    result.ok = take_from(0, &taken);
    return result;
  }
  // Held through the search on the disk too, so two threads naming the same base cannot start from
  // the same number.
  std::lock_guard lock(memory_mutex_);
  // A single base is remembered. Returning to an earlier one after another starts again at the
  // plain name and skips what exists.
  if (built == remembered_base_) {
    result.ok = take_from(remembered_number_, &taken);
  } else {
    remembered_base_ = built;
    result.ok = take_from(0, &taken);
  }
  // After x.tif (number 0) the next search starts at 1, so x(1).tif follows even if x.tif has been
  // deleted since.
  if (result.ok) remembered_number_ = taken + 1;
  return result;
}

}  // namespace kestrix

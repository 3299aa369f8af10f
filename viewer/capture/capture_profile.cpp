/*
 * Turns what the capture pages type or have stored into folders and file names. A typed folder
 * passes through ResolveCaptureFolder and then EnsureWritableFolder, which report their outcome in
 * a FolderCheck. The Append methods add the dated or target sub-folder, and BuildSampleLine uses
 * the same rule for its preview. The setters write to the start-up table, and naming changes go to
 * the AutoSaveNamer as well, so both must be updated together.
 */
#include "capture_profile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "profile_store.h"
#include "shell/auto_save_path.h"
#include "shell/settings_table.h"

namespace kestrix {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kForbiddenNameChars = "<>:\"/\\|?*";
constexpr std::string_view kBlanks = " \t\r\n";

// For "  night  " first is 2 and last is 6, so five characters are kept. Blank-only text has to
// return early, because npos cannot serve as a start position.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, so a char above 127 must pass through
  // unsigned char first.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Creates a folder and its parents; 0 when it exists afterwards, else the errno.
int MakeFolder(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  // An error does not count when the folder is there all the same, for example because another
  // process made it in the meantime.
  if (error && !fs::is_directory(path)) return error.value() ? error.value() : EIO;
  return 0;
}

// An empty part adds no separator: "/b" with "" stays "/b", and "" with "x" stays the relative "x"
// instead of turning into "/x". A folder already ending in '/' gets no second one.
std::string JoinFolder(const std::string& folder, const std::string& sub) {
  if (sub.empty()) return folder;
  if (folder.empty()) return sub;
  return folder.back() == '/' ? folder + sub : folder + "/" + sub;
}

}  // namespace

// Dates and times in this code are taken from here, so sub-folders and time-stamp names follow the
// program's clock and not the system calls directly.
win::LocalTime LocalNow() { return win::ToLocalTime(win::CurrentClock().SystemTicks()); }

// Empty text passes. Since '/' is refused, an accepted prefix cannot add a folder level to a file
// name.
bool IsValidNamePart(std::string_view text) { return text.find_first_of(kForbiddenNameChars) == std::string_view::npos; }

std::string KeepFirstWord(std::string_view text) {
  const size_t blank = text.find(' ');
  // Without the test for 0, a text such as " tif" would be cut down to nothing.
  if (blank == std::string_view::npos || blank == 0) return std::string(text);
  return std::string(text.substr(0, blank));
}

int FileTypeCode(std::string_view entry, Edition edition) {
  // An entry without a blank is taken whole, as substr accepts npos for a length. " tif" gives an
  // empty extension here, while KeepFirstWord keeps that text.
  std::string_view ext = entry.substr(0, entry.find(' '));
  // front() must not be called on an empty view, so the empty test comes first.
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  return int(FormatCodeOf(ext, edition));
}

const char* RecordExtension(int file_kind) {
  switch (file_kind) {
    case 1: return "avi";
    case 2: return "mp4";
    default: return "ser";
  }
}

// The fallbacks match the defaults in TimeLapseSettings, so an empty store yields the same values
// as a fresh struct. Numbers out of range are pulled to the nearest limit, such as Quality 24 to
// 25; seq_start is taken as stored.
TimeLapseSettings ReadTimeLapseSettings(const ProfileStore& p) {
  TimeLapseSettings s;
  s.avi = p.GetProfileInt("Auto", "Avi", 0) != 0;
  s.capture_all = p.GetProfileInt("Auto", "CaptureAll", 0) != 0;
  s.limit = p.GetProfileInt("Auto", "Limit", 1) != 0;
  s.slot = std::clamp(p.GetProfileInt("Auto", "Slot", 6), 1, 86400);
  s.times = std::clamp(p.GetProfileInt("Auto", "Times", 100), 1, 99999);
  s.mjpg = p.GetProfileInt("Auto", "Mjpg", 0) != 0;
  s.quality = std::clamp(p.GetProfileInt("Auto", "Quality", 100), 25, 100);
  s.frame_rate = std::clamp(p.GetProfileInt("Auto", "FrameRate", 5), 1, 30);
  s.seq_enable = p.GetProfileInt("Auto", "SeqEnable", 0) != 0;
  s.seq_start = p.GetProfileInt("Auto", "SeqStart", 1);
  return s;
}

// Values are written as given, without clamping; the limits are applied when ReadTimeLapseSettings
// reads them back. Keys and section must stay the same in both functions.
void WriteTimeLapseSettings(ProfileStore& p, const TimeLapseSettings& s) {
  p.WriteProfileInt("Auto", "Avi", s.avi);
  p.WriteProfileInt("Auto", "CaptureAll", s.capture_all);
  p.WriteProfileInt("Auto", "Limit", s.limit);
  p.WriteProfileInt("Auto", "Slot", s.slot);
  p.WriteProfileInt("Auto", "Times", s.times);
  p.WriteProfileInt("Auto", "Mjpg", s.mjpg);
  p.WriteProfileInt("Auto", "Quality", s.quality);
  p.WriteProfileInt("Auto", "FrameRate", s.frame_rate);
  p.WriteProfileInt("Auto", "SeqEnable", s.seq_enable);
  p.WriteProfileInt("Auto", "SeqStart", s.seq_start);
}

// The store, the start-up table and the namer are held by reference and must outlive this object.
// No folder is looked up here; that waits for the first request.
CaptureProfile::CaptureProfile(ProfileStore& profile, StartupSettings& startup, AutoSaveNamer& naming,
                               Edition edition, std::string documents, std::string product)
    : profile_(profile),
      startup_(startup),
      naming_(naming),
      edition_(edition),
      documents_(std::move(documents)),
      product_(std::move(product)),
      sequence_counter_(uint32_t(startup.seq_start)) {}

// The path is written in every case, also when the result is false, so a caller can still show or
// use it.
bool CaptureProfile::GetProfileFolder(std::string_view section, bool create, std::string* path) const {
  *path = profile_.GetProfileString(section, "Path", "");
  if (path->empty()) {
    if (documents_.empty()) {
      std::error_code error;
      *path = fs::current_path(error).string();
      // The current directory is given without the product's name, and `create` plays no part
      // because there is nothing to make.
      return !error;
    }
    *path = JoinFolder(documents_, product_);
  }
  // Without `create` the disk is not looked at: true does not mean that the folder exists.
  if (!create) return true;
  return MakeFolder(*path) == 0;
}

// Although const, this may create the base folder on disk. The path is returned even if that
// failed.
std::string CaptureProfile::BaseFolder() const {
  std::string base;
  GetProfileFolder(edition_ == Edition::kAstronomy ? "Autoastro" : "Auto", true, &base);
  return base;
}

FolderCheck CaptureProfile::ResolveCaptureFolder(std::string_view text, const char* error_key) const {
  FolderCheck check;
  const std::string typed = Trimmed(text);
  if (typed.empty()) {
    check.error_key = error_key;
    return check;
  }
  fs::path path = fs::path(typed).lexically_normal();
  // Normalising again after the join resolves leading ".." parts against the base: "../x" under
  // "/r/auto" becomes "/r/x". This works on the text alone and does not follow symbolic links.
  if (path.is_relative()) path = (fs::path(BaseFolder()) / path).lexically_normal();
  std::error_code error;
  // Has an effect only when the base folder is itself relative, as a stored "Path" may be.
  path = fs::absolute(path, error);
  if (error || !path.is_absolute()) {
    check.error_key = error_key;
    return check;
  }
  // Normalising keeps a final '/', so "/abs//x/" becomes "/abs/x/" and the loop then makes it
  // "/abs/x". The size test leaves the root "/" intact.
  std::string stored = path.lexically_normal().string();
  while (stored.size() > 1 && stored.back() == '/') stored.pop_back();
  check.ok = true;
  check.path = stored;
  return check;
}

// A failure sets either error_key or system_error, not both; the path is filled in whatever the
// outcome.
FolderCheck CaptureProfile::EnsureWritableFolder(const std::string& path) {
  FolderCheck check;
  check.path = path;
  if (!fs::is_directory(path)) {
    const int error = MakeFolder(path);
    // Missing rights and read-only file systems share one message. Other causes, such as a plain
    // file in the middle of the path, go back as errno.
    if (error == EACCES || error == EPERM || error == EROFS) {
      check.error_key = "ids_writabledir";
      return check;
    }
    if (error != 0) {
      check.system_error = error;
      return check;
    }
  }
  // Needed for folders that already existed, since MakeFolder was not called for them.
  if (access(path.c_str(), W_OK) != 0) {
    check.error_key = "ids_writabledir";
    return check;
  }
  check.ok = true;
  return check;
}

FolderCheck CaptureProfile::ValidateCaptureFolder(std::string_view text) const {
  const FolderCheck resolved = ResolveCaptureFolder(text, "ids_invaliddir");
  if (!resolved.ok) return resolved;
  return EnsureWritableFolder(resolved.path);
}

// The clamp turns an astronomy style such as 5 into 2. The target is fixed at "NA", so
// startup_.target has no influence here.
std::string CaptureProfile::AppendDateSubfolder(const std::string& folder, int style) const {
  return JoinFolder(folder, CaptureSubFolder(Edition::kStandard, std::clamp(style, 0, 2), "NA", LocalNow()));
}

// The target is read at each call, so a change in the start-up table shows in the next path. The
// style is passed on without a clamp.
std::string CaptureProfile::AppendAstroSubfolder(const std::string& folder, int style) const {
  return JoinFolder(folder, CaptureSubFolder(Edition::kAstronomy, style, startup_.target, LocalNow()));
}

std::string CaptureProfile::AppendSubfolder(const std::string& folder, int style) const {
  return edition_ == Edition::kAstronomy ? AppendAstroSubfolder(folder, style) : AppendDateSubfolder(folder, style);
}

void CaptureProfile::SetAutoSaveNaming(int code, int name_format, const std::optional<std::string>& extension,
                                       const std::optional<std::string>& prefix) {
  // The change is made on a copy and handed over in one SetSettings call, so a worker naming a
  // file meanwhile sees the old or the new settings, not a mixture.
  AutoSaveSettings settings = naming_.settings();
  if (prefix) settings.prefix = *prefix;
  settings.name_style = std::clamp(name_format, 0, 6);
  // With code 0 the extension is dropped, yet the prefix and name format set above still take
  // effect.
  if (extension && code != kFileTypeNone) {
    if (code == kFileTypeRaw || code == kFileTypeRawAlias) {
      settings.raw_ext = Lower(*extension);
    } else {
      settings.picture_ext = Lower(*extension);
    }
  }
  // The start-up table is what shut-down writes back.
  startup_.title_text = settings.prefix;
  startup_.filename_format = settings.name_style;
  startup_.default_ext = settings.picture_ext;
  startup_.raw_ext = settings.raw_ext;
  // Must stay last: the move empties `settings`, from which the start-up values above are copied.
  naming_.SetSettings(std::move(settings));
}

std::string CaptureProfile::QuickSaveType() const { return naming_.settings().picture_ext; }

void CaptureProfile::SetQuickSaveType(const std::string& extension) {
  AutoSaveSettings settings = naming_.settings();
  // "jpg (JPEG)" is stored as "jpg"; the raw extension is left as it was.
  settings.picture_ext = Lower(KeepFirstWord(extension));
  startup_.default_ext = settings.picture_ext;
  naming_.SetSettings(std::move(settings));
}

std::string CaptureProfile::FolderInMemory(std::string& held, std::string_view section) {
  // The profile is read only while `held` is empty. Later changes to "Path" go unnoticed, and
  // setting an empty folder makes the next call read it again.
  if (held.empty()) GetProfileFolder(section, true, &held);
  return held;
}

RecordSettings CaptureProfile::GetRecordDefaults() {
  RecordSettings r;
  r.folder = FolderInMemory(record_folder_, "Record");
  r.prefix = startup_.record_title;
  r.file_kind = startup_.record_ext;
  r.name_format = startup_.record_format;
  r.time_limit_on = startup_.b_limit_time;
  r.frame_limit_on = startup_.b_limit_frame;
  r.time_limit = startup_.limit_time;
  r.frame_limit = startup_.limit_frame;
  r.style = startup_.record_subdir;
  return r;
}

void CaptureProfile::SetRecordSettings(const RecordSettings& r) {
  record_folder_ = r.folder;
  startup_.record_title = r.prefix;
  startup_.record_ext = r.file_kind;
  startup_.record_format = r.name_format;
  startup_.b_limit_time = r.time_limit_on;
  startup_.b_limit_frame = r.frame_limit_on;
  // A number is taken over only while its limit is on. Switching the limit off with 120 in the
  // field leaves a stored 60 in place for the next time.
  if (r.time_limit_on) startup_.limit_time = r.time_limit;
  if (r.frame_limit_on) startup_.limit_frame = r.frame_limit;
  startup_.record_subdir = r.style;
}

AstroCaptureSettings CaptureProfile::GetAstroCaptureDefaults() {
  AstroCaptureSettings a;
  a.folder = FolderInMemory(astro_folder_, "Autoastro");
  a.every_frame = startup_.autoastro_all;
  a.limit_on = startup_.b_autoastro_times;
  a.count = startup_.autoastro_times;
  a.interval = startup_.autoastro_interval;
  a.style = startup_.autoastro_subdir;
  const AutoSaveSettings naming = naming_.settings();
  a.prefix = naming.prefix;
  a.name_format = naming.name_style;
  a.extension = naming.picture_ext;
  return a;
}

// The prefix, name format and extension in the block are not stored here; they go through
// SetAutoSaveNaming.
void CaptureProfile::SetAstroCaptureSettings(const AstroCaptureSettings& a) {
  astro_folder_ = a.folder;
  startup_.autoastro_all = a.every_frame;
  startup_.b_autoastro_times = a.limit_on;
  startup_.autoastro_times = a.count;
  startup_.autoastro_interval = a.interval;
  startup_.autoastro_subdir = a.style;
}

// The sub-folder depends on the current date, so a call after midnight can return, and create, a
// different folder.
std::string CaptureProfile::GetRecordFolder() {
  const std::string folder = AppendAstroSubfolder(FolderInMemory(record_folder_, "Record"), startup_.record_subdir);
  MakeFolder(folder);
  return folder;
}

std::string CaptureProfile::GetAstroCaptureFolder() {
  std::string base;
  GetProfileFolder("Autoastro", true, &base);
  const std::string folder = AppendAstroSubfolder(base, startup_.autoastro_subdir);
  MakeFolder(folder);
  return folder;
}

SampleLine CaptureProfile::BuildSampleLine(const SampleLineInput& in) const {
  SampleLine line;
  // With no valid format selected the line is neither ok nor an error: error_key stays empty and
  // there is no message to show.
  if (in.name_format < 0 || in.name_format > 6) return line;
  const std::string prefix = Trimmed(in.prefix);
  if (!IsValidNamePart(prefix)) {
    line.error_key = "ids_filenr";
    return line;
  }
  std::string name;
  if (in.name_format == 6) {
    char buf[16];
    // Four digits is the minimum width, not a limit: 17 gives "0017" and 12345 keeps all five
    // digits. Sixteen bytes hold the largest 32-bit number.
    std::snprintf(buf, sizeof buf, "%04u", unsigned(in.sequence_start.value_or(1)));
    name = buf;
  } else {
    name = FormatTimestampName(in.name_format, LocalNow());
  }
  const std::string file = prefix + name + "." + in.extension;
  line.ok = true;
  // Only text is put together: the folder is trimmed but not resolved against the base, and
  // nothing is created on disk.
  line.text = JoinFolder(AppendSubfolder(Trimmed(in.folder), in.style), file);
  return line;
}

void CaptureProfile::RestartSequenceNumbering() {
  // The next NextSequenceNumber returns this very value, as it adds one only afterwards. The
  // record counter is not touched.
  sequence_counter_ = uint32_t(startup_.seq_start);
}

}  // namespace kestrix

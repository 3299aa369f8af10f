/*
 * Reads the program's start-up settings from the profile store, repairs out-of-range values, and
 * writes a few of them back. Plain numbers and switches are driven by tables: a row names the
 * section, key, default, edition and target member, and one loop handles each table.
 * ReadStartupSettings runs the main tables first and then the settings that need their results or
 * special care. The file format table is built separately; its browse flags are stored under
 * "filefmt" by extension, on which BuildFileFormatTable and WriteBackSettings must agree.
 */
#include "settings_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "profile_store.h"
#include "rastio/rastio.h"

namespace kestrix {
namespace {

// Which edition reads a row; for the other one the field keeps the value it had.
enum class Only { kBoth, kStandard, kAstronomy };

enum class Clamp {
  kNone,
  kRange,             // lo..hi
  kUnsignedMax,       // above hi, compared unsigned (negatives too), becomes hi
  kZeroIsOneUnsigned, // 0 becomes 1, then as kUnsignedMax
  kNegativeZeroMax,   // negative becomes 0, 0 becomes 1 (each on the stored value), above hi is hi
};

// `field` is a pointer to member, so one loop can fill different record types. Both limits are
// present in each row, but `lo` counts only for kRange and neither counts for kNone.
template <typename Record>
struct IntRow {
  const char* section;
  const char* key;
  int standard_default;
  int astro_default;
  Clamp clamp;
  int lo, hi;
  Only only;
  int Record::*field;
};

// Stored as a number: 0 is false and anything else true.
struct BoolRow {
  const char* section;
  const char* key;
  bool fallback;
  Only only;
  bool StartupSettings::*field;
};

using S = StartupSettings;
// Fills a limit that the row's clamp does not look at.
constexpr int kNo = 0;

// Pick a new row's clamp by what a bad value should become: a stored -1 in "seqmode" turns into 2,
// while kRange with 0..2 would give 0. The two defaults differ only for "filenameFormat".
constexpr IntRow<S> kIntRows[] = {
    {"Settings", "imageInterp", -1, -1, Clamp::kRange, -1, 4, Only::kBoth, &S::image_interp},
    {"Settings", "videoInterp", -1, -1, Clamp::kRange, -1, 4, Only::kBoth, &S::video_interp},
    {"Settings", "DblclickFolders", 1, 1, Clamp::kNone, kNo, kNo, Only::kBoth, &S::dblclick_folders},
    {"Settings", "AutoMeasurePane", 1, 1, Clamp::kNone, kNo, kNo, Only::kBoth, &S::auto_measure_pane},
    {"Settings", "AutoFoldersPane", 1, 1, Clamp::kNone, kNo, kNo, Only::kBoth, &S::auto_folders_pane},
    {"Settings", "StartupCameraPane", 1, 1, Clamp::kNone, kNo, kNo, Only::kBoth,
     &S::startup_camera_pane},
    {"Settings", "FrontEnd", 4, 4, Clamp::kRange, 2, 1024, Only::kBoth, &S::front_end},
    {"Settings", "BackEnd", 3, 3, Clamp::kRange, 2, 1024, Only::kBoth, &S::back_end},
    {"Settings", "GreyCalibration", 0, 0, Clamp::kNone, kNo, kNo, Only::kBoth, &S::grey_calibration},
    {"Auto", "seqmode", 0, 0, Clamp::kUnsignedMax, kNo, 2, Only::kBoth, &S::seq_mode},
    {"Sequence", "SeqStart", 1, 1, Clamp::kNone, kNo, kNo, Only::kBoth, &S::seq_start},
    {"Record", "Format", 4, 4, Clamp::kRange, 0, 6, Only::kAstronomy, &S::record_format},
    {"Record", "Ext", 0, 0, Clamp::kRange, 0, 2, Only::kAstronomy, &S::record_ext},
    {"Record", "LimitFrame", 1000, 1000, Clamp::kNegativeZeroMax, kNo, 1000000, Only::kAstronomy,
     &S::limit_frame},
    {"Record", "LimitTime", 60, 60, Clamp::kNegativeZeroMax, kNo, 36000, Only::kAstronomy,
     &S::limit_time},
    {"Record", "Subdir", 6, 6, Clamp::kUnsignedMax, kNo, 7, Only::kAstronomy, &S::record_subdir},
    {"Autoastro", "AutoastroTimes", 100, 100, Clamp::kZeroIsOneUnsigned, kNo, 99999,
     Only::kAstronomy, &S::autoastro_times},
    {"Autoastro", "AutoastroInteval", 6, 6, Clamp::kZeroIsOneUnsigned, kNo, 86400,
     Only::kAstronomy, &S::autoastro_interval},
    {"Autoastro", "Subdir", 6, 6, Clamp::kUnsignedMax, kNo, 7, Only::kAstronomy,
     &S::autoastro_subdir},
    {"Db", "Decimal", 2, 2, Clamp::kRange, 0, 6, Only::kStandard, &S::db_decimal},
    {"Db", "DateFormat", 0, 0, Clamp::kRange, 0, 8, Only::kStandard, &S::db_date_format},
    {"Settings", "MaxRecentFiles", 4, 4, Clamp::kRange, 0, 16, Only::kBoth, &S::max_recent_files},
    {"Settings", "PreviewPages", 0, 0, Clamp::kNone, kNo, kNo, Only::kBoth, &S::preview_pages},
    {"Ruler", "GridStyle", 0, 0, Clamp::kRange, 0, 3, Only::kBoth, &S::grid_style},
    {"Ruler", "GridPixel", 0, 0, Clamp::kRange, 0, 3, Only::kBoth, &S::grid_pixel},
    {"imgMouse", "hv", -1, -1, Clamp::kRange, -1, 5, Only::kBoth, &S::image_mouse},
    {"Stitch", "Background", 0, 0, Clamp::kRange, 0, 2, Only::kBoth, &S::stitch_background},
    {"Settings", "RawByteOrder", 0, 0, Clamp::kRange, 0, 1, Only::kStandard, &S::raw_byte_order},
    {"Settings", "RawStretch", 1, 1, Clamp::kRange, 0, 1, Only::kStandard, &S::raw_stretch},
    {"Auto", "filenameFormat", 4, 0, Clamp::kRange, 0, 6, Only::kBoth, &S::filename_format},
    {"Auto", "Subdir", 0, 0, Clamp::kUnsignedMax, kNo, 2, Only::kBoth, &S::auto_subdir},
};

// A table of its own because its fields belong to CountGlobalOptions; ReadStartupSettings fills it
// for the standard edition only.
constexpr IntRow<CountGlobalOptions> kCountRows[] = {
    {"CountGlobal", "scene", 0, 0, Clamp::kRange, 0, 2, Only::kStandard, &CountGlobalOptions::scene},
    {"CountGlobal", "label", 0, 0, Clamp::kRange, 0, 2, Only::kStandard, &CountGlobalOptions::label},
    {"CountGlobal", "labeltype", 0, 0, Clamp::kRange, 0, 2, Only::kStandard,
     &CountGlobalOptions::labeltype},
    {"CountGlobal", "os", 1, 1, Clamp::kRange, 0, 2, Only::kStandard, &CountGlobalOptions::os},
    {"CountGlobal", "withholes", 0, 0, Clamp::kNone, kNo, kNo, Only::kStandard,
     &CountGlobalOptions::withholes},
    {"CountGlobal", "border", 0, 0, Clamp::kNone, kNo, kNo, Only::kStandard,
     &CountGlobalOptions::border},
};

constexpr BoolRow kBoolRows[] = {
    {"Settings", "CtrlZoom", true, Only::kBoth, &S::ctrl_zoom},
    {"QuickSave", "ShowRenameDlg", false, Only::kBoth, &S::quick_save_rename},
    {"Settings", "Centigrade", true, Only::kBoth, &S::centigrade},
    {"Settings", "RGBGain", false, Only::kStandard, &S::rgb_gain},
    {"Sequence", "SeqEnable", false, Only::kBoth, &S::seq_enable},
    {"Record", "ShowRenameDlg", false, Only::kBoth, &S::record_rename},
    {"Record", "bLimitTime", false, Only::kAstronomy, &S::b_limit_time},
    {"Record", "bLimitFrame", false, Only::kAstronomy, &S::b_limit_frame},
    {"Autoastro", "AutoastroAll", false, Only::kAstronomy, &S::autoastro_all},
    {"Autoastro", "bAutoastroTimes", true, Only::kAstronomy, &S::b_autoastro_times},
    {"Record", "QuickRecord", false, Only::kStandard, &S::quick_record},
    {"Stitch", "ScrollMode", true, Only::kBoth, &S::stitch_scroll_mode},
    {"Db", "AutoConnect", false, Only::kStandard, &S::db_auto_connect},
};

// An edition is either standard or not: a kAstronomy row is read when the edition is anything but
// kStandard.
bool ReadIn(Only only, Edition edition) {
  return only == Only::kBoth || (only == Only::kStandard) == (edition == Edition::kStandard);
}

int ApplyClamp(int v, Clamp clamp, int lo, int hi) {
  switch (clamp) {
    case Clamp::kNone: return v;
    case Clamp::kRange: return std::clamp(v, lo, hi);
    case Clamp::kZeroIsOneUnsigned:
      // With limit 99999, 0 becomes 1, and -5, huge when taken as unsigned, becomes 99999.
      if (v == 0) v = 1;
      [[fallthrough]];
    case Clamp::kUnsignedMax: return uint32_t(v) > uint32_t(hi) ? hi : v;
    case Clamp::kNegativeZeroMax:
      // Returning at once keeps a negative at 0; falling on to the next test would make it 1.
      if (v < 0) return 0;
      if (v == 0) return 1;
      return std::min(v, hi);
  }
  return v;
}

// N comes from the array's type, so a row added to a table is read without any count to update.
template <typename Record, size_t N>
void ReadInts(const ProfileStore& p, Edition edition, const IntRow<Record> (&rows)[N], Record* r) {
  for (const auto& row : rows) {
    if (!ReadIn(row.only, edition)) continue;
    const int fallback = edition == Edition::kStandard ? row.standard_default : row.astro_default;
    r->*row.field = ApplyClamp(p.GetProfileInt(row.section, row.key, fallback), row.clamp, row.lo,
                               row.hi);
  }
}

std::string Lower(std::string text) {
  // std::tolower is undefined for most negative values, and char may be signed, hence the unsigned
  // char parameter.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

// Drops trailing whitespace, then the listed characters: "Slide 3: a/b " becomes "Slide 3 ab".
// Leading and inner blanks stay.
std::string CleanTitleText(std::string_view text) {
  std::string out = TrimRight(text);
  std::erase_if(out, [](char c) { return std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos; });
  return out;
}

// "TIF old" becomes "tif"; text that is empty or only whitespace gives `fallback`, which is
// returned as it is, not lowered.
std::string CleanExtension(std::string_view text, std::string_view fallback) {
  std::string out = TrimRight(text);
  // Keep the part before the first blank that follows at least one character.
  if (const size_t blank = out.find(' ', 1); blank != std::string::npos) out.resize(blank);
  out = Lower(std::move(out));
  return out.empty() ? std::string(fallback) : out;
}

StartupSettings ReadStartupSettings(const ProfileStore& p, Edition edition, int end_point_default,
                                    const RawLayoutParser& parse_raw) {
  const bool astro = edition == Edition::kAstronomy;
  StartupSettings s;
  // Comes first, because `seq_mode` and `db_decimal` are used below and must already be clamped.
  ReadInts(p, edition, kIntRows, &s);
  for (const BoolRow& row : kBoolRows)
    if (ReadIn(row.only, edition)) s.*row.field = p.GetProfileInt(row.section, row.key, row.fallback) != 0;
  if (astro) s.rgb_gain = true;

  s.external_app = p.GetProfileString("Settings", "External", "");
  // The default comes from the caller, so this cannot be a table row. Negative values count as
  // large and end up as 1.
  s.end_point = ApplyClamp(p.GetProfileInt("Settings", "EndPoint", end_point_default),
                           Clamp::kUnsignedMax, 0, 1);
  const bool trigger_seq_new = p.GetProfileInt("Settings", "TriggerSeqNew", 0) != 0;
  s.trigger_seq_new_negated = !trigger_seq_new;
  // Sequence mode 1 is kept only with "TriggerSeqNew" on; modes 0 and 2 are left alone.
  if (!trigger_seq_new && s.seq_mode == 1) s.seq_mode = 0;

  if (astro) {
    s.record_title = CleanTitleText(p.GetProfileString("Record", "Title", ""));
    s.target = p.GetProfileString("Settings", "Target", "NA");
    if (s.target.empty()) s.target = "NA";
    s.reticule_colour = uint32_t(p.GetProfileInt("Ruler", "clrReticule", 255));
  } else {
    char format[16];
    // `db_decimal` is 0 to 6 by now, so the text fits the buffer; 2 gives "%.2f".
    std::snprintf(format, sizeof format, "%%.%df", s.db_decimal);
    s.db_decimal_format = format;
    ReadInts(p, edition, kCountRows, &s.count);
    s.raw_ext = CleanExtension(p.GetProfileString("titleext", "raw", "dng"), "dng");
    // A missing block, one too short, or no parser leaves the layout at its defaults.
    if (const auto block = p.GetProfileBinary("Settings", "traw"); block && block->size() > 16 && parse_raw) {
      const std::vector<RawHeaderEntry> entries = parse_raw(*block);
      // The layout has a fixed number of entries; copying only on an exact match prevents writing
      // past its end or leaving it half replaced.
      if (entries.size() == s.raw_layout.size()) std::copy(entries.begin(), entries.end(), s.raw_layout.begin());
    }
  }
  s.grid_colour = uint32_t(p.GetProfileInt("Ruler", "clrGrid", 255));
  s.title_text = CleanTitleText(p.GetProfileString("titleext", "title", ""));
  const char* ext_default = astro ? "png" : "tif";
  // The default goes in twice: for a missing key, and for text that cleans to nothing.
  s.default_ext = CleanExtension(p.GetProfileString("titleext", "ext", ext_default), ext_default);
  return s;
}

// Order matters: IsFileFormatEnabled takes the first row with an extension, so the rows added here
// by hand win over a Rastio row with the same one.
std::vector<FileFormat> BuildFileFormatTable(const ProfileStore& profile, Edition edition) {
  std::vector<FileFormat> table;
  if (edition == Edition::kStandard) {
    table.push_back({"raw", "RAW", "RAW"});
  } else {
    table.push_back({"ser", "SER", "SER"});
    table.push_back({"fits", "FITS", "FITS"});
    table.push_back({"fit", "FITS", "FITS"});
  }
  // The list ends at an entry without an extension; a null list gives no rows.
  for (const RASTIO_EXTFMT* e = Rastio_ExtFmt(); e && e->extension; ++e) {
    const RASTIO_FMTINFO* info = Rastio_GetFmtInfo(e->format);
    if (!info) continue;
    // Lowered, because IsFileFormatEnabled lowers only the text it looks for and then compares
    // exactly.
    table.push_back({Lower(e->extension), info->displayName ? info->displayName : "",
                     info->description ? info->description : ""});
  }
  // Runs after both sources are in, so each row gets its flag; the default 1 leaves a format
  // without an entry switched on.
  for (FileFormat& f : table) f.browse = uint32_t(profile.GetProfileInt("filefmt", f.extension, 1));
  return table;
}

// Case is ignored, and an extension that is not in the table counts as off.
bool IsFileFormatEnabled(const std::vector<FileFormat>& table, std::string_view extension) {
  const std::string wanted = Lower(std::string(extension));
  for (const FileFormat& f : table)
    if (f.extension == wanted) return f.browse != 0;
  return false;
}

// Titles and extensions read by ReadStartupSettings go out in their cleaned form, so the profile
// then holds the repaired text.
void WriteBackSettings(ProfileStore& profile, const StartupSettings& s,
                       const std::vector<FileFormat>& formats) {
  profile.WriteProfileString("titleext", "title", s.title_text);
  profile.WriteProfileString("titleext", "ext", s.default_ext);
  profile.WriteProfileString("titleext", "raw", s.raw_ext);
  profile.WriteProfileInt("Auto", "filenameFormat", s.filename_format);
  for (const FileFormat& f : formats) profile.WriteProfileInt("filefmt", f.extension, int(f.browse));
}

}  // namespace kestrix

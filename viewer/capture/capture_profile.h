// The capture pages' profile values and file naming: base folders and their checks,
// the record and astro-capture blocks, the time-lapse values with their clamps, the
// naming of automatic saves and the pages' "Sample:" line. Qt-free: a check answers
// the message key the page shows, and the page moves the focus.
//
// The values live in the start-up table (read and clamped once) and in the shell's
// AutoSaveNamer; this object only adds the folders kept in memory and the program's
// record counter, so there is one copy of every default and clamp.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/edition.h"
#include "win/clock.h"

class ProfileStore;

namespace kestrix {

class AutoSaveNamer;
struct StartupSettings;

// A prefix may hold none of < > : " / \ | ? *.
bool IsValidNamePart(std::string_view text);
// "tif (TIFF)" -> "tif"; a text starting with a blank is kept whole.
std::string KeepFirstWord(std::string_view text);
// File-type codes of a "File Type:" entry (text before the first blank, a leading '.'
// skipped): 0 none or unknown, 65 FITS (astronomy), 66 the program's raw file
// (standard), else the image library's code of the extension.
inline constexpr int kFileTypeNone = 0;
inline constexpr int kFileTypeFits = 65;
inline constexpr int kFileTypeRaw = 66;
inline constexpr int kFileTypeRawAlias = 17;  // stored as the raw extension, like 66
int FileTypeCode(std::string_view entry, Edition edition);

// The outcome of a folder check: the stored path, or the message key to show
// ("ids_invaliddir", "ids_writabledir") or a system error number (errno) for the
// shell's system-error box.
struct FolderCheck {
  bool ok = false;
  std::string path;
  std::string error_key;
  int system_error = 0;
};

// The astronomy edition's recording block.
struct RecordSettings {
  std::string folder;
  std::string prefix;
  int file_kind = 0;  // 0 SER, 1 AVI, 2 MP4
  int name_format = 4;
  bool time_limit_on = false;
  bool frame_limit_on = false;
  int time_limit = 60;
  int frame_limit = 1000;
  int style = 6;  // astronomy sub-folder style 0..7
};

// The astronomy edition's automatic-capture block with the naming it uses.
struct AstroCaptureSettings {
  std::string folder;
  bool every_frame = false;
  bool limit_on = true;
  int count = 100;
  int interval = 6;  // seconds
  int style = 6;
  // From the automatic-save naming.
  std::string prefix;
  int name_format = 0;
  std::string extension;
};

// The time-lapse wizard's values ("Auto" section), clamped as read.
struct TimeLapseSettings {
  bool avi = false;
  bool capture_all = false;
  bool limit = true;
  int slot = 6;      // seconds, 1..86400
  int times = 100;   // 1..99999
  bool mjpg = false;
  int quality = 100;  // 25..100
  int frame_rate = 5;  // 1..30
  bool seq_enable = false;
  int seq_start = 1;
  // The image folder of a series, or the AVI file's path; not stored.
  std::string path;
};
TimeLapseSettings ReadTimeLapseSettings(const ProfileStore& profile);
void WriteTimeLapseSettings(ProfileStore& profile, const TimeLapseSettings& settings);

// File extension of a record file kind: 1 "avi", 2 "mp4", any other "ser".
const char* RecordExtension(int file_kind);

// What a "Sample:" line is made of.
struct SampleLineInput {
  std::string folder;        // the base folder text as typed
  int style = 0;             // sub-folder style of the page's edition
  int name_format = -1;      // -1: nothing selected
  std::string prefix;        // as typed
  std::string extension;     // without the dot
  std::optional<int> sequence_start;  // counter start when the page offers one and it is on
};
struct SampleLine {
  bool ok = false;
  std::string text;       // ok: the sample path
  std::string error_key;  // not ok and not empty: the message to show ("ids_filenr")
};

class CaptureProfile {
 public:
  // `documents` is the user's documents folder ("" when unavailable), `product` the
  // product's folder name in it.
  CaptureProfile(ProfileStore& profile, StartupSettings& startup, AutoSaveNamer& naming, Edition edition,
                 std::string documents, std::string product);

  Edition edition() const { return edition_; }
  ProfileStore& profile() { return profile_; }
  StartupSettings& startup() { return startup_; }
  AutoSaveNamer& naming() { return naming_; }

  // "Path" of `section`, or the product's folder in the documents folder (the current
  // directory when there is none). With `create` the folder is made when missing;
  // false when it cannot be.
  bool GetProfileFolder(std::string_view section, bool create, std::string* path) const;
  // The edition's base of relative folders: "Autoastro" or "Auto", created.
  std::string BaseFolder() const;

  // A typed folder: trimmed, normalised, a relative one placed under the base folder.
  FolderCheck ResolveCaptureFolder(std::string_view text, const char* error_key = "ids_invaliddir") const;
  // Creates the folder when missing, then requires write access.
  static FolderCheck EnsureWritableFolder(const std::string& path);
  FolderCheck ValidateCaptureFolder(std::string_view text) const;

  // The sub-folders of a style for the current local date (and the target).
  std::string AppendDateSubfolder(const std::string& folder, int style) const;
  std::string AppendAstroSubfolder(const std::string& folder, int style) const;
  // The page's sub-folder rule: astronomy styles in the astronomy edition.
  std::string AppendSubfolder(const std::string& folder, int style) const;

  // Stores the prefix when given and the name format; then an extension given with
  // code 17 or 66 as the raw one, with any other code but 0 as the standard one.
  void SetAutoSaveNaming(int code, int name_format, const std::optional<std::string>& extension,
                         const std::optional<std::string>& prefix);
  // The naming's standard extension (the misc page's quick-save type).
  std::string QuickSaveType() const;
  void SetQuickSaveType(const std::string& extension);

  RecordSettings GetRecordDefaults();
  void SetRecordSettings(const RecordSettings& settings);
  AstroCaptureSettings GetAstroCaptureDefaults();
  void SetAstroCaptureSettings(const AstroCaptureSettings& settings);
  // The folders with their sub-folders, created when missing.
  std::string GetRecordFolder();
  std::string GetAstroCaptureFolder();

  // "Sample:" line of a naming page.
  SampleLine BuildSampleLine(const SampleLineInput& input) const;

  // The record counter: shared by every recording of the run, never stored.
  uint32_t NextRecordNumber() { return ++record_counter_; }
  // Trigger capture counter names ("Sequence" "SeqEnable"/"SeqStart").
  void RestartSequenceNumbering();
  uint32_t NextSequenceNumber() { return sequence_counter_++; }

 private:
  std::string FolderInMemory(std::string& held, std::string_view section);

  ProfileStore& profile_;
  StartupSettings& startup_;
  AutoSaveNamer& naming_;
  Edition edition_;
  std::string documents_;
  std::string product_;
  std::string record_folder_;  // empty until first needed
  std::string astro_folder_;
  std::atomic<uint32_t> record_counter_{0};
  std::atomic<uint32_t> sequence_counter_{1};
};

// The local time of the program's clock.
win::LocalTime LocalNow();

}  // namespace kestrix

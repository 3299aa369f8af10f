// Automatic file names and folders for quick save, captures, time-lapse series and
// batch save. One AutoSaveNamer lives in the application; BuildAutoSavePath may be
// called from the user-interface thread and from the capture and time-lapse save
// workers at once: the picture counter is atomic, the unique-name memory is guarded
// by the namer's mutex, and every name handed out is reserved on the disk (an empty
// file the save then replaces), so two pictures never get the same name.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "settings_table.h"
#include "win/clock.h"

class ProfileStore;

namespace kestrix {

// The format code of an extension: 65 FITS (astronomy), 66 the program's raw file
// (standard), else the image library's code; 0 unknown.
uint32_t FormatCodeOf(std::string_view extension, Edition edition);
// "yymmddHHMMSS" (0) to "yyyy-mm-dd-HH-MM-SS-sss" (5 and any other style).
std::string FormatTimestampName(int style, const win::LocalTime& time);
// a.b with 2 -> a(2).b; a base without a dot -> base(2).
std::string MakeNumberedName(std::string_view base, int number);
// The "titleext" value trimmed, cut before the first blank and lower-cased; the
// default when that leaves nothing.
std::string GetTitleExtSetting(const ProfileStore& profile, const char* key, std::string_view fallback);
// A name part cleaned as the prefix is: trimmed, without < > : " / \ | ? *.
std::string CleanFileNamePart(std::string_view text);
// The date and target folders of a sub-folder style ("" for none), '/'-separated:
// standard 1 "%Y%m%d", 2 "%Y/%m/%d"; astronomy 1 target, 2/3 date, 4/5 target then
// date, 6/7 date then target, a target of "NA" (or no usable name) adding no level.
std::string CaptureSubFolder(Edition edition, int style, std::string_view target, const win::LocalTime& time);

// The naming settings (read at start-up, written back by the capture and batch-save
// pages). Edition-dependent defaults come from DefaultAutoSaveSettings.
struct AutoSaveSettings {
  Edition edition = Edition::kStandard;
  std::string base_folder;     // the profile folder of "Auto" or "Autoastro"
  std::string prefix;          // cleaned
  std::string picture_ext;     // without dot
  std::string raw_ext = "dng";
  int name_style = 4;          // 0..5 time stamps, 6 counter
  int sub_folder = 0;          // standard 0..2, astronomy 0..7
  std::string target = "NA";   // the current target ("NA": none)
  bool bmp_keeps_measurements = false;  // "Auto" "BMP"
};
AutoSaveSettings ReadAutoSaveSettings(const ProfileStore& profile, Edition edition, std::string base_folder);
// The base folder of automatic saves: "Path" of section "Auto" (standard) or
// "Autoastro" (astronomy), else the product's folder in the user's documents folder.
// BuildAutoSavePath makes it when it is missing.
std::string AutoSaveBaseFolder(const ProfileStore& profile, Edition edition, const std::string& documents,
                               const std::string& product);

struct AutoSaveRequest {
  std::string folder;                        // empty: the settings' base folder
  std::string name;                          // empty: made from the name style
  const win::LocalTime* time = nullptr;      // the picture's time; null: now
  uint32_t measurement_size = 0;             // bytes of measurement data to store
  bool raw = false;
  bool deep_colour = false;                  // 16 bits per channel
  uint32_t number = 0;                       // for the counter style; 0: next counter
  bool unique_memory = false;
};

struct AutoSavePath {
  bool ok = false;
  // ok: reserved (an empty file of that name now exists); not ok: the path that could
  // not be had, for the caller's report.
  std::string path;
  uint8_t format_options[32]{};  // format code at 0, then the format's default options
};

// Longest path and file name the system takes.
inline constexpr size_t kMaxSavePath = 4095;
inline constexpr size_t kMaxSaveName = 255;

class AutoSaveNamer {
 public:
  explicit AutoSaveNamer(AutoSaveSettings settings)
      : settings_(std::make_shared<const AutoSaveSettings>(std::move(settings))) {}

  // Builds, makes unique and reserves the path of a picture. Fails (ok false) when the
  // path would be longer than the system allows or no free name can be created.
  AutoSavePath BuildAutoSavePath(const AutoSaveRequest& request);
  // The shared picture counter: 1 on the first call of a run.
  uint32_t NextPictureNumber() { return ++counter_; }

  // The save workers name files while the pages change the naming: a change swaps in
  // a whole new value, and each naming reads one consistent copy.
  AutoSaveSettings settings() const { return *Snapshot(); }
  void SetSettings(AutoSaveSettings settings);

 private:
  std::shared_ptr<const AutoSaveSettings> Snapshot() const;

  mutable std::mutex settings_mutex_;  // guards settings_ (the pointer, not the value)
  std::shared_ptr<const AutoSaveSettings> settings_;
  std::atomic<uint32_t> counter_{0};
  std::mutex memory_mutex_;  // guards the two members below
  std::string remembered_base_;
  int remembered_number_ = 1;
};

// True when a file of this extension can carry `size` bytes of measurement data:
// a Rastio format that stores it (JPEG only below 65,001 bytes) or a TFT name.
bool CanEmbedMeasurementData(std::string_view extension, uint32_t size);
// The same by the format Rastio gives the extension alone (no TFT name rule).
bool CanEmbedMeasurementDataByFormat(std::string_view extension, uint32_t size);
// The extension (without its dot) that carries `size` bytes of measurement data when
// the chosen ones cannot: PNG in the astronomy edition; else JPEG while the block fits
// in it, TIFF (which holds any) beyond.
std::string MeasurementFallbackExtension(bool astronomy, uint32_t size);

}  // namespace kestrix

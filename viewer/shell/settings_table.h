// The profile values read at start-up, clamped once and then read by the rest of the
// program without touching the profile again; and the file-format table (which
// extensions are saved, opened and listed).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "imaging/edition.h"
#include "imaging/raw_save_options.h"

class ProfileStore;

namespace kestrix {

// Parses a stored raw layout block (the imaging library's parser).
using RawLayoutParser = std::function<std::vector<RawHeaderEntry>(std::span<const uint8_t>)>;

// The program-wide segmentation settings ("CountGlobal"), in the record's order; the
// first four are handed to the processing library as one block.
struct CountGlobalOptions {
  int scene = 0, os = 1, withholes = 0, border = 0, label = 0, labeltype = 0;
};

struct StartupSettings {
  // First block.
  std::string external_app;
  bool ctrl_zoom = true;
  int image_interp = -1;
  int video_interp = -1;
  bool quick_save_rename = false;
  int end_point = 0;
  int dblclick_folders = 1;
  int auto_measure_pane = 1;
  int auto_folders_pane = 1;
  int startup_camera_pane = 1;
  int front_end = 4;
  int back_end = 3;
  bool centigrade = true;
  bool rgb_gain = false;
  int grey_calibration = 0;
  // Second block.
  bool trigger_seq_new_negated = true;  // the stored "TriggerSeqNew" negated
  int seq_mode = 0;
  int seq_start = 1;
  bool seq_enable = false;
  bool record_rename = false;
  int record_format = 4;
  int record_ext = 0;
  std::string record_title;
  int limit_frame = 1000;
  int limit_time = 60;
  bool b_limit_time = false;
  bool b_limit_frame = false;
  int record_subdir = 6;
  bool autoastro_all = false;
  bool b_autoastro_times = true;
  int autoastro_times = 100;
  int autoastro_interval = 6;
  int autoastro_subdir = 6;
  bool quick_record = false;
  int db_decimal = 2;
  std::string db_decimal_format = "%.2f";
  int db_date_format = 0;
  int max_recent_files = 4;
  int preview_pages = 0;
  std::string target = "NA";
  CountGlobalOptions count;
  // Third block.
  uint32_t grid_colour = 255;
  int grid_style = 0;
  int grid_pixel = 0;
  int image_mouse = -1;
  uint32_t reticule_colour = 255;
  bool stitch_scroll_mode = true;
  int stitch_background = 0;
  // Fourth block.
  std::string title_text;
  std::string default_ext;
  std::string raw_ext = "dng";
  int raw_byte_order = 0;
  int raw_stretch = 1;
  RawLayout raw_layout = DefaultRawLayout();
  int filename_format = 4;
  int auto_subdir = 0;
  bool db_auto_connect = false;
};

// Reads every value of the table for the edition. `end_point_default` is 1 where the
// user's country is the maker's home market (the caller decides), else 0.
StartupSettings ReadStartupSettings(const ProfileStore& profile, Edition edition,
                                    int end_point_default, const RawLayoutParser& parse_raw);

// Text rules of the table: the title rule (trailing blanks off, then the nine
// characters file names may not hold) and the extension rule.
std::string CleanTitleText(std::string_view text);
std::string CleanExtension(std::string_view text, std::string_view fallback);

struct FileFormat {
  std::string extension;  // lower case, no dot
  std::string first_text;
  std::string second_text;
  uint32_t browse = 1;
};

// The edition's own entries, then every extension of the image library's table that
// has a format record; each switch from the "filefmt" section (default 1).
std::vector<FileFormat> BuildFileFormatTable(const ProfileStore& profile, Edition edition);
// The switch of the first entry with the extension (either case); false when none.
bool IsFileFormatEnabled(const std::vector<FileFormat>& table, std::string_view extension);

// What shut-down writes back: "titleext", "Auto" "filenameFormat", the switches.
void WriteBackSettings(ProfileStore& profile, const StartupSettings& settings,
                       const std::vector<FileFormat>& formats);

}  // namespace kestrix

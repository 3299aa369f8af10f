/*
 * Chooses the path for a new recording and the limits that go with it. The name is a number or a
 * timestamp with the prefix, and `ask` may replace it; an empty answer from `ask` ends the whole
 * call without a path. Names are checked against the record folder, but no file is created here.
 */
#include "record_naming.h"

#include <cstdio>
#include <filesystem>

#include "capture_profile.h"
#include "shell/auto_save_path.h"
#include "shell/settings_table.h"

namespace kestrix {

namespace {

// The error_code form does not throw on a failed lookup; the name then counts as free, which also
// ends the callers' loops.
bool Exists(const std::string& folder, const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::path(folder) / name, ignored);
}

// "<stem>(n).<ext>" for n = 1, 2, ... until free.
std::string FirstFreeNumbered(const std::string& folder, const std::string& stem, const std::string& ext) {
  for (unsigned n = 1;; ++n) {
    const std::string name = stem + "(" + std::to_string(n) + ")." + ext;
    if (!Exists(folder, name)) return name;
  }
}

// A typed name stays inside the record folder: no separators or other characters
// a file name may not hold; nothing usable left keeps the offered name.
std::string TypedStem(const std::string& typed, const std::string& offered) {
  const std::string cleaned = CleanFileNamePart(typed);
  return cleaned.empty() || cleaned == "." || cleaned == ".." ? offered : cleaned;
}

}  // namespace

std::optional<RecordFilePath> BuildRecordFilePath(CaptureProfile& profile, bool allow_rename,
                                                  const RecordRenameAsk& ask) {
  const RecordSettings settings = profile.GetRecordDefaults();
  const std::string folder = profile.GetRecordFolder();
  const std::string ext = RecordExtension(settings.file_kind);
  const bool rename = profile.startup().record_rename && allow_rename && ask;

  std::string name;
  if (settings.name_format == 6) {
    do {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04u", profile.NextRecordNumber());
      // Prefix "cam" and number 7 give "cam-0007." plus the extension. Timestamp names join the
      // prefix without a dash.
      name = (settings.prefix.empty() ? std::string() : settings.prefix + "-") + buf + "." + ext;
    } while (Exists(folder, name));
    if (rename) {
      // Offers the name without its dot and extension, which are added again afterwards.
      const std::optional<std::string> typed = ask(name.substr(0, name.size() - ext.size() - 1));
      if (!typed) return std::nullopt;
      const std::string stem = TypedStem(*typed, name.substr(0, name.size() - ext.size() - 1));
      name = stem + "." + ext;
      // A typed name that is taken gets "(1)", "(2)" and so on, not another record number.
      if (Exists(folder, name)) name = FirstFreeNumbered(folder, stem, ext);
    }
  } else {
    std::string stem = settings.prefix + FormatTimestampName(settings.name_format, LocalNow());
    if (rename) {
      const std::optional<std::string> typed = ask(stem);
      if (!typed) return std::nullopt;
      stem = TypedStem(*typed, stem);
    }
    name = stem + "." + ext;
    if (Exists(folder, name)) name = FirstFreeNumbered(folder, stem, ext);
  }

  RecordFilePath out;
  out.path = (std::filesystem::path(folder) / name).string();
  // Zero tells the caller that the limit is off.
  out.time_limit = settings.time_limit_on ? settings.time_limit : 0;
  out.frame_limit = settings.frame_limit_on ? settings.frame_limit : 0;
  return out;
}

}  // namespace kestrix

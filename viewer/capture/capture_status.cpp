#include "capture_status.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "time_lapse.h"

namespace kestrix {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

double Mb(uint64_t bytes) { return double(bytes) / double(1 << 20); }

// The time part: "mm:ss/mm:ss", "ss/ss", "hh:mm:ss/hh:mm:ss", "mm:ss" or "hh:mm:ss".
std::string TimePart(uint32_t s, uint32_t limit) {
  const auto hms = [](uint32_t t) { return Format("%02u:%02u:%02u", t / 3600, t / 60 % 60, t % 60); };
  const auto ms = [](uint32_t t) { return Format("%02u:%02u", t / 60, t % 60); };
  if (limit) {
    if (s >= 3600 || limit >= 3600) return hms(s) + "/" + hms(limit);
    if (s > 59 || limit > 59) return ms(s) + "/" + ms(limit);
    return Format("%02u/%02u", s, limit);
  }
  return s >= 3600 ? hms(s) : ms(s);
}

// "=<time>; frame=<n>[/<F>]; file=<M>M; free=<G>G" after the leading label.
std::string RecordParts(const RecordingStatus& r, double free_mb, const StatusText& t, bool batch) {
  std::string out = t("ids_time") + "=" + TimePart(r.elapsed_s, r.time_limit_s) + "; ";
  const bool drop_frames = !batch && !r.time_limit_s && !r.frame_limit && r.frames == 0;
  if (!drop_frames) {
    out += t("ids_frame") + "=" + std::to_string(r.frames);
    if (r.frame_limit) out += "/" + std::to_string(r.frame_limit);
    out += "; ";
  }
  out += Format("%s=%.1fM; %s=%.1fG", t("ids_file").c_str(), double(r.file_kb) / 1024.0, t("ids_free").c_str(),
                free_mb / 1024.0);
  return out;
}

}  // namespace

CaptureStatusLine BuildCaptureStatus(const CaptureStatusInput& in, const StatusText& t) {
  CaptureStatusLine line;
  const auto background = [&](std::string text) {
    if (in.background_files) text += Format("; %s: %zu", t("ids_bgfile").c_str(), in.background_files);
    return text;
  };
  if (in.time_lapse) {
    const uint32_t taken = uint32_t(in.count - in.remaining);
    std::string text =
        in.count == kTimeLapseNoLimit
            ? Format("%s: %u; %s: %u", t("ids_autocapture").c_str(), taken, t("ids_discard").c_str(),
                     uint32_t(in.discarded))
            : Format("%s: %u/%u; %s: %u", t("ids_autocapture").c_str(), taken, uint32_t(in.count),
                     t("ids_discard").c_str(), uint32_t(in.discarded));
    if (in.avi_output && in.avi_file_bytes)
      text += Format("; %s: %.1fM; %s: %.1fG", t("ids_file").c_str(), Mb(*in.avi_file_bytes), t("ids_free").c_str(),
                     in.free_mb / 1024.0);
    line.text = background(text);
    line.tooltip = line.text;
    return line;
  }
  if (in.astronomy && in.batch_record) {
    if (in.recording) {
      line.text = Format("%s: %u/%u; ", t("ids_batchrecord").c_str(), in.batch_index + 1, in.batch_count) +
                  RecordParts(*in.recording, in.free_mb, t, true);
    } else {
      const uint32_t i = in.batch_interval_s, p = std::min(i, in.batch_pause_s);
      const std::string head = Format("%s: %u/%u; %s=", t("ids_batchrecord").c_str(), in.batch_index, in.batch_count,
                                      t("ids_time").c_str());
      const std::string times =
          i < 60 ? Format("%02u/%02u", p, i) : Format("%02u:%02u/%02u:%02u", p / 60, p % 60, i / 60, i % 60);
      line.text = head + times + Format("; %s=%.1fG", t("ids_free").c_str(), in.free_mb / 1024.0);
    }
    line.tooltip = line.text;
    return line;
  }
  if (in.recording) {
    line.text = t("ids_record") + ": " + RecordParts(*in.recording, in.free_mb, t, false);
    line.tooltip = line.text;
    return line;
  }
  if (in.avi_open_after_series) {
    if (!in.avi_file_bytes) {
      line.unchanged = true;
      return line;
    }
    line.text = background(Format("%s: %.1fM; %s: %.1fG", t("ids_file").c_str(), Mb(*in.avi_file_bytes),
                                  t("ids_free").c_str(), in.free_mb / 1024.0));
    return line;
  }
  if (!in.quick_save_notice.empty() && in.quick_save_age_ms < 10000) {
    line.text = in.quick_save_notice;
  } else if (in.background_files) {
    line.text = Format("%s: %zu", t("ids_bgfile").c_str(), in.background_files);
  } else {
    line.text = in.source_title;
  }
  return line;
}

int32_t DiskFreeCache::Refresh(uint64_t engine_file_kb, const std::function<std::optional<int32_t>()>& query) {
  const bool odd = poll_count_ % 2 == 1;
  ++poll_count_;
  if (free_mb_ == -1 || odd || engine_file_kb == 0) {
    if (const auto mb = query()) free_mb_ = *mb;
  }
  return free_mb_;
}

int32_t DiskFreeCache::RefreshAlways(const std::function<std::optional<int32_t>()>& query) {
  ++poll_count_;
  if (const auto mb = query()) free_mb_ = *mb;
  return free_mb_;
}

std::optional<int32_t> FreeMegabytes(const std::string& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error) return std::nullopt;
  return int32_t(std::min<uint64_t>(space.available >> 20, INT32_MAX));
}

}  // namespace kestrix

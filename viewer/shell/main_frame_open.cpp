/*
 * Decides from plain values which file filter a dialog gets, which capture device a command means
 * and how a failed start is worded. The functions keep no state, and an empty result tells the
 * caller that there is nothing to open or show.
 */
#include "main_frame_open.h"

#include "drop_target.h"
#include "error_boxes.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr uint32_t kVideoNotFound = 0x80040216;
constexpr uint32_t kVideoFormatCodes[] = {0x8004022F, 0x80040240, 0x80040265};
constexpr uint32_t kCrcError = 0x80070017;
constexpr uint32_t kBusy = 0x800700AA;
constexpr qsizetype kMaxFailureChars = 1023;

QString VideoPatterns() { return VideoFilePatterns().join(QLatin1Char(';')); }

QString Filter(const QString& patterns) {
  return xlate_qstring("ids_videofiles") + QLatin1Char('|') + patterns + QLatin1Char('|') +
         xlate_qstring("ids_allfiles") + QStringLiteral("|*.*||");
}

const char* VideoFileKey(uint32_t code) {
  if (code == kVideoNotFound) return "ids_filenofound";
  for (uint32_t c : kVideoFormatCodes)
    if (c == code) return "ids_videofileformat";
  return "ids_videofilestartfail";
}

}  // namespace

QString OpenVideoFilter(Edition edition) {
  return Filter(edition == Edition::kAstronomy ? QStringLiteral("*.ser;") + VideoPatterns() : VideoPatterns());
}

QString ImageStackingFilter() { return Filter(VideoPatterns()); }

std::optional<CaptureDeviceEntry> DeviceForCommand(const std::vector<CaptureDeviceEntry>& devices, int n) {
  if (n < 0 || size_t(n) >= devices.size()) return std::nullopt;
  const CaptureDeviceEntry& entry = devices[size_t(n)];
  // The mark counts for kind 2 alone; an entry of another kind with "(!)" in its name is still
  // returned.
  if (entry.kind == 2 && entry.display_name.contains(QLatin1String("(!)"))) return std::nullopt;
  return entry;
}

QString SourceFailureText(uint32_t code, bool video_file, const QString& source) {
  // Padded to eight digits: code 0x17 reads 0x00000017.
  const QString hex = QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
  QString text;
  if (video_file) {
    text = xlate_qstring(VideoFileKey(code)) + QLatin1Char('\n') + hex + QLatin1Char('\n') + source;
  } else {
    // An HRESULT wrapping a system error code has the system's text of that code,
    // which ends with its own line break.
    const QString system = GetSystemErrorText((code & 0xFFFF0000u) == 0x80070000u ? code & 0xFFFFu : code);
    // For 0x800700AA the system is asked about 0xAA, and the hint follows on the line after its
    // text.
    const char* extra = code == kCrcError ? "ids_ecrc" : code == kBusy ? "ids_ebusy" : nullptr;
    if (system.isEmpty() && !extra) return {};
    // Without a system text the hint stands alone.
    const QString first = system.isEmpty() ? xlate_qstring(extra) : extra ? system + xlate_qstring(extra) : system;
    text = first + QLatin1Char('\n') + hex + QLatin1Char('\n') + source;
  }
  // The source comes last, so an overlong report loses the end of the source and keeps message and
  // code.
  return text.left(kMaxFailureChars);
}

}  // namespace kestrix

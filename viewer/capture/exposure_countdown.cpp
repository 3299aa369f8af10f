#include "capture/exposure_countdown.h"

#include <algorithm>
#include <cstdio>

#include "xlate_qt.h"

namespace kestrix {

namespace {

// Three seconds: shorter exposures need no countdown.
constexpr uint64_t kShortestCountdown = 30;

uint64_t Total(const ExposureCountdown& c) { return uint64_t(c.length) * c.factor; }

// A time in tenths, split for a format chosen by the length: parts that the
// format leaves out fold into the next smaller one, so an elapsed time longer
// than the length is still shown whole.
struct Split {
  unsigned hours, minutes, seconds, tenths;
};
Split SplitTenths(uint64_t tenths, bool withHours, bool withMinutes) {
  uint64_t s = tenths / 10;
  Split out{0, 0, 0, unsigned(tenths % 10)};
  if (withHours) {
    out.hours = unsigned(s / 3600);
    s %= 3600;
  }
  if (withMinutes) {
    out.minutes = unsigned(s / 60);
    s %= 60;
  }
  out.seconds = unsigned(s);
  return out;
}

std::string TimeText(uint64_t elapsed, uint32_t length, uint32_t factor) {
  const uint32_t s = length / 10;
  const bool hours = s >= 3600;
  const bool minutes = s >= 60;
  const Split e = SplitTenths(elapsed, hours, minutes);
  const Split l = SplitTenths(length, hours, minutes);
  const std::string mul = xlate_qstring("ids_mul").toStdString();
  char text[160];
  const auto put = [&](const char* one, const char* many, auto... args) {
    if (factor == 1) {
      std::snprintf(text, sizeof text, one, args...);
    } else {
      std::snprintf(text, sizeof text, many, args..., mul.c_str(), factor);
    }
  };
  if (hours) {
    put("%u:%02u:%02u.%u / %u:%02u:%02u.%u", "%u:%02u:%02u.%u / (%u:%02u:%02u.%u %s %u)", e.hours, e.minutes,
        e.seconds, e.tenths, l.hours, l.minutes, l.seconds, l.tenths);
  } else if (s >= 600) {
    put("%02u:%02u.%u / %02u:%02u.%u", "%02u:%02u.%u / (%02u:%02u.%u %s %u)", e.minutes, e.seconds, e.tenths,
        l.minutes, l.seconds, l.tenths);
  } else if (minutes) {
    put("%u:%02u.%u / %u:%02u.%u", "%u:%02u.%u / (%u:%02u.%u %s %u)", e.minutes, e.seconds, e.tenths, l.minutes,
        l.seconds, l.tenths);
  } else if (s >= 10) {
    put("%02u.%u / %02u.%u", "%02u.%u / (%02u.%u %s %u)", e.seconds, e.tenths, l.seconds, l.tenths);
  } else {
    put("%u.%u / %u.%u", "%u.%u / (%u.%u %s %u)", e.seconds, e.tenths, l.seconds, l.tenths);
  }
  return text;
}

}  // namespace

std::optional<CountdownDisplay> ExposureCountdownText(const ExposureCountdown& c, uint32_t now) {
  const uint64_t total = Total(c);
  if (total < kShortestCountdown) return std::nullopt;
  // Capped at every length a frame takes, so the bar reaches 100 %.
  const uint64_t elapsed = std::min<uint64_t>(uint32_t(now - c.start) / 100, total);
  const int percent = int(elapsed * 100 / total);
  const QString label = xlate_qstring(c.mode == kCountdownDelay ? "ids_delay" : "ids_exposure");
  return CountdownDisplay{
      QStringLiteral("%1: %2%; %3").arg(label).arg(percent).arg(QString::fromStdString(TimeText(elapsed, c.length, c.factor))),
      percent};
}

void ShowExposureCountdown(const ExposureCountdown& c, uint32_t now, CountdownPane* pane) {
  const std::optional<CountdownDisplay> shown = ExposureCountdownText(c, now);
  if (shown && pane != nullptr && pane->InProgressLayout()) pane->SetProgressPane(shown->text, shown->percent);
}

void StartExposureCountdown(ExposureCountdown& c, uint32_t length, uint32_t mode, CameraCalls* ostrelCamera,
                            uint32_t now, CountdownPane* pane) {
  c.mode = mode;
  if (ostrelCamera != nullptr) {
    uint32_t factor = 1;
    if (mode == kCountdownExposure) {
      factor = ostrelCamera->get_Field();
      // 0, or the not-implemented answer of a camera without the call: one length.
      if (factor == 0 || factor == uint32_t(E_NOTIMPL)) factor = 1;
    }
    c.factor = factor;
    c.length = length;
    c.start = now;
  } else {
    c.factor = c.length = c.start = 0;
  }
  if (Total(c) >= kShortestCountdown) {
    ShowExposureCountdown(c, now, pane);
  } else if (pane != nullptr && pane->InProgressLayout()) {
    pane->ClearProgressPane();
  }
}

void RestartTriggerCountdown(ExposureCountdown& c, CameraCalls* ostrelCamera, uint32_t now, CountdownPane* pane) {
  if (c.mode == kCountdownSoftwareRepeat && c.length != 0) {
    StartExposureCountdown(c, c.length, c.mode, ostrelCamera, now, pane);
  }
}

QString LiveStatusText(const LiveStatusInputs& in) {
  const bool engineTexts = !in.frameText.isEmpty() && !in.frameRateText.isEmpty();
  const QString rateAndFrame = QStringLiteral("%1: %2; %3: %4")
                                   .arg(xlate_qstring("ids_framerate"), in.frameRateText, xlate_qstring("ids_frame"),
                                        in.frameText);
  const bool softwareDriven = in.triggerMode == 1 || in.mixInForce;
  if (!(in.run == 4 && softwareDriven)) return engineTexts ? rateAndFrame : QString();
  QString prefix;
  if (in.triggerSource == 2) {
    prefix = xlate_qstring("ids_hw") + QStringLiteral(": ");
  } else if (in.triggerSource == 1 && softwareDriven) {
    prefix = xlate_qstring("ids_sw") + QStringLiteral(": ");
  }
  const QString series = QStringLiteral("%1%2/%3").arg(prefix).arg(in.triggeredCount).arg(in.triggeredTotal);
  return engineTexts ? series + QStringLiteral("; ") + rateAndFrame : series;
}

}  // namespace kestrix

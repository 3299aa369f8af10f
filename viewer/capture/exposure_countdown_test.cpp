#include "capture/exposure_countdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlate_qt.h"

namespace kestrix {
namespace {

class PaneLog : public CountdownPane {
 public:
  bool InProgressLayout() const override { return progressLayout; }
  void SetProgressPane(const QString& text, int percent) override {
    calls.push_back(text.toStdString() + " @" + std::to_string(percent));
  }
  void ClearProgressPane() override { calls.push_back("clear"); }
  bool progressLayout = true;
  std::vector<std::string> calls;
};

class FieldCamera : public CameraCalls {
 public:
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return 0; }
  int32_t SetName(const char*, const void*, uint32_t) override { return 0; }
  int32_t PutRealTime(int32_t) override { return 0; }
  uint32_t get_Field() override { return field; }
  uint32_t field = 1;
};

std::string Exposure(const char* time, int percent) {
  return xlate_qstring("ids_exposure").toStdString() + ": " + std::to_string(percent) + "%; " + time;
}

TEST(ExposureCountdown, ThreeSecondsAndLongerShowTheCountdown) {
  FieldCamera camera;
  PaneLog pane;
  ExposureCountdown c;
  StartExposureCountdown(c, 29, kCountdownExposure, &camera, 1000, &pane);
  EXPECT_EQ(pane.calls, std::vector<std::string>{"clear"});
  pane.calls.clear();
  StartExposureCountdown(c, 30, kCountdownExposure, &camera, 1000, &pane);
  EXPECT_EQ(pane.calls, std::vector<std::string>{Exposure("0.0 / 3.0", 0) + " @0"});

  // Outside the progress layout nothing is shown or cleared.
  pane.calls.clear();
  pane.progressLayout = false;
  StartExposureCountdown(c, 29, kCountdownExposure, &camera, 1000, &pane);
  StartExposureCountdown(c, 30, kCountdownExposure, &camera, 1000, &pane);
  EXPECT_TRUE(pane.calls.empty());

  // A camera that is no Ostrel camera counts nothing.
  pane.progressLayout = true;
  StartExposureCountdown(c, 600, kCountdownExposure, nullptr, 1000, &pane);
  EXPECT_EQ(pane.calls, std::vector<std::string>{"clear"});
  EXPECT_FALSE(ExposureCountdownText(c, 5000).has_value());
}

TEST(ExposureCountdown, TextsByLengthAndFactor) {
  struct Case {
    uint32_t length;   // tenths
    uint32_t field;    // the camera's exposure lengths per frame
    uint32_t elapsed;  // milliseconds since the start
    const char* time;
    int percent;
  };
  const Case cases[] = {
      {653, 1, 5000, "0:05.0 / 1:05.3", 7},
      {45, 1, 2000, "2.0 / 4.5", 44},
      {125, 1, 61000, "12.5 / 12.5", 100},  // stays at full length
      {7200, 1, 3000, "00:03.0 / 12:00.0", 0},
      {36005, 1, 1325100, "0:22:05.1 / 1:00:00.5", 36},
      {36005, 1, 3725100, "1:00:00.5 / 1:00:00.5", 100},
      // Three lengths a frame: the bar reaches 100 % at three lengths.
      {40, 3, 4000, "4.0 / (4.0 x 3)", 33},
      {40, 3, 12000, "12.0 / (4.0 x 3)", 100},
      {40, 3, 20000, "12.0 / (4.0 x 3)", 100},
      {6000, 2, 60000, "01:00.0 / (10:00.0 x 2)", 5},
      {700, 2, 1000, "0:01.0 / (1:10.0 x 2)", 0},
      // A camera without the call, or answering 0, counts one length.
      {40, 0, 2000, "2.0 / 4.0", 50},
      {40, uint32_t(E_NOTIMPL), 2000, "2.0 / 4.0", 50},
  };
  FieldCamera camera;
  for (const Case& c : cases) {
    camera.field = c.field;
    ExposureCountdown countdown;
    StartExposureCountdown(countdown, c.length, kCountdownExposure, &camera, 10000, nullptr);
    const std::optional<CountdownDisplay> shown = ExposureCountdownText(countdown, 10000 + c.elapsed);
    ASSERT_TRUE(shown.has_value()) << c.length;
    EXPECT_EQ(shown->text.toStdString(), Exposure(c.time, c.percent)) << c.length << " x" << c.field;
    EXPECT_EQ(shown->percent, c.percent) << c.length << " x" << c.field;
  }
}

TEST(ExposureCountdown, DelayStepsAreLabelledAndRepeatsRestart) {
  FieldCamera camera;
  camera.field = 5;  // only the exposure mode takes the camera's factor
  ExposureCountdown c;
  StartExposureCountdown(c, 120, kCountdownDelay, &camera, 0, nullptr);
  const std::optional<CountdownDisplay> shown = ExposureCountdownText(c, 6000);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text.toStdString(), xlate_qstring("ids_delay").toStdString() + ": 50%; 06.0 / 12.0");

  PaneLog pane;
  RestartTriggerCountdown(c, &camera, 9000, &pane);
  EXPECT_EQ(c.start, 0u) << "only a repeated software exposure restarts";
  StartExposureCountdown(c, 40, kCountdownSoftwareRepeat, &camera, 0, nullptr);
  RestartTriggerCountdown(c, &camera, 9000, &pane);
  EXPECT_EQ(c.start, 9000u);
  EXPECT_EQ(pane.calls, std::vector<std::string>{Exposure("0.0 / 4.0", 0) + " @0"});
}

TEST(LiveStatus, NormalTextAndTriggerSeries) {
  const std::string rate = xlate_qstring("ids_framerate").toStdString() + ": 9.5; " +
                           xlate_qstring("ids_frame").toStdString() + ": 120";
  const std::string hw = xlate_qstring("ids_hw").toStdString() + ": ";
  const std::string sw = xlate_qstring("ids_sw").toStdString() + ": ";
  struct Case {
    int32_t run;
    uint8_t mode;
    bool mix;
    int32_t source;
    bool engineTexts;
    std::string want;
  };
  const Case cases[] = {
      {0, 0, false, 0, true, rate},
      {0, 0, false, 0, false, ""},
      {4, 2, false, 2, true, rate},  // a series in external mode without mixing: the normal text
      {4, 1, false, 2, true, hw + "3/10; " + rate},
      {4, 1, false, 1, true, sw + "3/10; " + rate},
      {4, 2, true, 1, false, sw + "3/10"},
      {4, 1, false, 0, false, "3/10"},
  };
  for (const Case& c : cases) {
    LiveStatusInputs in;
    if (c.engineTexts) {
      in.frameText = QStringLiteral("120");
      in.frameRateText = QStringLiteral("9.5");
    }
    in.run = c.run;
    in.triggerMode = c.mode;
    in.mixInForce = c.mix;
    in.triggerSource = c.source;
    in.triggeredCount = 3;
    in.triggeredTotal = 10;
    EXPECT_EQ(LiveStatusText(in).toStdString(), c.want) << c.run << " " << int(c.mode) << " " << c.source;
  }
}

}  // namespace
}  // namespace kestrix

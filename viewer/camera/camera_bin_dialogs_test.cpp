// The binning groups on a simulated Ostrel camera: digital binning read from option 23
// and sent through the live frame's binning, the factor list locked by what fixes the
// picture size, and hardware binning over the values and methods a sensor lists
// (calls answering as a binning sensor does), a new value posted to the live frame.
#include "camera_bin_dialogs.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "camera_model_fixture.h"
#include "camera_panes.h"
#include "dialog_template.h"
#include "icam_camera_calls.h"
#include "shell/live_frame_fakes.h"

namespace kestrix::camera {
namespace binning_tests {

namespace bg = bin_group;

// The factors must fill the whole text, so blanks, a capital X, a missing side or a trailing 'x'
// each give none. The last case holds a first number too large for a 32-bit int, which has to give
// none as well instead of a wrapped factor.
TEST(BinningValues, TheCamerasValueTextIsTwoPositiveFactors) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> factors;
  };
  const Case cases[] = {
      {"2x2", std::pair{2, 2}}, {"3x1", std::pair{3, 1}}, {"10x12", std::pair{10, 12}},
      {"2X2", std::nullopt},    {"x2", std::nullopt},     {"2x", std::nullopt},
      {"2x2x", std::nullopt},   {"0x2", std::nullopt},    {"-1x2", std::nullopt},
      {"", std::nullopt},       {" 2x2", std::nullopt},   {"2x2 ", std::nullopt},
      {"99999999999x2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(bg::ParseBinningValue(c.text), c.factors) << '"' << c.text << '"';
}

TEST(BinningValues, DigitalOptionDecodedAndEncoded) {
  // 0x83 has 3 in its low 4 bits and the 0x80 bit, so factor 3, averaged. In 0x8F the low bits are
  // 15, above 8, so the factor falls back to 1 while the averaging bit is still reported.
  const std::tuple<int32_t, int, bool> decoded[] = {{0x83, 3, true}, {0x02, 2, false}, {0x88, 8, true},
                                                    {0, 1, false},   {9, 1, false},    {0x8F, 1, true}};
  for (const auto& [value, factor, average] : decoded) {
    EXPECT_EQ(bg::DecodeDigitalBinning(value).factor, factor) << value;
    EXPECT_EQ(bg::DecodeDigitalBinning(value).average, average) << value;
  }
  // Encoding does not mirror decoding at factor 1: (1, averaged) becomes plain 1, not 0x81,
  // whereas 5 averaged is 0x80 + 5 = 0x85.
  const std::tuple<int, bool, int32_t> encoded[] = {{2, true, 0x82}, {1, true, 1}, {8, false, 8}, {5, true, 0x85}};
  for (const auto& [factor, average, value] : encoded) EXPECT_EQ(bg::EncodeDigitalBinning(factor, average), value);
}

// A sensor binning by the values and methods of the test; everything else is the
// simulated camera's own answer.
struct SensorBinning {
  // These are bare pointers that the calls below hand out as they are, so the tests fill them with
  // string literals.
  std::vector<const char*> values;
  std::vector<const char*> methods = {"Average", "Add"};
  const char* value = "1x1";
  const char* method = "Average";
};

// Mixes two sources: the binning calls answer from the test's SensorBinning, the rest pass on to
// the simulated camera. The sensor is held by reference, so a test can change its value or method
// midway and the dialog's next read sees it.
class BinningSensorCalls final : public CameraCalls {
 public:
  BinningSensorCalls(void* handle, SensorBinning& sensor) : icam_(handle), sensor_(sensor) {}
  int32_t VenReq(uint8_t o, uint8_t r, uint8_t d, uint16_t i, uint16_t v, void* b, uint32_t l, uint32_t* n) override {
    return icam_.VenReq(o, r, d, i, v, b, l, n);
  }
  int32_t SetName(const char* name, const void* data, uint32_t length) override {
    return icam_.SetName(name, data, length);
  }
  int32_t PutRealTime(int32_t on) override { return icam_.PutRealTime(on); }
  int32_t get_Option(uint32_t option, int32_t* value) override { return icam_.get_Option(option, value); }
  int32_t put_Option(uint32_t option, int32_t value) override { return icam_.put_Option(option, value); }
  const ModelInfo* query_Model() override { return icam_.query_Model(); }
  int32_t get_BinningNumber() override { return int32_t(sensor_.values.size()); }
  int32_t get_BinningValue(uint32_t index, const char** value) override {
    // The index is unsigned, so a negative one converted on the way in is also past the end and
    // refused.
    if (index >= sensor_.values.size()) return E_INVALIDARG;
    // The comma operator stores the text first, then makes S_OK the result.
    return *value = sensor_.values[index], S_OK;
  }
  int32_t get_BinningMethod(uint32_t index, const char** method) override {
    if (index >= sensor_.methods.size()) return E_INVALIDARG;
    return *method = sensor_.methods[index], S_OK;
  }
  int32_t get_Binning(const char** value, const char** method) override {
    *value = sensor_.value;
    *method = sensor_.method;
    return S_OK;
  }
  // A new value is refused while the camera runs; the method alone is taken.
  int32_t put_Binning(const char* value, const char* method) override {
    // A null value means "leave the value, change the method", the one form this sensor accepts.
    if (value != nullptr) return E_UNEXPECTED;
    // Names are compared by content, and the sensor's own pointer is kept, not the caller's, whose
    // text may not outlive the call.
    for (const char* m : sensor_.methods)
      if (std::string(m) == method) return sensor_.method = m, S_OK;
    return E_INVALIDARG;
  }

 private:
  IcamCameraCalls icam_;
  SensorBinning& sensor_;
};

// Opens the pane with the binning dialogs registered and three hooks replaced: the camera calls,
// the live frame and the posting of messages. Tests act through the list boxes and then check log_
// for calls on the live frame, posts_ for posted messages and sensor_ for direct camera calls.
class Binning : public testing::OstrelModelPane {
 protected:
  Binning() : OstrelModelPane(RegisterBinningDialogs) {}
  void SetUp() override {
    // The hooks are in place before the base SetUp runs, so whatever it builds from setup_ already
    // meets them.
    setup_.makeCameraCalls = [this](void* handle) { return std::make_unique<BinningSensorCalls>(handle, sensor_); };
    // liveShown_ is read at each call, which lets a test take the live frame away while the dialog
    // is open.
    setup_.liveFrame = [this]() -> LiveFrameOps* { return liveShown_ ? &live_ : nullptr; };
    // Messages are recorded and not delivered, so posting a new hardware value leaves
    // sensor_.value as it was.
    setup_.postToLiveWindow = [this](int m, uint64_t w, int64_t l) { posts_.emplace_back(m, w, l); };
    OstrelModelPane::SetUp();
  }
  void TearDown() override {
    // The trigger state does not belong to the fixture, so its mode is put back for the tests that
    // follow.
    TheTriggerState().mode = 0;
    OstrelModelPane::TearDown();
  }
  // Finds a dialog by its registered name, creates its window once and refreshes it. The result is
  // null if the name is unknown or the type differs, so callers assert on it before use. The check
  // inside is an EXPECT because ASSERT cannot be used in a function that returns a value.
  template <class D>
  D* Build(const char* className) {
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    if (dlg != nullptr && !dlg->HasWindow()) {
      EXPECT_TRUE(dlg->CreateFromTemplate(kTemplateCameraBin, new QWidget(pane_.get())));
    }
    if (dlg != nullptr) dlg->UpdateFromCamera();
    return dlg;
  }
  QComboBox* Methods(const QWidget& dlg) { return Control<QComboBox>(dlg, bg::kMethodList); }
  QComboBox* Factors(const QWidget& dlg) { return Control<QComboBox>(dlg, bg::kFactorList); }
  // Plays a user's choice. QComboBox does not emit activated for setCurrentIndex, so the signal is
  // sent by hand, after the index is set, so that a handler reading the list finds the new entry.
  static void Choose(QComboBox* list, int entry) {
    list->setCurrentIndex(entry);
    emit list->activated(entry);
  }
  static std::vector<std::string> Texts(const QComboBox* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i).toStdString());
    return texts;
  }

  SensorBinning sensor_;
  // Declared before live_, which is constructed with a reference to it.
  Log log_;
  FakeLive live_{log_};
  bool liveShown_ = true;
  std::vector<std::tuple<int, uint64_t, int64_t>> posts_;
};

TEST_F(Binning, DigitalBinningShowsOptionTwentyThreeAndGoesThroughTheLiveFrame) {
  ASSERT_TRUE(Open(0, 0));
  auto* dlg = Build<CCameraDigitalBinDlg>("CCameraDigitalBinDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Texts(Factors(*dlg)), (std::vector<std::string>{"1x1", "2x2", "3x3", "4x4", "5x5", "6x6", "7x7", "8x8"}));
  EXPECT_EQ(Texts(Methods(*dlg)), (std::vector<std::string>{"Sum", "Average"}));
  // Written directly to the camera, so the dialog can learn of it only by reading option 23 again.
  ASSERT_GE(Camera().put_Option(bg::kOptionBinning, 0x83), 0);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Factors(*dlg)->isEnabled());
  EXPECT_EQ(Factors(*dlg)->currentText(), "3x3");
  EXPECT_EQ(Methods(*dlg)->currentIndex(), 1);

  Choose(Factors(*dlg), 1);
  Choose(Factors(*dlg), 0);
  Choose(Methods(*dlg), 0);
  // Entry 1 is factor 2 with Average still selected, 0x82 = 130. Entry 0 is factor 1, which drops
  // the method and gives 1. Choosing Sum then gives 1 again, and it is still sent although the
  // value is unchanged.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"binning 130", "binning 1", "binning 1"}));

  // A preset's binning is re-applied to the live view, forced.
  log_.lines.clear();
  ASSERT_GE(Camera().put_Option(bg::kOptionBinning, 0x82), 0);
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(Factors(*dlg)->currentText(), "2x2");
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"binning 130 applied"}));

  // Without a live frame nothing is sent.
  log_.lines.clear();
  liveShown_ = false;
  Choose(Factors(*dlg), 3);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(Binning, TheFactorListIsLockedWhileThePictureSizeMustStay) {
  ASSERT_TRUE(Open(0, 0));
  auto* dlg = Build<CCameraDigitalBinDlg>("CCameraDigitalBinDlg");
  ASSERT_NE(dlg, nullptr);
  const struct {
    const char* what;
    uint32_t bit;
    uint8_t triggerMode;
  } cases[] = {
      {"recording", kActivityVideoRecording, 0},
      {"live stacking", kActivityLiveStacking, 0},
      {"broadcasting", kActivityBroadcast, 0},
      {"a trigger mode", kActivityTriggerChanged, 1},
  };
  for (const auto& c : cases) {
    // The mode is set before the activity change because the lists are checked right after it. The
    // last row needs both the bit and a nonzero mode.
    TheTriggerState().mode = c.triggerMode;
    pane_->SetActivityFlags(true, c.bit);
    EXPECT_FALSE(Factors(*dlg)->isEnabled()) << c.what;
    // Summing or averaging does not alter the picture size, so the method stays open to choice.
    EXPECT_TRUE(Methods(*dlg)->isEnabled()) << c.what;
    TheTriggerState().mode = 0;
    pane_->SetActivityFlags(false, c.bit);
    EXPECT_TRUE(Factors(*dlg)->isEnabled()) << c.what;
  }
}

TEST_F(Binning, HardwareBinningListsTheSensorsValuesAndPostsANewOne) {
  sensor_.values = {"1x1", "2x2", "3x3"};
  sensor_.value = "2x2";
  ASSERT_TRUE(Open(0, 0));
  auto* dlg = Build<CCameraHardwareBinDlg>("CCameraHardwareBinDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(Factors(*dlg)->isEnabled());
  EXPECT_EQ(Texts(Factors(*dlg)), (std::vector<std::string>{"1x1", "2x2", "3x3"}));
  EXPECT_EQ(Factors(*dlg)->currentIndex(), 1);
  // The sensor's "Add" is shown as "Sum", while its order of methods is kept.
  EXPECT_EQ(Texts(Methods(*dlg)), (std::vector<std::string>{"Average", "Sum"}));
  EXPECT_EQ(Methods(*dlg)->currentIndex(), 0);

  Choose(Factors(*dlg), 1);
  EXPECT_TRUE(posts_.empty()) << "the current value";
  Choose(Factors(*dlg), 2);
  // "3x3" is posted as its two factors, 3 in wParam and 3 in lParam.
  EXPECT_EQ(posts_, (std::vector<std::tuple<int, uint64_t, int64_t>>{{bg::kHardwareBinningMessage, 3, 3}}));
  liveShown_ = false;
  Choose(Factors(*dlg), 0);
  EXPECT_EQ(posts_.size(), 1u) << "no live frame";

  Choose(Methods(*dlg), 1);
  // The method reaches the sensor even though the live frame is gone. The sensor refuses any call
  // that carries a value, so this also shows that the method was sent alone.
  EXPECT_STREQ(sensor_.method, "Add");
  // After a preset: the camera's value and method, the method found by its name
  // wherever the sensor lists it.
  sensor_.value = "3x3";
  sensor_.method = "Average";
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(Factors(*dlg)->currentText(), "3x3");
  EXPECT_EQ(Methods(*dlg)->currentIndex(), 0);
  sensor_.method = "Add";
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(Methods(*dlg)->currentIndex(), 1);
}

// With a single value there is nothing to choose between. The end of an activity, which unlocks
// the digital factor list, must not enable this one.
TEST_F(Binning, ASensorWithOneHardwareValueLeavesBothListsDisabled) {
  sensor_.values = {"1x1"};
  ASSERT_TRUE(Open(0, 0));
  auto* dlg = Build<CCameraHardwareBinDlg>("CCameraHardwareBinDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(Factors(*dlg)->isEnabled());
  EXPECT_FALSE(Methods(*dlg)->isEnabled());
  pane_->SetActivityFlags(false, kActivityVideoRecording);
  EXPECT_FALSE(Factors(*dlg)->isEnabled());
}

}  // namespace binning_tests
}  // namespace kestrix::camera

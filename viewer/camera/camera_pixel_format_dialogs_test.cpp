// The bit-depth and pixel-format groups on simulated Ostrel models chosen by their
// format flags: what a choice writes (read back from the camera), which groups are
// told, when the capture formats are listed again, the labels by model flags, and the
// formats a camera lists of its own (sensor formats, formats excluded by resolution)
// through calls answering as such a camera does.
#include "camera_pixel_format_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "camera_image_slider_dialogs.h"
#include "camera_model_fixture.h"
#include "dialog_template.h"
#include "icam_camera_calls.h"
#include "pixel_formats.h"

namespace kestrix::camera {
namespace pixel_format_tests {

namespace pxf = pixel_format_group;

constexpr uint64_t kRaw8 = 0x80000000ull, kRaw10 = 0x1000, kRaw11 = 0x80000000000000ull, kRaw12 = 0x2000,
                   kRaw12Pack = 0x20000000000000ull, kRaw14 = 0x4000, kRaw16 = 0x8000, kGmcy12 = 0x200000000ull;
// The bits OpenFormats() compares; model flags outside this mask do not affect the match.
// 0x78000000 joins the four flags of the named colour formats in the full list, and 0x700000000
// includes kGmcy12.
constexpr uint64_t kFormatFlags = kRaw8 | kRaw10 | kRaw11 | kRaw12 | kRaw12Pack | kRaw14 | kRaw16 | 0x78000000ull |
                                  0x700000000ull;

// Several rows set two high-depth flags to pin the priority, such as packed 12 with 14 giving the
// packed label. The last two rows use the same flag and differ only in the group argument, which
// alone turns "16 Bits" into "12 Bits".
TEST(PixelFormatLabels, HighDepthByTheFirstMatchingFlag) {
  struct Case {
    uint64_t flags;
    bool bitDepthGroup;
    const char* label;
  };
  const Case cases[] = {
      {kRaw8 | kRaw10 | kRaw12, false, "10 Bits"},
      {kRaw8 | kRaw11 | kRaw12, false, "11 Bits"},
      {kRaw8 | kRaw12, false, "12 Bits"},
      {kRaw8 | kRaw12 | kRaw12Pack, false, "12 Bits"},
      {kRaw8 | kRaw12Pack, false, "12 Bits(Packed)"},
      {kRaw8 | kRaw12Pack | kRaw14, false, "12 Bits(Packed)"},
      {kRaw8 | kRaw14 | kRaw16, false, "14 Bits"},
      {kRaw8 | kRaw16, false, "16 Bits"},
      {kRaw8, false, "16 Bits"},
      {kGmcy12, false, "16 Bits"},
      {kGmcy12, true, "12 Bits"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pxf::HighDepthLabel(c.flags, c.bitDepthGroup).toStdString(), c.label) << std::hex << c.flags;
}

// Uses the same priority as the labels: packed 12 with 14 gives format 12, not 3. The last two
// rows hold only 8-bit raw or colour flags, so no high format is found and the result is -1.
TEST(PixelFormatLabels, HighRawFormatOfTheThreeWayChoice) {
  const std::pair<uint64_t, int> cases[] = {
      {kRaw8 | kRaw10 | kRaw16, 1}, {kRaw11 | kRaw12, 13}, {kRaw12 | kRaw12Pack, 2}, {kRaw12Pack | kRaw14, 12},
      {kRaw14 | kRaw16, 3},         {kRaw16, 4},           {kRaw8, -1},            {0x78000000ull, -1},
  };
  for (const auto& [flags, format] : cases) EXPECT_EQ(pxf::HighRawFormat(flags), format) << std::hex << flags;
}

// These depths decide whether a change crosses 8 bits and so refills the capture formats. Number
// -1 names no format and counts as 8 bits, hence as not deeper than 8.
TEST(PixelFormatLabels, BitCountOfAFormat) {
  const std::pair<int, int> cases[] = {{0, 8}, {1, 10}, {2, 12}, {3, 14}, {4, 16}, {8, 8},
                                       {10, 12}, {12, 12}, {13, 11}, {17, 16}, {-1, 8}, {19, 8}};
  for (const auto& [format, bits] : cases) EXPECT_EQ(PixelFormatDepth(format), bits) << format;
}

// What a camera with sensor-defined formats or per-resolution exclusions answers;
// everything else is the simulated camera's own answer.
struct SensorFormats {
  // When true, `formats` replaces the camera's own list entirely, including its count.
  bool listed = false;
  // In index order; numbers missing from the format table are allowed, so that skipping them can
  // be tested.
  std::vector<uint32_t> formats;
  bool perResolution = false;
  std::set<int> excluded;  // at the current resolution
};

// Passes calls through to the simulated camera and steps in for three of them: the "isepf"
// capability, the "checkepf" name query and the device format list.
class SensorFormatCalls final : public CameraCalls {
 public:
  SensorFormatCalls(void* handle, const SensorFormats& sensor) : icam_(handle), sensor_(sensor) {}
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
  int32_t query_Capability(const char* name, int32_t* value) override {
    if (sensor_.perResolution && std::string(name) == "isepf") return *value = 1, S_OK;
    return icam_.query_Capability(name, value);
  }
  int32_t query_Name(const char* name, void* buffer, uint32_t length) override {
    // The length argument carries the format number here, as Fill() sends it; 0 means excluded and
    // 1 permitted.
    if (sensor_.perResolution && std::string(name) == "checkepf") return sensor_.excluded.count(int(length)) ? 0 : 1;
    return icam_.query_Name(name, buffer, length);
  }
  // Index -1 answers the count, 0 and up the format at that place, and an index past the end
  // fails. With four formats, -1 gives 4, 3 gives the last one and 4 gives E_INVALIDARG.
  int32_t get_DevicePixelFormats(int8_t index, uint32_t* value) override {
    if (!sensor_.listed) return icam_.get_DevicePixelFormats(index, value);
    if (index == -1) return *value = uint32_t(sensor_.formats.size()), S_OK;
    if (index < 0 || size_t(index) >= sensor_.formats.size()) return E_INVALIDARG;
    return *value = sensor_.formats[size_t(index)], S_OK;
  }

 private:
  IcamCameraCalls icam_;
  // Held by reference, so a test that edits its settings after opening the camera changes the very
  // next answer.
  const SensorFormats& sensor_;
};

// Counts message 1129 by the class of the dialog it reached.
class FormatNotices : public QObject {
 public:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == pxf::kPixelFormatChangedEvent)
      if (auto* stand = dynamic_cast<testing::StandInDlg*>(target)) ++count[stand->ClassName()];
    return false;
  }
  std::map<std::string, int> count;
};

class PixelFormatGroups : public testing::OstrelModelPane {
 protected:
  // The registering function is a parameter so that a derived fixture can put further real dialogs
  // beside the format groups.
  explicit PixelFormatGroups(void (*registerGroups)(DialogRegistry&) = RegisterPixelFormatDialogs)
      : OstrelModelPane(registerGroups) {}
  void SetUp() override {
    // Installed before the base SetUp() so that the factory is already in place when that runs.
    // The lambda passes on sensor_ itself, not a snapshot of it.
    setup_.makeCameraCalls = [this](void* handle) { return std::make_unique<SensorFormatCalls>(handle, sensor_); };
    OstrelModelPane::SetUp();
  }
  // Opens the first model whose format flags are exactly `formats` and which lists a
  // sensor format of its own (an HDR one) or none, with the state changed further by
  // `adjust`.
  bool OpenFormats(uint64_t formats, bool sensorHdr = false, const std::function<void(CameraPaneState&)>& adjust = {}) {
    pane_->AttachCamera(LiveCameraInfo{});
    // The search talks to the bare simulated calls, not to SensorFormatCalls. Settings a test made
    // in sensor_ beforehand therefore do not influence which model is picked.
    const bool opened = camera_.Open(ids_, [&](IcamCameraCalls& c) {
      const ModelInfo* info = c.query_Model();
      uint32_t count = 0, first = 0;
      const bool lists = c.get_DevicePixelFormats(-1, &count) >= 0 && count > 0;
      // Demands exactly one listed format and that it is HDR, because the three-way dialog reads
      // index 0 alone.
      const bool hdr = lists && count == 1 && c.get_DevicePixelFormats(0, &first) >= 0 &&
                       FindPixelFormat(int(first)) != nullptr && FindPixelFormat(int(first))->hdr;
      // The masked flags must be equal, not merely contained: asking for RAW8 and RAW12 rejects a
      // model that also has RAW14.
      return info != nullptr && (info->flag & kFormatFlags) == formats && (sensorHdr ? hdr : !lists);
    });
    if (opened) {
      AttachEngineOstrel(*pane_, camera_, adjust);
      Watch();
    }
    return opened;
  }
  // Qt moves a filter that is installed a second time instead of adding it again, so repeated
  // calls do not double the counts.
  void Watch() {
    notices_.count.clear();
    for (const DialogClassInfo& info : CameraDialogClasses())
      if (CCameraBaseDlg* dlg = pane_->Dialog(info.className)) dlg->installEventFilter(&notices_);
  }
  // What the pane's stand-ins were asked, after the posted notices arrived.
  std::vector<std::string> Calls(const char* className) {
    // The notices are posted, so they must be delivered by hand before the log is read.
    QCoreApplication::sendPostedEvents();
    testing::StandInDlg* stand = Stand(className);
    return stand != nullptr ? stand->calls : std::vector<std::string>{};
  }
  int Notices(const char* className) {
    QCoreApplication::sendPostedEvents();
    // A class that heard nothing is absent from the map, and indexing creates it with 0.
    return notices_.count[className];
  }
  void ClearCalls() {
    // Delivers what is still queued before clearing; otherwise an earlier notice would arrive
    // later and be counted for the next step.
    QCoreApplication::sendPostedEvents();
    notices_.count.clear();
    for (const DialogClassInfo& info : CameraDialogClasses())
      if (testing::StandInDlg* stand = Stand(info.className)) stand->calls.clear();
  }
  QAbstractButton* Radio(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id); }
  QComboBox* List(const QWidget& dlg) { return Control<QComboBox>(dlg, pxf::kList); }
  std::vector<std::pair<std::string, int>> Entries(const QWidget& dlg) {
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < List(dlg)->count(); ++i)
      entries.emplace_back(List(dlg)->itemText(i).toStdString(), List(dlg)->itemData(i).toInt());
    return entries;
  }
  // Imitates a user's pick: setCurrentIndex() alone does not emit activated, so the signal is sent
  // explicitly. A failed assertion leaves this helper but not the calling test.
  void Choose(QWidget& dlg, int format) {
    const int entry = List(dlg)->findData(format);
    ASSERT_GE(entry, 0) << format;
    List(dlg)->setCurrentIndex(entry);
    emit List(dlg)->activated(entry);
  }

  SensorFormats sensor_;
  FormatNotices notices_;
};

const std::vector<std::string> kFillCaptureFormats = {"fill capture formats"};

TEST_F(PixelFormatGroups, BitDepthSwitchesOptionSixAndTellsTheDependants) {
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw12));
  ASSERT_EQ(pane_->State().formatClass, 1);
  auto* dlg = Dialog<CCameraBitDepthDlg>("CCameraBitDepthDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Radio(*dlg, pxf::kLow)->text(), "8 Bits");
  EXPECT_EQ(Radio(*dlg, pxf::kHigh)->text(), "12 Bits");
  ASSERT_TRUE(Radio(*dlg, pxf::kHigh)->isEnabled());
  EXPECT_TRUE(Radio(*dlg, pxf::kLow)->isChecked());
  // Drops what opening the camera caused, so the counts below belong to the click.
  ClearCalls();

  Radio(*dlg, pxf::kHigh)->click();
  EXPECT_EQ(Option(pxf::kOptionBitDepth), 1);
  EXPECT_EQ(Calls("CCameraPreviewDlg"), kFillCaptureFormats);
  // Each dependant whose window exists hears it once.
  for (const char* name : {"CCameraBlackLevelDlg", "CCameraAbbRgbDlg", "CCameraAbbMonoDlg", "CCameraDfcDlg",
                           "CCameraFfcDlg", "CCameraFpncDlg"})
    EXPECT_EQ(Notices(name), pane_->Dialog(name)->HasWindow() ? 1 : 0) << name;
  // Fixes one dependant at 1, so the loop above cannot pass merely because no window exists.
  EXPECT_EQ(Notices("CCameraDfcDlg"), 1);
  EXPECT_EQ(Notices("CCameraCGDlg"), 0) << "the bit depth leaves the conversion gain alone";

  // Written straight to the camera, past the dialog, so the radios can change only if
  // UpdateFromCamera() reads the option.
  ASSERT_GE(Camera().put_Option(pxf::kOptionBitDepth, 0), 0);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Radio(*dlg, pxf::kLow)->isChecked());
  EXPECT_FALSE(Radio(*dlg, pxf::kHigh)->isChecked());
}

TEST_F(PixelFormatGroups, PackedHighDepthLabelHasNoSpace) {
  // RAW8, RAW12 and RAW12 packed, shown as a bit-depth camera announcing only the
  // packed form.
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw12 | kRaw12Pack, false, [](CameraPaneState& s) {
    // Changes the pane's state and not the camera. With the plain 12-bit flag gone, the label test
    // falls through to the packed one, and class 1 makes the bit-depth dialog serve this model.
    s.modelInfo.flag &= ~kRaw12;
    s.formatClass = 1;
  }));
  auto* dlg = Dialog<CCameraBitDepthDlg>("CCameraBitDepthDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Radio(*dlg, pxf::kHigh)->text(), "12 Bits(Packed)");
}

TEST_F(PixelFormatGroups, FullListByFlagsCrossingEightBitsRefillsTheCaptureFormats) {
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw12Pack | kRaw14));
  ASSERT_EQ(pane_->State().formatClass, 3);
  // Without this capability PostToDependants() skips the frame-rate group, and the checks of its
  // log below would fail.
  ASSERT_TRUE(pane_->State().caps.Precise) << "a frame-rate-control model";
  auto* dlg = Dialog<CCameraPixelFormatDlg>("CCameraPixelFormatDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(List(*dlg)->isEnabled());
  // Flag rows in list order: 8 bits, packed 12, then 14. The list puts a space before "(Packed)",
  // unlike the label of the high radio.
  const std::vector<std::pair<std::string, int>> listed = {{"8 Bits", 0}, {"12 Bits (Packed)", 12}, {"14 Bits", 3}};
  EXPECT_EQ(Entries(*dlg), listed);
  ASSERT_GE(Camera().put_Option(pxf::kOptionPixelFormat, 0), 0);
  dlg->UpdateFromCamera();
  EXPECT_EQ(List(*dlg)->currentData().toInt(), 0);
  // The frame-rate dialog in use depends on bandwidth support, so its log is looked up under the
  // matching class name.
  const char* frameRate = pane_->State().caps.SupportBandwidth ? "CCameraPreciseDlg" : "CCameraFramerateDlg";
  ClearCalls();

  // From 8 to 12 bits crosses the limit, so the capture formats are refilled besides the notices.
  Choose(*dlg, 12);
  EXPECT_EQ(Option(pxf::kOptionPixelFormat), 12);
  EXPECT_EQ(Calls("CCameraPreviewDlg"), kFillCaptureFormats);
  EXPECT_EQ(Calls(frameRate), std::vector<std::string>{"settings loaded 0"});
  EXPECT_EQ(Notices("CCameraDfcDlg"), 1);
  ClearCalls();

  // From 12 to 14 bits the dependants and the frame-rate group are still told; only the refill is
  // left out.
  Choose(*dlg, 3);
  EXPECT_EQ(Option(pxf::kOptionPixelFormat), 3);
  EXPECT_TRUE(Calls("CCameraPreviewDlg").empty()) << "12 to 14 bits stays above 8 bits";
  EXPECT_EQ(Calls(frameRate), std::vector<std::string>{"settings loaded 0"});
  EXPECT_EQ(Notices("CCameraDfcDlg"), 1);
  EXPECT_EQ(Notices("CCameraFfcDlg"), 1);
  ClearCalls();

  Choose(*dlg, 0);
  EXPECT_EQ(Option(pxf::kOptionPixelFormat), 0);
  EXPECT_EQ(Calls("CCameraPreviewDlg"), kFillCaptureFormats);
}

TEST_F(PixelFormatGroups, SensorFormatsAreNamedAndANumberOutsideTheTableIsSkipped) {
  sensor_.listed = true;
  // Two numbers in the format table with two outside it between them, which shows that a skipped
  // entry does not end the listing.
  sensor_.formats = {17, 25, 255, 8};
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw10 | kRaw12));
  auto* dlg = Dialog<CCameraPixelFormatDlg>("CCameraPixelFormatDlg");
  ASSERT_NE(dlg, nullptr);
  // The first three rows come from the model flags. Format 17 is HDR and gets its label bits with
  // the name in brackets; format 8 shows its bare name and comes from the sensor list, since the
  // colour flag for it is not set.
  const std::vector<std::pair<std::string, int>> listed = {
      {"8 Bits", 0}, {"10 Bits", 1}, {"12 Bits", 2}, {"16 Bits (HDR12HL)", 17}, {"RGB888", 8}};
  EXPECT_EQ(Entries(*dlg), listed);
}

TEST_F(PixelFormatGroups, AListExcludingFormatsByResolutionIsRefilledWhenTheVideoIsSized) {
  sensor_.perResolution = true;
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw11 | kRaw12));
  ASSERT_EQ(pane_->State().formatClass, 3);
  auto* dlg = Dialog<CCameraPixelFormatDlg>("CCameraPixelFormatDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(List(*dlg)->count(), 3);

  // The camera at a size where 11 bits are not offered.
  sensor_.excluded = {13};
  pane_->SetActivityFlags(true, kActivityLiveStacking);
  EXPECT_EQ(List(*dlg)->count(), 3) << "only a new video size refills the list";
  pane_->SetActivityFlags(true, kActivityVideoSized);
  const std::vector<std::pair<std::string, int>> listed = {{"8 Bits", 0}, {"12 Bits", 2}};
  EXPECT_EQ(Entries(*dlg), listed);

  sensor_.excluded = {};
  // Clearing the bit refills as well, because the handler looks at which bit changed and not at
  // its new state.
  pane_->SetActivityFlags(false, kActivityVideoSized);
  EXPECT_EQ(List(*dlg)->count(), 3);

  // Without per-resolution exclusions a new size leaves the list as it is.
  sensor_.perResolution = false;
  // Removing an entry by hand serves as a marker: a refill would bring the count back to 3, so a
  // count of 2 shows that none took place.
  List(*dlg)->removeItem(0);
  pane_->SetActivityFlags(true, kActivityVideoSized);
  EXPECT_EQ(List(*dlg)->count(), 2);
}

TEST_F(PixelFormatGroups, ThreeWayChoiceOfRawEightHighDepthAndTheSensorsHdrFormat) {
  // A model listing one HDR format of its sensor.
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw12, true));
  ASSERT_EQ(pane_->State().formatClass, 2);
  // Starts from 8 bits so that the first click is sure to cross the limit.
  ASSERT_GE(Camera().put_Option(pxf::kOptionPixelFormat, 0), 0);
  auto* dlg = Dialog<CCameraPixelFormat3Dlg>("CCameraPixelFormat3Dlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Radio(*dlg, pxf::kHigh)->text(), "12 Bits");
  // The name belongs to format 17, which the camera lists at index 0; the 16 is fixed in the
  // dialog.
  EXPECT_EQ(Radio(*dlg, pxf::kHdr)->text(), "16 Bits (HDR12HL)");
  EXPECT_TRUE(Radio(*dlg, pxf::kLow)->isChecked());
  ClearCalls();

  Radio(*dlg, pxf::kHigh)->click();
  EXPECT_EQ(Option(pxf::kOptionPixelFormat), 2);
  EXPECT_EQ(Calls("CCameraPreviewDlg"), kFillCaptureFormats);
  ClearCalls();
  // Both formats lie above 8 bits, so the dependants are told without a refill of the capture
  // formats.
  Radio(*dlg, pxf::kHdr)->click();
  EXPECT_EQ(Option(pxf::kOptionPixelFormat), 17);
  EXPECT_TRUE(Calls("CCameraPreviewDlg").empty()) << "12 bits to the 16-bit HDR format";
  EXPECT_EQ(Notices("CCameraDfcDlg"), 1);
  // Reads 17 back from the camera; the table marks it as HDR, which selects value 2 and not the
  // high radio.
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Radio(*dlg, pxf::kHdr)->isChecked());
  ClearCalls();
  Radio(*dlg, pxf::kLow)->click();
  EXPECT_EQ(Option(pxf::kOptionPixelFormat), 0);
  EXPECT_EQ(Calls("CCameraPreviewDlg"), kFillCaptureFormats);
}

TEST_F(PixelFormatGroups, ThreeWayHighRadioWithoutAHighDepthFlagSendsNothing) {
  // Only the pane's copy of the flags loses the 12-bit flag. HighRawFormat() then returns -1 and
  // the click ends before PutFormat(), so neither the option nor any dependant is touched.
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw12, true, [](CameraPaneState& s) { s.modelInfo.flag &= ~kRaw12; }));
  ASSERT_EQ(pane_->State().formatClass, 2);
  ASSERT_GE(Camera().put_Option(pxf::kOptionPixelFormat, 0), 0);
  auto* dlg = Dialog<CCameraPixelFormat3Dlg>("CCameraPixelFormat3Dlg");
  ASSERT_NE(dlg, nullptr);
  ClearCalls();
  Radio(*dlg, pxf::kHigh)->click();
  EXPECT_EQ(Option(pxf::kOptionPixelFormat), 0);
  EXPECT_EQ(Notices("CCameraDfcDlg"), 0);
  EXPECT_TRUE(Calls("CCameraPreviewDlg").empty());
}

TEST_F(PixelFormatGroups, GroupsOfAnotherFormatClassOrCameraKindAreDisabled) {
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw12));
  std::vector<CCameraBaseDlg*> groups;
  const std::pair<const char*, int> made[] = {{"CCameraBitDepthDlg", kTemplateCameraBitDepth},
                                              {"CCameraPixelFormat3Dlg", kTemplateCameraPixelFormat3},
                                              {"CCameraPixelFormatDlg", kTemplateCameraPixelFormat}};
  for (const auto& [name, templ] : made) {
    CCameraBaseDlg* dlg = pane_->Dialog(name);
    ASSERT_NE(dlg, nullptr) << name;
    // Groups that do not fit this camera may have no window yet; they need one before their
    // controls can be looked up.
    if (!dlg->HasWindow()) {
      ASSERT_TRUE(dlg->CreateFromTemplate(templ, new QWidget(pane_.get())));
    }
    groups.push_back(dlg);
  }
  // Updates the group first, then looks at one control that stands for it: the combo box for the
  // full list, the low radio for the other two.
  const auto enabled = [&](int group) {
    const int id = group == 2 ? pxf::kList : pxf::kLow;
    groups[size_t(group)]->UpdateFromCamera();
    return TemplateControlOf(*groups[size_t(group)], id)->isEnabled();
  };
  // The model has format class 1, which the bit-depth group alone serves.
  EXPECT_TRUE(enabled(0));
  EXPECT_FALSE(enabled(1));
  EXPECT_FALSE(enabled(2));
  // Without a camera every group is disabled.
  pane_->AttachCamera(LiveCameraInfo{});
  for (int group = 0; group < 3; ++group) EXPECT_FALSE(enabled(group)) << group;
}

// The real black-level group beside the format groups.
void RegisterFormatAndBlackLevelGroups(DialogRegistry& registry) {
  RegisterPixelFormatDialogs(registry);
  RegisterImageSliderDialogs(registry);
}

class PixelFormatLinks : public PixelFormatGroups {
 protected:
  PixelFormatLinks() : PixelFormatGroups(RegisterFormatAndBlackLevelGroups) {}
};

TEST_F(PixelFormatLinks, TheBlackLevelGroupFollowsTheBitDepthItIsToldOf) {
  ASSERT_TRUE(OpenFormats(kRaw8 | kRaw12));
  ASSERT_EQ(pane_->State().formatClass, 1);
  ASSERT_GE(Camera().put_Option(pxf::kOptionBitDepth, 0), 0);
  auto* depth = Dialog<CCameraBitDepthDlg>("CCameraBitDepthDlg");
  auto* black = dynamic_cast<CCameraBlackLevelDlg*>(pane_->Dialog("CCameraBlackLevelDlg"));
  ASSERT_TRUE(depth != nullptr && black != nullptr);
  if (!black->HasWindow()) {
    ASSERT_TRUE(black->CreateFromTemplate(kTemplateCameraBlackLevel, new QWidget(pane_.get())));
  }
  auto* slider = Control<QSlider>(*black, image_slider_group::kSlider);
  black->UpdateFromCamera();
  ASSERT_TRUE(slider->isEnabled()) << "a model answering the black level";
  EXPECT_EQ(slider->maximum(), 31);

  Radio(*depth, pxf::kHigh)->click();
  // The slider keeps its old range until the posted notice has been delivered.
  QCoreApplication::sendPostedEvents();
  // The range grows with the depth: 12 bits are 4 more than 8, 2 to the power of 4 is 16, and 31
  // times 16 is 496.
  EXPECT_EQ(slider->maximum(), 496);
  Radio(*depth, pxf::kLow)->click();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(slider->maximum(), 31);
}

}  // namespace pixel_format_tests
}  // namespace kestrix::camera

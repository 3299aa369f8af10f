// What an attached camera's answers make of the pane: format class, capabilities and
// variant for each kind, the rebuild decision, and the attach and detach themselves.
#include "camera_attach.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

constexpr uint64_t Bit(int n) { return uint64_t(1) << n; }
constexpr uint64_t kRaw8 = 0x80000000ull, kRaw16 = 0x8000, kRgb888 = 0x40000000;

TEST(FormatClass, FollowsTheFlagsAndTheFormatList) {
  struct Case {
    const char* what;
    uint64_t flags;
    bool isepf;
    int length;
    int first;
    uint8_t expected;
  };
  const Case cases[] = {
      {"bit 33", Bit(33) | Bit(32), true, 5, 14, 1},
      {"bit 32", Bit(32), true, 5, 14, 0},
      {"isepf", kRaw8 | kRaw16, true, 0, 0, 3},
      {"a list of two", kRaw8 | kRaw16, false, 2, 14, 3},
      {"one HDR entry over two raw formats", kRaw8 | kRaw16, false, 1, 14, 2},
      {"one entry of 18", kRaw8 | kRaw16, false, 1, 18, 2},
      {"one entry of 13", kRaw8 | kRaw16, false, 1, 13, 3},
      {"one HDR entry without RAW8", kRaw16 | 0x1000, false, 1, 14, 3},
      {"one HDR entry over a non-raw format", kRaw8 | kRgb888, false, 1, 14, 3},
      {"one HDR entry over three formats", kRaw8 | kRaw16 | 0x1000, false, 1, 14, 3},
      {"no list, one format", kRaw8, false, 0, 0, 0},
      {"no list, no format", 0, false, 0, 0, 0},
      {"no list, two raw formats", kRaw8 | kRaw16, false, 0, 0, 1},
      {"no list, raw and non-raw", kRaw8 | kRgb888, false, 0, 0, 3},
      {"no list, three raw formats", kRaw8 | kRaw16 | 0x2000, false, 0, 0, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatClassOf(c.flags, c.isepf, c.length, c.first), c.expected) << c.what;
}

// The state after an attach with an engine handle: capabilities all off.
CameraPaneState AttachedState(uint64_t modelFlags, uint32_t stills = 0) {
  CameraPaneState s;
  for (const CapabilityField& field : kCapabilityFields) s.caps.*field.member = 0;
  s.modelInfo.flag = modelFlags;
  s.modelInfo.still = stills;
  return s;
}

void Answer(OstrelAnswers& a, uint32_t option, int32_t result) {
  for (size_t i = 0; i < std::size(kProbedOptions); ++i)
    if (kProbedOptions[i] == option) a.optionResults[i] = result;
}

TEST(OstrelProbe, ModelFlagsSetTheirCapabilities) {
  OstrelAnswers a;
  CameraPaneState s = AttachedState(0x10 | 0x80);  // monochrome, cooled
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.isColor, 0);
  EXPECT_EQ(s.caps.IsCool, 1);
  EXPECT_EQ(s.panelVariant, 0);

  s = AttachedState(0x10000 | 0x20 | 0x400000 | Bit(39) | Bit(43));
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.isColor, 1);
  EXPECT_EQ(s.caps.IsCool, 1);
  EXPECT_EQ(s.caps.IsSampling, 1);
  EXPECT_EQ(s.caps.IsBlackLevel, 1);
  EXPECT_EQ(s.caps.IsHeat, 1);
  EXPECT_EQ(s.caps.SupportLightSource, 1);
  EXPECT_EQ(s.caps.SupportCG, 0);

  for (const auto& [flags, cg] : {std::pair{Bit(35) | 0x4000000, 2}, std::pair{0x4000000 | Bit(56), 3},
                                  std::pair{uint64_t(0x4000000), 1}}) {
    CameraPaneState cgState = AttachedState(flags);
    ApplyOstrelProbe(a, cgState);
    EXPECT_EQ(cgState.caps.SupportCG, cg) << std::hex << flags;
  }
}

TEST(OstrelProbe, TriggerModelsChooseTheirVariantByGainAndStills) {
  struct Case {
    bool gain;
    uint32_t stills;
    int variant;
  };
  for (const Case c : {Case{true, 2, 13}, Case{true, 0, 8}, Case{false, 2, 15}, Case{false, 0, 15}}) {
    OstrelAnswers a;
    a.supportsGain = c.gain;
    CameraPaneState s = AttachedState(0x80000, c.stills);
    ApplyOstrelProbe(a, s);
    EXPECT_EQ(s.panelVariant, c.variant) << c.gain << " " << c.stills;
  }
}

TEST(OstrelProbe, FocusHardwareWithoutOption37IsAMotor) {
  OstrelAnswers a;
  CameraPaneState s = AttachedState(0x800000);
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.caps.SupportMotor, 1);
  EXPECT_EQ(s.caps.SupportAF, 0);
  Answer(a, 37, int32_t(0x80070057u));  // refused, but implemented: a lens
  s = AttachedState(Bit(37));
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.caps.SupportMotor, 0);
  EXPECT_EQ(s.caps.SupportAF, 1);
  s = AttachedState(0);
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.caps.SupportAF, 0);  // no focus hardware: option 37 is not asked about
}

TEST(OstrelProbe, OptionAnswersSetTheirGroups) {
  OstrelAnswers a;
  CameraPaneState s = AttachedState(0);
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.caps, AttachedState(0).caps);  // nothing answered: nothing set

  Answer(a, 105, int32_t(0x80070057u));  // answers, even refusing
  Answer(a, 53, 0);
  Answer(a, 110, 1);
  Answer(a, 87, int32_t(0x80070057u));  // a failed read is no HDR
  Answer(a, 92, 0);
  Answer(a, 75, int32_t(0x8000FFFFu));
  Answer(a, 46, 0);
  a.binningNumber = 2;
  a.filterWheelConnected = true;
  s = AttachedState(Bit(38));
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.caps.Readout, 1);
  EXPECT_EQ(s.caps.SupportNR, 1);
  EXPECT_EQ(s.caps.SupportCDS, 1);
  EXPECT_EQ(s.caps.SupportHDR, 0);
  EXPECT_EQ(s.caps.SupportOverclock, 1);
  EXPECT_EQ(s.caps.SupportShutter, 1);
  EXPECT_EQ(s.caps.Precise, 1);
  EXPECT_EQ(s.caps.SupportBandwidth, 1);
  EXPECT_EQ(s.caps.SupportHardwareBin, 1);
  EXPECT_EQ(s.caps.Fw, 1);
  s = AttachedState(0);
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.caps.SupportBandwidth, 0);  // option 46 counts only for precise frame rates
  a.binningNumber = 1;
  s = AttachedState(0);
  ApplyOstrelProbe(a, s);
  EXPECT_EQ(s.caps.SupportHardwareBin, 0);
}

VarnixDeviceInfo VarnixDevice(uint32_t flags) {
  VarnixDeviceInfo d{};
  d.flags = flags;
  for (VarnixParamInfo& p : d.params) p.fixed = 1;  // nothing offered
  return d;
}

TEST(VarnixProbe, InformationFlagsChooseTheVariantAndFocusByPriority) {
  struct Case {
    uint32_t flags;
    int variant;
    int efl, afdm, af;
  };
  const Case cases[] = {
      {0x20 | 0x10 | 0x800, 4, 0, 0, 0}, {0x10 | 0x40, 7, 0, 0, 0}, {0x10, 3, 0, 0, 0},
      {0x800 | 0x40, 11, 0, 0, 0},       {0x40, 6, 0, 0, 0},        {0, 2, 0, 0, 0},
      {0x10000 | 0x8000 | 0x100, 2, 1, 0, 0}, {0x8000 | 0x100, 2, 0, 1, 0}, {0x100, 2, 0, 0, 1},
  };
  for (const Case& c : cases) {
    CameraPaneState s = AttachedState(0);
    ApplyVarnixProbe(VarnixDevice(c.flags), s);
    EXPECT_EQ(s.panelVariant, c.variant) << std::hex << c.flags;
    EXPECT_EQ(s.caps.SupportEfl, c.efl) << std::hex << c.flags;
    EXPECT_EQ(s.caps.SupportAFDM, c.afdm) << std::hex << c.flags;
    EXPECT_EQ(s.caps.SupportAF, c.af) << std::hex << c.flags;
    EXPECT_EQ(s.varnixInfo.flags, c.flags);
    EXPECT_EQ(s.caps.SupportBps + s.caps.SupportCodec + s.caps.SupportLightSource, 0);
  }
}

TEST(VarnixProbe, AZeroWordOffersBandwidthCodecAndLightSource) {
  VarnixDeviceInfo d = VarnixDevice(0);
  d.params[15].fixed = 0;  // byte 888
  d.params[24].fixed = 0;  // byte 1032
  d.params[40].fixed = 0;  // byte 1288
  CameraPaneState s = AttachedState(0);
  ApplyVarnixProbe(d, s);
  EXPECT_EQ(s.caps.SupportBps, 1);
  EXPECT_EQ(s.caps.SupportCodec, 1);
  EXPECT_EQ(s.caps.SupportLightSource, 1);
  static_assert(offsetof(VarnixDeviceInfo, params) + 15 * sizeof(VarnixParamInfo) == 888);
  static_assert(offsetof(VarnixDeviceInfo, params) + 24 * sizeof(VarnixParamInfo) == 1032);
  static_assert(offsetof(VarnixDeviceInfo, params) + 40 * sizeof(VarnixParamInfo) == 1288);
}

TEST(EngineProbe, FamilyFlagsAndAnswersGiveVariantAndCapabilities) {
  struct Case {
    const char* what;
    uint32_t family;
    EngineAnswers answers;
    int variant;
    CapabilityFlags caps;
    uint32_t familyAfter;
  };
  const CapabilityFlags none = AttachedState(0).caps;
  auto with = [none](auto set) {
    CapabilityFlags c = none;
    set(c);
    return c;
  };
  EngineAnswers all;
  all.hisBandwidthRange = all.hisLightRange = all.samLightRange = all.liveWindow = true;
  all.distinctCodecs = 2;
  EngineAnswers oneCodec = all;
  oneCodec.distinctCodecs = 1;
  EngineAnswers a547;
  a547.devicePath = "\\\\?\\usb#vid_a547&pid_1234#5#{guid}";
  EngineAnswers wb;
  wb.whiteBalanceCaps = 2;
  EngineAnswers noWb;
  noWb.whiteBalanceCaps = 0;
  const Case cases[] = {
      {"FBS", kFamilyFbs, all, 5, none, kFamilyFbs},
      {"HIS", kFamilyHis, {}, 10, none, kFamilyHis},
      {"HIS with light source", kFamilyHis, all, 10, with([](auto& c) { c.SupportLightSource = 1; }), kFamilyHis},
      {"HIS on vid_a547", kFamilyHis, a547, 10, with([](auto& c) { c.SupportCodec = 1; }), kFamilyHis | kFamilyCodec},
      {"extended HIS", kFamilyHisExtended | kFamilyHis | kFamilyFocusAfdm | kFamilyFocusAf, all, 14,
       with([](auto& c) { c.SupportBps = c.SupportAFDM = c.SupportLightSource = 1; }),
       kFamilyHisExtended | kFamilyHis | kFamilyFocusAfdm | kFamilyFocusAf},
      {"extended HIS, EFL", kFamilyHisExtended | kFamilyFocusEfl | kFamilyFocusAf, {}, 14,
       with([](auto& c) { c.SupportEfl = 1; }), kFamilyHisExtended | kFamilyFocusEfl | kFamilyFocusAf},
      {"SAM", kFamilySam, all, 12, with([](auto& c) { c.SupportLightSource = c.SupportCodec = 1; }), kFamilySam},
      {"SAM, one codec", kFamilySam, oneCodec, 12, with([](auto& c) { c.SupportLightSource = 1; }), kFamilySam},
      {"plain with white balance", 0, wb, 1, none, 0},
      {"plain without white balance", 0, noWb, 9, none, 0},
      {"plain, failed range query", 0, {}, 9, none, 0},
  };
  for (const Case& c : cases) {
    CameraPaneState s = AttachedState(0);
    s.familyFlags = c.family;
    ApplyEngineProbe(c.answers, s);
    EXPECT_EQ(s.panelVariant, c.variant) << c.what;
    EXPECT_EQ(s.caps, c.caps) << c.what;
    EXPECT_EQ(s.familyFlags, c.familyAfter) << c.what;
  }
}

TEST(GroupsDiffer, FlagsCountAsTrueOrFalseButConversionGainAndFormatByValue) {
  const GroupDecision base{0, 1, 1, CapabilityFlags{}};
  GroupDecision other = base;
  EXPECT_FALSE(GroupsDiffer(base, other));
  other.caps.SupportHardwareBin = 3;
  GroupDecision two = base;
  two.caps.SupportHardwareBin = 2;
  EXPECT_FALSE(GroupsDiffer(two, other));
  EXPECT_TRUE(GroupsDiffer(base, other));
  other = base;
  other.isColor = 5;
  EXPECT_FALSE(GroupsDiffer(base, other));
  other = base;
  other.caps.SupportCG = 2;
  two = base;
  two.caps.SupportCG = 3;
  EXPECT_TRUE(GroupsDiffer(two, other));
  other = base;
  other.formatClass = 2;
  EXPECT_TRUE(GroupsDiffer(base, other));
  other = base;
  other.panelVariant = 8;
  EXPECT_TRUE(GroupsDiffer(base, other));
}

// A profile that counts its writes.
class CountingProfile final : public ProfileStore {
 public:
  int GetProfileInt(std::string_view s, std::string_view v, int f) const override { return m.GetProfileInt(s, v, f); }
  std::string GetProfileString(std::string_view s, std::string_view v, std::string_view f) const override {
    return m.GetProfileString(s, v, f);
  }
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view s, std::string_view v) const override {
    return m.GetProfileBinary(s, v);
  }
  bool WriteProfileInt(std::string_view s, std::string_view v, int d) override { return ++writes, m.WriteProfileInt(s, v, d); }
  bool WriteProfileString(std::string_view s, std::string_view v, std::string_view d) override {
    return ++writes, m.WriteProfileString(s, v, d);
  }
  bool WriteProfileBinary(std::string_view s, std::string_view v, const std::vector<uint8_t>& d) override {
    return ++writes, m.WriteProfileBinary(s, v, d);
  }
  MemoryProfileStore m;
  int writes = 0;
};

class AttachFixture : public ::testing::Test {
 protected:
  AttachFixture() {
    testing::RegisterStandIns(registry);
    setup.profile = &profile;
    setup.registry = &registry;
    pane = std::make_unique<CCameraPane>(setup);
    pane->Create();
  }
  // An Ostrel camera of the model flags, with an engine.
  bool AttachOstrel(uint64_t flags, void* camera = reinterpret_cast<void*>(0x10)) {
    ModelInfo model{};
    model.flag = flags;
    CCameraPane::AttachInput in{0x1234, camera, kOstrelCamera, 0, &model};
    return pane->AttachCamera(in, [](CameraPaneState& s) { ApplyOstrelProbe(OstrelAnswers{}, s); });
  }

  CountingProfile profile;
  DialogRegistry registry;
  CameraPaneSetup setup;
  std::unique_ptr<CCameraPane> pane;
};

TEST_F(AttachFixture, TheSameCameraTwiceRebuildsOnceUnlessTheSidebarChangedBetween) {
  EXPECT_TRUE(AttachOstrel(0x10 | 0x80));  // the stored defaults differ
  EXPECT_EQ(profile.m.GetProfileInt("CameraPane", "ColorMode", -1), 0);
  EXPECT_EQ(profile.m.GetProfileInt("CameraPane", "IsCool", -1), 1);
  EXPECT_EQ(profile.m.GetProfileInt("CameraPane", "IsSampling", -1), 0);
  const int writes = profile.writes;
  EXPECT_FALSE(AttachOstrel(0x10 | 0x80));
  EXPECT_EQ(profile.writes, writes);
  QEvent sidebar{QEvent::Type(kSidebarChangedMessage)};
  QCoreApplication::sendEvent(pane.get(), &sidebar);
  EXPECT_TRUE(AttachOstrel(0x10 | 0x80));
  EXPECT_FALSE(pane->ForceRebuild());
  EXPECT_GT(profile.writes, writes);
}

TEST_F(AttachFixture, AMonochromeCameraRebuildsWithoutColourGroups) {
  AttachOstrel(0x10 | 0x80);
  const std::vector<int> ids = pane->GroupIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 17), 1);
  EXPECT_EQ(pane->State().kind, kOstrelCamera);
  EXPECT_EQ(pane->State().engineHandle, 0x1234u);
  EXPECT_EQ(pane->State().modelInfo.flag, 0x90u);
}

TEST_F(AttachFixture, ShownDialogsHearOfTheCameraThenRefresh) {
  AttachOstrel(0x10 | 0x80);
  auto* flip = dynamic_cast<testing::StandInDlg*>(pane->Dialog("CCameraFlipDlg"));
  auto* trigger = dynamic_cast<testing::StandInDlg*>(pane->Dialog("CCameraTriggerDlgA"));
  flip->log.clear();
  AttachOstrel(0x10 | 0x80);
  ASSERT_EQ(flip->log.size(), 2);
  EXPECT_TRUE(flip->log[0].startsWith(QStringLiteral("OnCameraAttached")));
  EXPECT_TRUE(flip->log[1].startsWith(QStringLiteral("UpdateFromCamera")));
  EXPECT_TRUE(trigger->log.isEmpty());  // no window in this variant
}

TEST_F(AttachFixture, ADetachKeepsTheGroupsAndClearsTheCamera) {
  AttachOstrel(0x10 | 0x80);
  pane->SetActivityFlags(true, kActivityVideoRecording);
  pane->AppendTemperature(1, 2);
  const std::vector<int> groups = pane->GroupIds();
  const CapabilityFlags caps = pane->State().caps;
  EXPECT_FALSE(pane->AttachCamera({}, nullptr));
  const CameraPaneState& s = pane->State();
  EXPECT_EQ(pane->GroupIds(), groups);
  EXPECT_EQ(s.caps, caps);
  EXPECT_EQ(s.kind, kNoCamera);
  EXPECT_EQ(s.engineHandle, 0u);
  EXPECT_EQ(s.camera, nullptr);
  EXPECT_EQ(s.activity, 0u);
  EXPECT_EQ(s.familyFlags, 0u);
  EXPECT_EQ(s.modelInfo.flag, 0u);
  EXPECT_TRUE(pane->TemperatureLog().empty());
}

TEST_F(AttachFixture, AVarnixCameraOfTheCheckFamilyWithGainGetsItsWhiteBalance) {
  CCameraPane::AttachInput in{0x99, reinterpret_cast<void*>(0x20), kVarnixCamera, 0, nullptr};
  EXPECT_TRUE(pane->AttachCamera(in, [](CameraPaneState& s) { ApplyVarnixProbe(VarnixDevice(0x10 | 0x40), s); }));
  EXPECT_EQ(pane->State().panelVariant, 7);
  auto* wb = dynamic_cast<testing::StandInDlg*>(pane->GroupWindow(pane->IndexOfGroup(3)));
  ASSERT_NE(wb, nullptr);
  EXPECT_EQ(wb->ClassName(), "CCameraNetCheckGainWBDlg");
  EXPECT_EQ(profile.m.GetProfileInt("CameraPane", "DeviceType", -1), 7);
}

}  // namespace
}  // namespace kestrix::camera

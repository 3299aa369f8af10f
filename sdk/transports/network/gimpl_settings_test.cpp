// The network camera part's settings against the command channel on the virtual
// clock: every put with its para, value words and need (a camera without it answers
// E_NOTIMPL before anything is sent), the reads, the capability word, the region
// alignment, the image processor's matrix and gamma table and the lists.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/trace_capture.h"
#include "network/testing/device_part_harness.h"

namespace ostrel {
namespace {

// The device part's bench: the part, its connection and the camera's answers.
using namespace testing;  // NOLINT

// A description that lists every para the settings need, with the flag bits they test.
DiscoveryRecord Everything() {
  DiscoveryRecord d = Description();
  // Some paras the puts use are missing here because their need is another one: 8273 and 8275 are
  // opened by the capability bit that 8272 sets, 8277 to 8279 by 8276, and 22, 51, 4113 and 4125
  // by flag bits.
  for (uint32_t para : {18u, 19u, 20u, 21u, 23u, 24u, 26u, 27u, 32u, 33u, 38u, 63u, 64u, 65u, 67u, 71u, 72u, 74u,
                        81u, 84u, 85u, 86u, 87u, 88u, 89u, 4124u, 4126u, 4127u, 4132u, 4133u, 8272u, 8276u}) {
    // The 0 and 3 are the range that conversion gain and overclock are checked against.
    d.para.push_back({para, 0, 3, 1});
  }
  // Bit 10 opens the temperature read, 17 the TEC switch and 40 low noise.
  d.flag |= 1ULL << 10 | 1ULL << 17 | 1ULL << 40;
  d.flag2 = 1u << 6;  // the defect reset capability
  return d;
}
// Bit 26 is for conversion gain, 38 for the frame rate, 42 for hardware events and 43 for the
// light source. Bit 45 is none of the settings' needs: the parts built to fail those needs carry
// it too.
constexpr uint64_t kAllModelFlags = 1ULL << 26 | 1ULL << 38 | 1ULL << 42 | 1ULL << 43 | 1ULL << 45;

struct PutCase {
  const char* name;
  std::function<HRESULT(GImpl&)> call;
  uint32_t para;
  // Compared from the first word on. A row may list fewer words than the command carries, and the
  // rest is then not checked.
  std::vector<uint32_t> words;  // val0, val1, ...
  bool gated;                   // a camera without the need answers E_NOTIMPL
};

// One table feeds both the test with all needs met and the test with none, so a setting added here
// gets both checks.
const std::vector<PutCase>& PutCases() {
  // Several arguments are wider than what may be sent, to pin the narrowing: 0x10002 must go as 2
  // and 0x150 as 0x50, while -50 must keep all 32 bits. SetBinSkip passes 7 and SetLowNoise 5, yet
  // both expect 0, because the value comes from the part's state and not from the argument.
  static const std::vector<PutCase> cases = {
      {"DeviceReset", [](GImpl& p) { return p.DeviceReset(); }, 3, {1}, false},
      {"IspEn", [](GImpl& p) { return p.IspEn(true); }, 61, {1}, false},
      {"SetExpoTime", [](GImpl& p) { return p.SetExpoTimeInternal(70000); }, 11, {70000}, false},
      {"SetExpoGain", [](GImpl& p) { return p.SetExpoGainInternal(250); }, 12, {250}, false},
      {"SetExpoBoth", [](GImpl& p) { return p.SetExpoBothInternal(500, 0xFFFF); }, 47, {500, 0xFFFF, 0, 0}, false},
      {"SetSpeed", [](GImpl& p) { return p.SetSpeedInternal(2, true); }, 15, {2}, false},
      {"PrepareStart", [](GImpl& p) { return p.StartSensor(); }, 0x10000002, {1}, false},
      {"Trigger", [](GImpl& p) { return p.SoftwareTrigger(0xFFFF); }, 8233, {0xFFFF}, false},
      {"SetLed", [](GImpl& p) { return p.SetLedState(1, 2, 500); }, 27, {1, 2, 500, 0}, true},
      {"SetBinSkip", [](GImpl& p) { return p.SetBinSkipMode(7); }, 25, {0}, false},
      {"SetHeat", [](GImpl& p) { return p.SetHeat(0x10002); }, 32, {2}, true},
      {"SetTecEnable", [](GImpl& p) { return p.SetTecEnable(-1); }, 4125, {0xFFFFFFFF}, true},
      {"SetTecTarget", [](GImpl& p) { return p.SetTECTarget(-50); }, 4126, {uint32_t(-50)}, true},
      {"SetFan", [](GImpl& p) { return p.SetFanSpeed(3); }, 4124, {3}, true},
      {"SetConversionGain", [](GImpl& p) { return p.SetConversionGain(2); }, 19, {2}, true},
      {"SetBlackLevel", [](GImpl& p) { return p.SetBlackLevel(0x10040); }, 18, {0x40}, true},
      {"SetLowNoise", [](GImpl& p) { return p.SetLowNoiseInternal(5); }, 22, {0}, true},
      {"SetSharpen", [](GImpl& p) { return p.SetSharpen(300); }, 20, {300}, true},
      {"SetDenoise", [](GImpl& p) { return p.SetDenoise(9); }, 21, {9}, true},
      {"SetHwPercent", [](GImpl& p) { return p.SetHwPercent(0x150); }, 24, {0x50}, true},
      {"SetAntiShutter", [](GImpl& p) { return p.SetAntiShutter(1); }, 26, {1}, true},
      {"SetExposurePostDelay", [](GImpl& p) { return p.SetExposurePostDelay(11); }, 8272, {11}, true},
      {"SetExposurePreDelay", [](GImpl& p) { return p.SetExposurePreDelay(12); }, 8273, {12}, true},
      {"SetLinePostDelay", [](GImpl& p) { return p.SetLinePostDelay(13); }, 8275, {13}, true},
      {"SetLinePreDelay", [](GImpl& p) { return p.SetLinePreDelay(14); }, 8275, {14}, true},
      {"SetGlobalReset", [](GImpl& p) { return p.SetGlobalReset(1); }, 23, {1}, true},
      {"SetSequencerMode", [](GImpl& p) { return p.SetSequencerMode(1); }, 8276, {1}, true},
      {"SetSequencerNumber", [](GImpl& p) { return p.SetSequencerNumber(6); }, 8277, {6}, true},
      {"SetSequencerExpoTime", [](GImpl& p) { return p.SetSequencerExpoTime(2, 900); }, 8278, {2, 900}, true},
      {"SetSequencerGain", [](GImpl& p) { return p.SetSequencerGain(3, 200); }, 8279, {3, 200}, true},
      {"EnableHwEvent", [](GImpl& p) { return p.EnableHwEvent(0x1234, 1); }, 51, {0x1234, 1}, true},
      {"SetTestPattern", [](GImpl& p) { return p.SetTestPattern(5); }, 38, {5}, true},
      {"SetTecVoltage", [](GImpl& p) { return p.SetTecVoltage(60); }, 4127, {60}, true},
      {"SetLightSource", [](GImpl& p) { return p.SetLightSource(0x10007); }, 33, {7}, true},
      {"SetHdrThreshold", [](GImpl& p) { return p.SetHdrThreshold(99); }, 56, {99}, false},
      {"SetHdrGain", [](GImpl& p) { return p.SetHdrGain(4, 5); }, 74, {4, 5}, true},
      {"SetOverclock", [](GImpl& p) { return p.SetOverclock(3); }, 63, {3}, true},
      {"SetBitRange", [](GImpl& p) { return p.SetBitRange(6); }, 88, {6}, true},
      {"SetModeSeqTimestamp", [](GImpl& p) { return p.SetModeSeqTimestamp(1); }, 89, {1}, true},
      {"ResetSensor", [](GImpl& p) { return p.ResetSensor(); }, 64, {1}, true},
      {"ResetSeqTimestamp", [](GImpl& p) { return p.ResetSeqTimestamp(-2); }, 84, {uint32_t(-2)}, true},
      {"SetXY", [](GImpl& p) { return p.SetXY(10, 20); }, 65, {10, 20}, true},
      {"ResetDefect", [](GImpl& p) { return p.ResetDefect(); }, 66, {1}, true},
      {"SetDefectHW", [](GImpl& p) { return p.SetDefectHW(1); }, 66, {2}, false},
      {"SetLowPower", [](GImpl& p) { return p.SetLowPower(1); }, 67, {1}, true},
      {"WriteRegister", [](GImpl& p) { return p.WriteFpgaRegister(0x12, 0x3456); }, 68, {0x12, 0x3456}, false},
      {"SetReadoutMode", [](GImpl& p) { return p.SetReadoutMode(2); }, 71, {2}, true},
      {"SetTaillight", [](GImpl& p) { return p.SetTaillight(0); }, 72, {0}, true},
      {"SetCds", [](GImpl& p) { return p.SetCDS(1); }, 81, {1}, true},
      {"SetTriggerCancelMode", [](GImpl& p) { return p.SetTriggerCancelMode(1); }, 85, {1}, true},
      {"SetMechanicalShutter", [](GImpl& p) { return p.SetMechanicalShutter(2); }, 86, {2}, true},
  };
  return cases;
}

class Settings : public DevicePart {
 protected:
  // Meets every need of the table at once. Tests that want a need missing build the part again
  // with less.
  Settings() { Build(Everything(), kAllModelFlags); }
};

TEST_F(Settings, EveryPutSendsItsParaAndValueWords) {
  for (const PutCase& c : PutCases()) {
    const size_t before = PutsSent().size();
    EXPECT_EQ(Run([&] { return c.call(*part_); }), 0) << c.name;
    const std::vector<Sent> sent = PutsSent(before);
    // Exactly one command per call: a second put would be a fault even if the first is right.
    // ASSERT stops before sent[0] is read from an empty list.
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].para(), c.para) << c.name;
    for (size_t i = 0; i < c.words.size(); ++i) {
      // The value words follow the para from byte 12 on, four bytes each, so word 1 is at byte 16.
      EXPECT_EQ(LoadU32(&sent[0].bytes[12 + 4 * i]), c.words[i]) << c.name << " word " << i;
    }
  }
}

TEST_F(Settings, APutWithoutItsNeedAnswersNotImplementedBeforeAnythingIsSentOrTheConnectionLooked) {
  // A plain description and only model bit 45, so none of the gated rows has its need.
  Build(Description(), 1ULL << 45);
  for (const PutCase& c : PutCases()) {
    if (!c.gated) continue;
    // Called without Run: the refusal must come back at once, with no command to wait for.
    EXPECT_EQ(c.call(*part_), E_NOTIMPL) << c.name;
  }
  EXPECT_TRUE(PutsSent().empty());
  // The needs come before the connection: closed, the same answers.
  EXPECT_EQ(Run([&] {
              part_->CloseCam();
              return 0;
            }),
            0);
  // Counted after the close, so that a command sent by closing itself isn't charged to the
  // settings below.
  const size_t closed = PutsSent().size();
  for (const PutCase& c : PutCases()) {
    // An ungated setting gets past its needs and then fails on the missing connection, which gives
    // the other code. The two codes together prove the order of the checks.
    EXPECT_EQ(c.call(*part_), c.gated ? E_NOTIMPL : E_UNEXPECTED) << c.name;
  }
  EXPECT_EQ(PutsSent().size(), closed);
}

TEST_F(Settings, RangedSettingsRefuseValuesOutsideTheirRange) {
  // One above the maximum of 3, so this pins the upper end. The argument still fits in a byte, so
  // narrowing plays no part.
  EXPECT_EQ(part_->SetConversionGain(4), E_INVALIDARG);  // range 0..3
  EXPECT_EQ(part_->SetOverclock(4), E_INVALIDARG);
  EXPECT_TRUE(PutsSent().empty());
  EXPECT_EQ(part_->HasOverClock(), 3);
}

TEST_F(Settings, TheCameraResultIsPassedOn) {
  // A negative number that the settings don't produce themselves, so getting it back proves that
  // it came from the camera's answer.
  put_answer_ = -2731;
  EXPECT_EQ(Run([&] { return part_->DeviceReset(); }), -2731);
  // The second command of a pair is not sent after the first fails.
  const size_t before = PutsSent().size();
  EXPECT_EQ(Run([&] { return part_->SetHdrKb(1, 2); }), -2731);
  // Only para 54 went out; a 55 here would mean that the second half was sent after a failure.
  EXPECT_EQ(Puts(before), (std::vector<uint32_t>{54}));
}

TEST_F(Settings, ReadsAnswerTheCamerasValues) {
  struct Case {
    int32_t reported;
    HRESULT result;
    int16_t temperature;
  } cases[] = {{-2731, E_FAIL, 0}, {-2730, E_FAIL, 0}, {-2729, S_OK, -2729}, {215, S_OK, 215}};
  for (const Case& c : cases) {
    // The value is handed to the connection as the camera's report, so GetTemperature finds it
    // there and needs no Run. The event state and the register below are asked of the camera and
    // do.
    cam_->update(Answer('N', 0, 4131, Word(uint32_t(c.reported))));
    // Starts at 0, the value expected for the refused readings, so those rows also show that a
    // failure leaves the output alone.
    int16_t t = 0;
    EXPECT_EQ(part_->GetTemperature(&t), c.result) << c.reported;
    EXPECT_EQ(t, c.temperature) << c.reported;
  }
  // The hardware event state is asked of the camera: 1 while it reports 0.
  for (uint32_t answer : {0u, 1u, 7u}) {
    get_answer_ = Word(answer);
    EXPECT_EQ(Run([&] { return part_->GetHwEvent(0); }), answer == 0 ? 1 : 0) << answer;
  }
  get_answer_ = Word(0xABCD1234);
  uint16_t reg = 0;
  EXPECT_EQ(Run([&] { return part_->ReadFpgaRegister(0x77, &reg); }), 0);
  EXPECT_EQ(reg, 0x1234);
  // The register number must have gone out as the first word of the request.
  EXPECT_EQ(Commands('G').back().val0(), 0x77u);
  // Two bytes where a word of four is needed.
  get_answer_ = {1, 2};
  EXPECT_EQ(Run([&] { return part_->ReadFpgaRegister(0x77, &reg); }), E_INVALIDARG) << "a short answer";
  // Without description bit 10, model bit 42 and the overclock para, the reads must refuse by
  // themselves, so none of them goes through Run.
  Build(Description(), 1ULL << 45);
  EXPECT_EQ(part_->GetHwEvent(0), E_NOTIMPL);
  int16_t t = 0;
  EXPECT_EQ(part_->GetTemperature(&t), E_NOTIMPL);
  EXPECT_EQ(part_->HasOverClock(), 0);
}

TEST_F(Settings, TheCapabilityWordComesFromTheDescription) {
  // Each row changes a plain description and gives the whole word expected, so a bit too many
  // fails as well as a bit missing.
  struct Case {
    const char* name;
    std::function<void(DiscoveryRecord&)> change;
    uint64_t model_flags;
    uint32_t caps;
  };
  // Makes a change that lists the given paras. The inner lambda copies the vector, since it is
  // called long after the argument is gone.
  auto listing = [](std::vector<uint32_t> paras) {
    return [paras](DiscoveryRecord& d) {
      for (uint32_t p : paras) d.para.push_back({p, 0, 1, 0});
    };
  };
  const Case cases[] = {
      {"nothing", [](DiscoveryRecord&) {}, 0, 0},
      {"model bit 56", [](DiscoveryRecord&) {}, 1ULL << 56, 0x10000},
      {"flag2 bits", [](DiscoveryRecord& d) { d.flag2 = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 5 | 1u << 6; }, 0,
       0x4 | 0x20000 | 0x40 | 0x40000 | 0x10000},
      {"io lines", [](DiscoveryRecord& d) { d.ioctrol = 2; }, 0, 0x30000002},
      {"sharpen, tail light, denoise", listing({20, 72, 21}), 0, 0x8 | 0x10 | 0x20},
      {"ae percent, anti-shutter, global reset", listing({24, 26, 23}), 0, 0x80 | 0x100 | 0x400},
      {"one delay is enough", listing({8275}), 0, 0x200},
      {"low power, readout, hdr", listing({67, 71, 55}), 0, 0x1000 | 0x2000 | 0x4000},
      {"cds, cancel, shutter, uptime, bit range", listing({81, 85, 86, 87, 88}), 0,
       0x100000 | 0x1000000 | 0x2000000 | 0x4000000 | 0x8000000},
      {"84 alone", listing({84}), 0, 0x800000},
      {"89 sets two", listing({89}), 0, 0x800000 | 0x40000000},
  };
  for (const Case& c : cases) {
    // A fresh description for each row, so that no para or flag of the row before is left in it.
    DiscoveryRecord d = Description();
    c.change(d);
    Build(d, c.model_flags);
    EXPECT_EQ(part_->GetCaps(), c.caps) << c.name;
  }
}

TEST_F(Settings, RegionsAreAlignedToTheCamerasSteps) {
  // The rows cover, in order: rounding outward; no step above 2, where the odd edges 13 and 5
  // stay; the full frame for all zeros; a camera without the flag; growth to the right and down;
  // and growth to the left at the right edge, with the top row still growing down.
  struct Case {
    // The steps for left, top, right and bottom, in that order.
    std::array<uint16_t, 4> factor;
    std::array<uint16_t, 2> minimum;
    bool aligned;  // flag bit 3
    uint8_t resolution;
    RoiRect in, out;
  } cases[] = {
      {{8, 2, 8, 2}, {16, 16}, true, 0, {13, 5, 100, 61}, {8, 4, 104, 62}},
      {{2, 2, 2, 2}, {2, 2}, true, 0, {13, 5, 101, 61}, {13, 5, 101, 61}},
      {{8, 2, 8, 2}, {16, 16}, true, 0, {0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {{8, 2, 8, 2}, {16, 16}, false, 0, {13, 5, 100, 61}, {0, 0, 0, 0}},
      {{2, 2, 2, 2}, {16, 16}, true, 0, {0, 0, 8, 8}, {0, 0, 16, 16}},
      {{2, 2, 2, 2}, {16, 16}, true, 0, {1912, 0, 1920, 8}, {1904, 0, 1920, 16}},
  };
  for (const Case& c : cases) {
    DiscoveryRecord d = Description();
    // One resolution, which gives both the full-frame answer and the free space that decides where
    // a small region grows.
    d.res = {{.width = 1920, .height = 1080, .timing_values = {}, .bytes = {}}};
    d.roifactor = c.factor;
    d.roimin = c.minimum;
    if (c.aligned) d.flag |= 1ULL << 3;
    Build(d);
    const RoiRect r = part_->AlignRoi(c.in);
    EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
}

TEST_F(Settings, TheMatrixGoesInFixedPointTruncatedTowardZero) {
  // The scale is 1023. 0.9999 gives 1022.9 and must become 1022, where rounding would give 1023.
  // -0.5 gives -511.5 and must become -511, where rounding down would give -512.
  const double m[9] = {1.0, -0.5, 0.9999, 0, -1.0, 0.5, 0.25, -0.9999, 0.001};
  EXPECT_EQ(Run([&] { return part_->IspSetMatrix(m); }), 0);
  const Sent s = PutsSent().back();
  EXPECT_EQ(s.para(), 50u);
  // Nine values of two bytes each follow the 12 bytes that end with the para.
  ASSERT_EQ(s.bytes.size(), 12u + 18u) << "the payload after the para";
  const int16_t want[9] = {1023, -511, 1022, 0, -1023, 511, 255, -1022, 1};
  for (int i = 0; i < 9; ++i) {
    // Puts the low byte first, then the cast to 16 bits brings back the sign.
    const int16_t got = int16_t(s.bytes[12 + 2 * i] | s.bytes[13 + 2 * i] << 8);
    EXPECT_EQ(got, want[i]) << i;
  }
}

TEST_F(Settings, AGammaTableGoesAsOneWaitedPutOrInPiecesAndOnlyForRealDepths) {
  // 65536 entries, enough for a depth of 16, so one curve serves each accepted depth of the table.
  std::vector<uint16_t> curve(1u << 16, 0x0102);
  // Depth 8 goes as 256 entries of one byte in a single put. Deeper tables take two bytes an entry
  // in pieces of 1024 bytes: depth 10 has 1024 entries, so 2048 bytes and 2 pieces; depth 12 has
  // 4096 entries, so 8192 bytes and 8 pieces.
  struct Case {
    uint8_t depth;
    size_t pieces;
    size_t bytes;  // of the first piece
  } cases[] = {{8, 1, 256}, {10, 2, 1024}, {12, 8, 1024}};
  for (const Case& c : cases) {
    const size_t before = PutsSent().size();
    EXPECT_EQ(Run([&] { return part_->IspSetGamma(curve.data(), c.depth); }), 0) << int(c.depth);
    const std::vector<Sent> sent = PutsSent(before);
    ASSERT_EQ(sent.size(), c.pieces) << int(c.depth);
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].para(), 57u);
      // Pieces carry their index and count before the bytes.
      if (c.pieces > 1) {
        EXPECT_EQ(sent[i].bytes[12], i);
        EXPECT_EQ(sent[i].bytes[13], c.pieces);
      }
    }
    // Two more bytes lie before the data when there are pieces, the index and the count: 14 + 1024
    // against 12 + 256.
    EXPECT_EQ(sent[0].bytes.size(), (c.pieces > 1 ? 14 : 12) + c.bytes) << int(c.depth);
  }
  const size_t before = PutsSent().size();
  // Zero and depths above 16 are refused before a put, so no Run is needed, and the count below
  // must not have moved.
  for (uint8_t depth : {0, 17, 32, 255}) EXPECT_EQ(part_->IspSetGamma(curve.data(), depth), E_INVALIDARG) << int(depth);
  EXPECT_EQ(part_->IspSetGamma(nullptr, 8), E_INVALIDARG);
  EXPECT_EQ(PutsSent().size(), before);
}

TEST_F(Settings, ListsLongerThanTheirRecordsAreCutToTheRoom) {
  DiscoveryRecord d = Everything();
  d.ispoffset.assign(255, 0);
  // Each entry holds its own index, so values[31] being 31 shows that the first 32 were kept, in
  // order.
  for (size_t i = 0; i < d.ispoffset.size(); ++i) d.ispoffset[i] = uint16_t(i);
  d.extra_formats = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Index 1 is the second resolution; index 2, asked for at the end, is already past the list.
  d.res[1].bytes = {4, 5};
  Build(d);
  const IspStateList isp = part_->GetIspState();
  EXPECT_EQ(isp.count, 32);
  EXPECT_EQ(isp.values[31], 31);
  const CapabilityList formats = part_->GetCapabilityList();
  EXPECT_EQ(formats.count, 8);
  EXPECT_EQ(formats.values[7], 8);
  const FormatList excluded = part_->GetExcludedFormats(1);
  EXPECT_EQ(excluded.count, 2);
  EXPECT_EQ(excluded.values[1], 5);
  EXPECT_EQ(part_->GetExcludedFormats(2).count, 0) << "no such resolution";
}

TEST_F(Settings, FrameRateBoundsComeFromTheDescription) {
  DiscoveryRecord d = Description();
  // A timing of 1000 for both depths, which is the line time expected in the frame-rate command
  // below.
  d.res = {{.width = 1920, .height = 1080, .timing = {1000, 1000}, .timing_values = {}, .bytes = {}}};
  d.vminmargin = 20;
  d.vminmax = 65535;
  d.sensorclock = 110000000;
  Build(d, 1ULL << 45 | 1ULL << 38);
  // 100 and 50 percent give the same numbers as rates, but 30 gives 29, so the bound isn't simply
  // the percent.
  for (auto [bandwidth, rate] : {std::pair{100, 100u}, {50, 50u}, {30, 29u}}) {
    // Set directly in the part, so no bandwidth command is sent and only the computation is
    // tested.
    part_->m_bandwidth = uint8_t(bandwidth);
    EXPECT_EQ(part_->GetMaxFrameRate(), rate) << bandwidth;
  }
  // The bandwidth is still 30 from the loop, which doesn't matter: the lower bound doesn't take
  // it.
  EXPECT_EQ(part_->GetMinFrameRate(), 2u);
  // The frame rate goes with the line time the camera must assume.
  EXPECT_EQ(Run([&] { return part_->SetFrameRate(77); }), 0);
  EXPECT_EQ(PutsSent().back().para(), 4113u);
  EXPECT_EQ(PutsSent().back().val0(), 77u);
  EXPECT_EQ(PutsSent().back().val1(), 1000u);
  Build(Description());
  EXPECT_EQ(part_->GetMaxFrameRate(), 0u) << "zero timing words: the defaults";
  EXPECT_EQ(part_->GetMinFrameRate(), 1u);
}

// The start packet's room holds 185 extra regions, and a camera may hold fewer (the
// first multi-ROI word). A longer list fails the start with E_INVALIDARG before any
// socket or thread, and the next start answers the stored result.
TEST_F(Settings, ARegionListLongerThanThePacketOrTheCameraHoldsFailsTheStart) {
  // Each row is one region over its limit: 186 against the packet's 185, and 9 against a camera
  // that states 8.
  struct Case {
    const char* name;
    std::vector<uint16_t> multiroi;
    size_t regions;
  } cases[] = {
      {"186 regions, no bound of the camera's", {}, 186},
      {"9 regions on a camera of 8", {8, 2, 2, 2, 2}, 9},
  };
  FrontBuffer buffers[2] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiscoveryRecord d = Description();
    d.multiroi = c.multiroi;
    Build(d);
    part_->m_roi_list.assign(c.regions, RoiRect{0, 0, 8, 8});
    // Puts and gets are counted together, as a start that fails must send neither.
    const size_t sent = AllSent('P').size() + AllSent('G').size();
    TraceCapture trace;
    // The trace line checked below depends on this level, so it is set before the start that
    // should write it.
    g_private_flag = kFlagLevelNormal;
    // Called without Run, since the failure must come before anything that waits for the camera.
    EXPECT_EQ(part_->EnableAcquisition(buffers, 2), E_INVALIDARG);
    EXPECT_TRUE(trace.Contains("startpkt: too many regions, n = " + std::to_string(c.regions)));
    // ASSERT, because the engine is dereferenced on the next line. It exists even though the start
    // failed, and it holds the result answered next.
    ASSERT_NE(cam_->engine(), nullptr);
    EXPECT_EQ(cam_->engine()->eloop(), GEng::kStop) << "no receive thread";
    // With the list empty the region check would pass, so a second E_INVALIDARG can only be the
    // stored result.
    part_->m_roi_list.clear();
    EXPECT_EQ(part_->EnableAcquisition(buffers, 2), E_INVALIDARG) << "the stored result";
    EXPECT_EQ(AllSent('P').size() + AllSent('G').size(), sent) << "nothing went to the camera";
    // No buffers means stop. The failed stream must be dropped this way before a start can be
    // tried afresh.
    EXPECT_EQ(part_->EnableAcquisition(nullptr, 0), 0) << "the stop drops the failed stream";
  }
}

}  // namespace
}  // namespace ostrel

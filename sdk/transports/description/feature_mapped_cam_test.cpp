/*
 * Runs the feature mapping against a simulated camera description and checks which registers it
 * writes, in which order, and what it answers. A test puts features into a CameraDescription,
 * builds a FeatureRig from it, calls the camera and compares the text from WritesSince with the
 * expected list. In that text "Name=1" is a write at the feature's own address and "Name@16=1" is
 * one at an offset of 16 from it. The rig's port keeps register contents, which tests preset with
 * Store32, and a growing log of writes, so a test with several steps notes the log's length before
 * the next call. The frame grabber tests attach a second description and port through the camera's
 * binding, which keeps the module's writes apart from the camera's.
 */
#include "description/feature_mapped_cam.h"

#include <gtest/gtest.h>

#include <set>

#include "base/sensor/sensor_test_support.h"
#include "catalogue/trace_capture.h"
#include "description/feature_cam_fixture.h"

namespace ostrel {
namespace {

using pcisim::CameraDescription;
using pcisim::FeatureElement;
using testing::FeatureRig;
using Writes = std::vector<std::string>;

// The children text goes into the feature as raw XML, so a test sets Min, Max, Inc or a fixed
// Value there when the mapping's arithmetic depends on it.
FeatureElement Int(const std::string& name, uint32_t address, const std::string& children = "") {
  return {.tag = "IntReg", .name = name, .address = address, .length = 4, .children = children};
}
// OnValue is 1, so switching the feature on appears in the write log as "Name=1".
FeatureElement Bool(const std::string& name, uint32_t address) {
  return {.tag = "Boolean", .name = name, .address = address, .length = 4, .children = "<OnValue>1</OnValue>"};
}

TEST(FeatureMapping, ConversionGainNeedsItsFlags) {
  FeatureRig plain({});
  // Counted after the rig is built, so reads made during construction do not matter. The refusal
  // must come from the description alone, without touching the port.
  const size_t reads = plain.port.reads;
  EXPECT_EQ(plain.cam->SetConversionGain(2), E_NOTIMPL);
  EXPECT_TRUE(plain.port.writes.empty());
  EXPECT_EQ(plain.port.reads, reads);

  FeatureRig hdr({.conversion_gains = {"LCG", "HCG", "HDR"}});
  for (const auto& [mode, entry] : {std::pair{0, 0u}, {1, 1u}, {2, 2u}}) {
    const size_t at = hdr.port.writes.size();
    EXPECT_EQ(hdr.cam->SetConversionGain(mode), S_OK);
    EXPECT_EQ(hdr.WritesSince(at), (Writes{"ConversionGain=" + std::to_string(entry)})) << mode;
  }
  // With MCG as the third entry, mode 5 is accepted and writes 2, so the mode number is not simply
  // passed through as the register value.
  FeatureRig mcg({.conversion_gains = {"LCG", "HCG", "MCG"}});
  EXPECT_EQ(mcg.cam->SetConversionGain(5), S_OK);
  EXPECT_EQ(mcg.WritesSince(0), (Writes{"ConversionGain=2"}));
}

TEST(FeatureMapping, ScaledControls) {
  CameraDescription camera;
  // The Max values drive the scaling: a caller's strength is converted to the feature's own range
  // before it is written.
  camera.extra = {Int("Sharpen", 0x30000, "<Max>100</Max>"), Int("DenoiseLevel", 0x30008, "<Max>50</Max>"),
                  Bool("DenoiseEnable", 0x30010)};
  FeatureRig rig(camera);
  // 250 arrives as 50 on a feature with Max 100, which fits a caller's range of 500: 250 * 100 /
  // 500 = 50.
  EXPECT_EQ(rig.cam->SetSharpen(250), S_OK);
  EXPECT_EQ(rig.WritesSince(0), (Writes{"Sharpen=50"}));
  size_t at = rig.port.writes.size();
  // Strength 0 only switches the feature off; the level register keeps its old content.
  EXPECT_EQ(rig.cam->SetDenoise(0), S_OK);
  EXPECT_EQ(rig.WritesSince(at), (Writes{"DenoiseEnable=0"}));
  at = rig.port.writes.size();
  // 60 of 100 on a feature with Max 50 gives 30. The level is written before the enable, so
  // denoising does not start with a stale level.
  EXPECT_EQ(rig.cam->SetDenoise(60), S_OK);
  EXPECT_EQ(rig.WritesSince(at), (Writes{"DenoiseLevel=30", "DenoiseEnable=1"}));
}

TEST(FeatureMapping, RegionWrites) {
  struct Case {
    const char* what;
    RoiRect roi;
    Writes writes;
  };
  // RoiRect holds left, top, right and bottom, while the registers take offset and size: {8, 4,
  // 40, 20} becomes width 40 - 8 = 32 and height 20 - 4 = 16. An all-zero rectangle stands for the
  // full 64 x 48 frame. The order is part of the expectation: offsets, then sizes, then the
  // enable.
  const Case cases[] = {
      {"all zero", {}, {"OffsetX=0", "OffsetY=0", "Width=64", "Height=48", "ROIEnable=1"}},
      {"full frame", {0, 0, 64, 48}, {"OffsetX=0", "OffsetY=0", "Width=64", "Height=48", "ROIEnable=1"}},
      {"a region", {8, 4, 40, 20}, {"OffsetX=8", "OffsetY=4", "Width=32", "Height=16", "ROIEnable=1"}},
  };
  for (const Case& c : cases) {
    FeatureRig rig({});
    // The qualified call runs Cam's own SetRoi without virtual dispatch. The log is compared from
    // its start, so this call must not write anything itself; the writes belong to ApplyRoi.
    rig.cam->Cam::SetRoi(c.roi);
    EXPECT_EQ(rig.cam->ApplyRoi(), S_OK) << c.what;
    EXPECT_EQ(rig.WritesSince(0), c.writes) << c.what;
  }
}

// Regions are start and end pairs, written as offset and size. Column {20, 40} is the second one,
// so it lands one MultiROIInc (16) further on as offset 20 and width 20. The counts come first,
// and the single-region registers such as OffsetX and ROIEnable are not written at all.
TEST(FeatureMapping, MultiRegionListsWriteAtTheIncrement) {
  CameraDescription camera;
  camera.extra = {Int("HorizontalMultiROINumber", 0x30000, "<Max>4</Max>"),
                  Int("VerticalMultiROINumber", 0x30008, "<Max>4</Max>"),
                  Int("HorizontalMultiROIOffset", 0x31000), Int("HorizontalMultiROIWidth", 0x32000),
                  Int("VerticalMultiROIOffset", 0x33000), Int("VerticalMultiROIHeight", 0x34000),
                  Int("MultiROIInc", 0x30010, "<Value>16</Value>")};
  FeatureRig rig(camera);
  rig.cam->m_roi_columns = {{0, 10}, {20, 40}};
  rig.cam->m_roi_rows = {{4, 8}};
  EXPECT_EQ(rig.cam->ApplyRoi(), S_OK);
  EXPECT_EQ(rig.WritesSince(0),
            (Writes{"HorizontalMultiROINumber=2", "VerticalMultiROINumber=1", "HorizontalMultiROIOffset=0",
                    "HorizontalMultiROIWidth=10", "HorizontalMultiROIOffset@16=20", "HorizontalMultiROIWidth@16=20",
                    "VerticalMultiROIOffset=4", "VerticalMultiROIHeight=4"}));
}

TEST(FeatureMapping, AlignRoi) {
  CameraDescription camera;
  camera.standard_features = false;
  // Only the horizontal offset has a coarse increment, 8; together with the minimum size of 16 x 8
  // this decides the results below.
  camera.extra = {Int("OffsetX", 0x30000, "<Inc>8</Inc>"), Int("OffsetY", 0x30008, "<Inc>1</Inc>"),
                  Int("Width", 0x30010, "<Min>16</Min>"), Int("Height", 0x30018, "<Min>8</Min>")};
  FeatureRig rig(camera);
  struct Case {
    RoiRect in, out;
  };
  // Edges move outwards to the increment: left 13 drops to 8 and right 100 rises to 104. In the
  // last case 56..60 first becomes 56..64, still narrower than 16, and with no room on the right
  // the left edge moves back to 48. Vertically 44 + 8 would pass 48, so the bottom stays at 46 and
  // the top moves to 38.
  const Case cases[] = {
      {{13, 0, 100, 10}, {8, 0, 104, 10}},
      {{0, 0, 0, 0}, {0, 0, 64, 48}},
      {{16, 2, 20, 4}, {16, 2, 32, 10}},    // too small, grows right and down
      {{56, 44, 60, 46}, {48, 38, 64, 46}},  // too small near the far edges: grows left and up
  };
  for (const Case& c : cases) EXPECT_EQ(rig.cam->AlignRoi(c.in), c.out) << c.in.left << "," << c.in.top;
}

TEST(FeatureMapping, IoControl) {
  CameraDescription camera;
  camera.extra = {Int("SoftwareTriggerDelay", 0x30000), Int("TriggerDelay", 0x30100),
                  {.tag = "Enumeration", .name = "InputActivation", .address = 0x30200, .length = 4,
                   .children = "<EnumEntry Name=\"Rising\"><Value>0</Value></EnumEntry>"},
                  Int("IOInc", 0x30300, "<Value>8</Value>")};
  FeatureRig rig(camera);
  // Gives the register read further down a value other than zero, so that an output left at its
  // initial 0 would be noticed.
  rig.port.Store32(0x30200, 1);
  EXPECT_EQ(rig.cam->IoControl(4, 16, 500, nullptr), S_OK);
  EXPECT_EQ(rig.cam->IoControl(1, 16, 7, nullptr), S_OK);
  EXPECT_EQ(rig.cam->IoControl(2, 14, 1, nullptr), S_OK);
  EXPECT_EQ(rig.WritesSince(0), (Writes{"SoftwareTriggerDelay=500", "TriggerDelay@8=7", "TriggerSource@16=1"}));
  int32_t out = 0;
  EXPECT_EQ(rig.cam->IoControl(3, 9, 0, &out), S_OK);
  EXPECT_EQ(out, 1) << "one register for every line";
  EXPECT_EQ(rig.cam->IoControl(3, 9, 0, nullptr), E_POINTER);
  // Types 23 and 0 are refused as unknown, whereas type 26 is a known one whose feature is not
  // described and therefore answers E_NOTIMPL, even with a null output.
  EXPECT_EQ(rig.cam->IoControl(0, 23, 0, &out), E_INVALIDARG);
  EXPECT_EQ(rig.cam->IoControl(0, 0, 0, &out), E_INVALIDARG);
  EXPECT_EQ(rig.cam->IoControl(0, 26, 0, nullptr), E_NOTIMPL) << "PWMFreq not described";
  const size_t at = rig.port.writes.size();
  // The stored trigger source has no line argument and is written at the feature's base address.
  EXPECT_EQ(rig.cam->SetTriggerSourceStored(2), S_OK);
  EXPECT_EQ(rig.WritesSince(at), (Writes{"TriggerSource=2"}));
}

TEST(FeatureMapping, ReadsWithTheirOwnRules) {
  CameraDescription camera;
  camera.extra = {Int("ActualExposureTime", 0x30000)};
  FeatureRig rig(camera);
  int16_t t = 99;
  // -2730 and anything below it count as no valid reading: the call fails and the caller's
  // variable keeps its 99. The first accepted value is -2729, checked below.
  for (const int32_t raw : {-2730, -2800}) {
    rig.port.Store32(rig.written.AddressOf("SensorTemperature"), uint32_t(raw));
    EXPECT_EQ(rig.cam->GetTemperature(&t), E_FAIL);
    EXPECT_EQ(t, 99);
  }
  rig.port.Store32(rig.written.AddressOf("SensorTemperature"), uint32_t(-2729));
  EXPECT_EQ(rig.cam->GetTemperature(&t), S_OK);
  EXPECT_EQ(t, -2729);

  // The camera answers the exposure it can do: the register holds it after the write.
  rig.port.accept_at_most = std::nullopt;
  // The request is written first and the register is then read back as the answer. Without the
  // feature, the requested value is returned unchanged and nothing is written.
  EXPECT_EQ(rig.cam->GetActualExposureTime(1234), 1234u);
  EXPECT_EQ(rig.WritesSince(0), (Writes{"ActualExposureTime=1234"}));
  FeatureRig without({});
  EXPECT_EQ(without.cam->GetActualExposureTime(777), 777u);
  EXPECT_TRUE(without.port.writes.empty());
  EXPECT_EQ(rig.cam->GetMaxFrameRate(), 240u);
}

TEST(FeatureMapping, FeaturesNoDescriptionHoldsAnswerNotImplemented) {
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal | kFlagRegisterTrace;
  FeatureRig rig({});
  const double matrix[9] = {1.0, -0.5, 0, 0, 1, 0, 0, 0, 1};
  const uint16_t gamma[256] = {};
  uint8_t byte = 0;
  EXPECT_EQ(rig.cam->IspSetMatrix(matrix), E_NOTIMPL);
  // Coefficients are traced scaled by 1023 and cut towards zero: -0.5 * 1023 = -511.5 becomes
  // -511. The trace appears although the call then answers E_NOTIMPL.
  EXPECT_TRUE(trace.Contains("IspSetMatrix: 1023, -511, 0, 0, 1023"));
  EXPECT_EQ(rig.cam->IspSetWB(1, 2, 3), E_NOTIMPL);
  EXPECT_TRUE(trace.Contains("IspSetWB: 1, 2, 3"));
  EXPECT_EQ(rig.cam->IspSetGamma(gamma, 8), E_NOTIMPL);
  // The curve length follows from the bit depth, 2 to the power of 8 = 256, so the caller's array
  // must hold that many entries.
  EXPECT_TRUE(trace.Contains("IspSetGamma: bitdepth = 8, n = 256"));
  EXPECT_EQ(rig.cam->SetLedState(1, 2, 3), E_NOTIMPL);
  EXPECT_EQ(rig.cam->UartWrite(&byte, 1), E_NOTIMPL);
  EXPECT_EQ(rig.cam->UartRead(&byte, 1), E_NOTIMPL);
  EXPECT_EQ(rig.cam->IspEn(true), E_NOTIMPL);
  EXPECT_TRUE(trace.Contains("TLWriteBool: notimpl, ISP"));
  EXPECT_EQ(rig.cam->SetHdrKb(1, 2), E_NOTIMPL);
  EXPECT_EQ(rig.cam->DdrFlush(), E_NOTIMPL);
  EXPECT_EQ(rig.cam->EnableHwEvent(1, 1), E_NOTIMPL);
  EXPECT_EQ(rig.cam->HasOverClock(), 0);
  EXPECT_LT(rig.cam->GetHwEvent(0), 0);
  EXPECT_TRUE(rig.port.writes.empty());
  // The depth is checked before the feature is looked for: 0 and 17 give E_INVALIDARG here, while
  // depth 8 above gives E_NOTIMPL.
  for (const uint8_t depth : {uint8_t(0), uint8_t(17)}) EXPECT_EQ(rig.cam->IspSetGamma(gamma, depth), E_INVALIDARG);
}

TEST(FeatureMapping, VersionTextsFitTheCallersBuffer) {
  // A text filling its whole 64-byte register: 64 characters without a terminator.
  FeatureRig rig({.hardware_version = std::string(64, 'h'), .production_date = "2026"});
  ASSERT_EQ(rig.description->hardware_version().size(), 64u);
  // The extra 8 bytes lie beyond what the camera may fill; preset to '#', they reveal a write past
  // kNamedValueOutSize.
  char out[kNamedValueOutSize + 8];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(rig.cam->ReadNamedValue("hwversion", out, 0), S_OK);
  // One of the 64 characters is given up for the terminator, so a text of full register length is
  // cut rather than left unterminated.
  EXPECT_EQ(std::string(out), std::string(63, 'h'));
  EXPECT_EQ(out[kNamedValueOutSize], '#') << "nothing past the caller's buffer";
  EXPECT_EQ(rig.cam->ReadNamedValue("fpgaversion", out, 0), S_OK);
  EXPECT_STREQ(out, "1.2.12345678");
  EXPECT_EQ(rig.cam->ReadNamedValue("revision", out, 0), S_OK);
  EXPECT_EQ(rig.cam->ReadNamedValue("serial", out, 0), E_NOTIMPL);
}

TEST(FeatureMapping, PixelFormatAndBinning) {
  FeatureRig rig({.pixel_formats = {"Mono8", "Mono12"}, .binning = {"1x1", "2x2"}, .binning_modes = {"Sum", "Avg"}});
  // The member holds a format number, not a position in the description: 2 selects Mono12, which
  // is the second entry here and is written as 1.
  rig.cam->m_pixel_format = 2;
  rig.cam->m_bin_index = 1;
  rig.cam->m_bin_method = 1;
  EXPECT_EQ(rig.cam->InitAfterOpen(), S_OK);
  const Writes w = rig.WritesSince(0);
  // Only the first three writes and their order are fixed, pixel format before binning before its
  // method; InitAfterOpen may write more after them.
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[0], "PixelFormat=1");
  EXPECT_EQ(w[1], "Binning=1");
  EXPECT_EQ(w[2], "BinningMode=1");
  const size_t at = rig.port.writes.size();
  rig.cam->streaming = true;
  rig.cam->SetPixelFormat(0);
  EXPECT_EQ(rig.port.writes.size(), at) << "nothing written while streaming";

  // One format leaves nothing to choose and no binning is described, so both appliers answer
  // S_FALSE. That is still a success code, and a caller testing only for failure goes on.
  FeatureRig single({.pixel_formats = {"Mono8"}});
  EXPECT_EQ(single.cam->ApplyPixelFormat(), S_FALSE);
  EXPECT_EQ(single.cam->ApplyBinning(), S_FALSE);
  EXPECT_TRUE(single.port.writes.empty());
}

// The device module of a frame grabber: geometry writes are repeated on it, and it
// takes the tap geometry.
class FrameGrabberRules : public ::testing::Test {
 protected:
  FrameGrabberRules() : rig_(Camera()) {}
  // Static because it runs in the constructor's initialiser list, before any member exists. The
  // tap values 0, 1 and 4 belong to the camera; the tests give the module different numbers for
  // the same names.
  static CameraDescription Camera() {
    CameraDescription c;
    c.extra = {{.tag = "Enumeration", .name = "DeviceTapGeometry", .address = 0x30000, .length = 4,
                .children = "<EnumEntry Name=\"Geometry_1X_1Y\"><Value>0</Value></EnumEntry>"
                            "<EnumEntry Name=\"Geometry_1X2_1Y\"><Value>1</Value></EnumEntry>"
                            "<EnumEntry Name=\"Geometry_1X4_1Y\"><Value>4</Value></EnumEntry>"}};
    return c;
  }
  // Replaces the module's description but keeps the same port, so a test that calls this
  // repeatedly must clear the port's write log itself.
  void Module(const std::string& body, bool frame_grabber = true) {
    module_ = std::make_shared<TLXml>("<RegisterDescription>" + body + "</RegisterDescription>", kModuleFeatures);
    rig_.cam->binding.module_description = module_;
    rig_.cam->binding.module_read = module_port_.Reader();
    rig_.cam->binding.module_write = module_port_.Writer();
    rig_.cam->binding.frame_grabber = frame_grabber;
  }
  // std::to_string gives the address in decimal, while the literal descriptions in the tests use
  // 0x notation.
  static std::string Enum(const std::string& name, uint32_t address, const std::string& entries) {
    return "<Enumeration Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address>" + entries +
           "</Enumeration>";
  }

  FeatureRig rig_;
  std::shared_ptr<TLXml> module_;
  testing::RegisterSpacePort module_port_;
};

TEST_F(FrameGrabberRules, GeometryWritesAreMirrored) {
  Module("<IntReg Name=\"Width\"><Address>0x40</Address></IntReg>");
  // Exposure is not geometry, so it must reach the camera alone.
  EXPECT_EQ(rig_.cam->SetExpoTimeInternal(100), S_OK);
  EXPECT_TRUE(module_port_.writes.empty());
  rig_.cam->Cam::SetRoi({0, 0, 32, 16});
  // Width mirrored; OffsetX is no geometry; Height is missing on the module.
  EXPECT_EQ(rig_.cam->ApplyRoi(), E_NOTIMPL);
  ASSERT_EQ(module_port_.writes.size(), 1u);
  EXPECT_EQ(module_port_.writes[0].address, 0x40u);
  EXPECT_EQ(module_port_.writes[0].bytes[0], 32);
}

TEST_F(FrameGrabberRules, AMissingModuleFeatureFailsAlthoughTheCameraTookIt) {
  Module("<IntReg Name=\"Width\"><Address>0x40</Address></IntReg>");
  rig_.cam->m_pixel_format = 2;
  // Selects a tap value the camera does have an entry for, so the camera's side gives no reason to
  // fail.
  rig_.port.Store32(0x30000, 1);
  EXPECT_EQ(rig_.cam->ApplyPixelFormat(), E_NOTIMPL);
  // The camera is written first and its write stays in place when the module's part fails; a
  // failure code therefore does not mean that the camera is unchanged.
  EXPECT_EQ(rig_.WritesSince(0), (Writes{"PixelFormat=1"}));
}

TEST_F(FrameGrabberRules, WithoutTheFlagOrTheModuleNothingIsMirrored) {
  Module("<IntReg Name=\"Width\"><Address>0x40</Address></IntReg>", /*frame_grabber=*/false);
  rig_.cam->Cam::SetRoi({0, 0, 32, 16});
  EXPECT_EQ(rig_.cam->ApplyRoi(), S_OK);
  EXPECT_TRUE(module_port_.writes.empty());
  // The opposite half: the flag is set but there is no module description. Mirroring needs both,
  // and without it ApplyRoi returns the result of the camera's write.
  rig_.cam->binding.frame_grabber = true;
  rig_.cam->binding.module_description.reset();
  EXPECT_EQ(rig_.cam->ApplyRoi(), S_OK) << "the camera write's answer";
}

TEST_F(FrameGrabberRules, TapGeometry) {
  const std::string pixel = Enum("PixelFormat", 0x50, "<EnumEntry Name=\"Mono12\"><Value>2</Value></EnumEntry>");
  const std::string module_taps = Enum("DeviceTapGeometry", 0x60,
                                       "<EnumEntry Name=\"Geometry_1X2_1Y\"><Value>7</Value></EnumEntry>");
  rig_.cam->m_pixel_format = 2;
  struct Case {
    const char* what;
    uint32_t camera_value;
    std::string module;
    HRESULT answer;
    int written;  // value written on the module, -1 none
  };
  // Camera and module are matched by entry name, not by number. Camera value 1 is Geometry_1X2_1Y,
  // which the module numbers 7, so 7 is written. Value 3 has no name on the camera and value 4 has
  // a name the module lacks; both are invalid arguments, unlike a module without the feature.
  const Case cases[] = {
      {"entry of the camera's value", 1, pixel + module_taps, S_OK, 7},
      {"a value without an entry", 3, pixel + module_taps, E_INVALIDARG, -1},
      {"a name that is no entry on the module", 4, pixel + module_taps, E_INVALIDARG, -1},
      {"no tap geometry on the module", 1, pixel, E_NOTIMPL, -1},
  };
  for (const Case& c : cases) {
    Module(c.module);
    module_port_.writes.clear();
    rig_.port.Store32(0x30000, c.camera_value);
    EXPECT_EQ(rig_.cam->ApplyPixelFormat(), c.answer) << c.what;
    // The mirrored PixelFormat write at 0x50 comes before the tap write at 0x60, so looking at the
    // last write is enough.
    const bool tap_written = !module_port_.writes.empty() && module_port_.writes.back().address == 0x60;
    EXPECT_EQ(tap_written, c.written >= 0) << c.what;
    if (tap_written) {
      EXPECT_EQ(module_port_.writes.back().bytes[0], c.written) << c.what;
    }
  }
  // The frame grabber flag is still set from the last case. Unlike ApplyRoi, which carries on
  // without a module, the pixel format path reports the missing module as an error.
  rig_.cam->binding.module_description.reset();
  EXPECT_EQ(rig_.cam->ApplyPixelFormat(), E_UNEXPECTED);
}

TEST(FeatureMapping, ASingleTapEntryIsTakenWithoutReading) {
  CameraDescription c;
  c.extra = {{.tag = "Enumeration", .name = "DeviceTapGeometry", .address = 0x30000, .length = 4,
              .children = "<EnumEntry Name=\"Geometry_1X_1Y\"><Value>5</Value></EnumEntry>"}};
  FeatureRig rig(c);
  testing::RegisterSpacePort module_port;
  auto module = std::make_shared<TLXml>(
      "<RegisterDescription><Enumeration Name=\"PixelFormat\"><Address>0x50</Address>"
      "<EnumEntry Name=\"Mono12\"><Value>2</Value></EnumEntry></Enumeration>"
      "<Enumeration Name=\"DeviceTapGeometry\"><Address>0x60</Address>"
      "<EnumEntry Name=\"Geometry_1X_1Y\"><Value>9</Value></EnumEntry></Enumeration></RegisterDescription>",
      kModuleFeatures);
  rig.cam->binding.module_description = module;
  rig.cam->binding.module_write = module_port.Writer();
  rig.cam->binding.frame_grabber = true;
  rig.cam->m_pixel_format = 2;
  // Any read of the camera's tap register would now fail, so success proves that the only entry
  // was used without asking the camera.
  rig.port.fail_reads_at = 0x30000;
  EXPECT_EQ(rig.cam->ApplyPixelFormat(), S_OK);
  ASSERT_EQ(module_port.writes.size(), 2u);
  // 9 is the module's number for the shared name; the camera's own 5 must not be passed on.
  EXPECT_EQ(module_port.writes[1].bytes[0], 9);
}

// Every slot the mapping serves, by canonical slot number; all others keep Cam's.
TEST(FeatureMapping, OverriddenSlotsAreExactlyTheMappedOnes) {
  const std::set<int> mapped = {
      2,  3,  4,  6,  11, 12, 13, 14, 18, 20, 21, 22, 23,  24,  25,  26,  27,  28,  29,  30,  32,  33,
      34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47,  48,  49,  50,  51,  52,  53,  55,  56,  58,
      59, 60, 61, 62, 63, 65, 66, 67, 68, 69, 70, 71, 74,  75,  76,  81,  82,  83,  84,  85,  89,  90,
      98, 99, 103, 104, 106, 115, 116, 119, 120, 121, 125, 127, 130, 132, 133, 134, 135, 136};
  FeatureRig rig({});
  ostrel::testing::StubCam stub;
  // Reads the table pointer at the start of the Cam subobject, which relies on the platform's
  // object layout. The cast to Cam* matters because the camera has several bases, each with its
  // own table.
  void* const* mine = *reinterpret_cast<void* const* const*>(static_cast<Cam*>(rig.cam.get()));
  void* const* base = *reinterpret_cast<void* const* const*>(static_cast<Cam*>(&stub));
  // Anchors the numbering used below: bWriteRoi is slot 2 and must sit at index 3. If the layout
  // shifts, the test stops here instead of reporting misleading slots.
  ASSERT_EQ(ostrel::testing::VtableIndex(&Cam::bWriteRoi), 3) << "slot s at index s + 1";
  // Checks both directions: a listed slot that still holds the stub's entry fails, and so does an
  // override missing from the list. Adding or removing an override in the mapping therefore means
  // updating the set above.
  for (int slot = 1; slot <= 138; ++slot) {
    const bool overridden = mine[slot + 1] != base[slot + 1];
    EXPECT_EQ(overridden, mapped.count(slot) == 1) << "slot " << slot;
  }
}

}  // namespace
}  // namespace ostrel

// What the camera pane asks of the engine besides streaming: the family properties
// it reads by number, the device record, the negative switch, the still capture
// format, the trigger situation and whether stills or the engine's own processing
// are there.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_families.h"
#include "rastio/dib_layout.h"
#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

// Devices here are opened two ways. Open makes a handle for a simulated device chosen by its id
// string, and the test must then start it itself; tests that need control over the samples use the
// base fixture's Start with a script and push frames with Stream.
class EnginePaneCalls : public EngineTest {
 protected:
  // The fixture's `handle` owns the result, so the returned pointer is only borrowed: the next
  // Open or handle.reset() destroys what it points to. The kind is fixed at 3 and callers vary
  // only the subkind.
  HVgrab Open(const char* id, uint32_t subkind, const char* name = "Device name") {
    const CaptureSource record{id, name, 3, subkind, nullptr};
    handle.reset(vgrab_device(kFrameWindow, kView, 0, &record));
    return handle.get();
  }
};

// One question to a device and the three numbers it must answer; `subkind` has to agree with the
// family named in `device`.
struct RangeCase {
  const char* device;
  uint32_t subkind;
  int32_t id;
  bool sam;  // asked with vgrab_range_sam, else vgrab_range_his
  int32_t minimum, maximum, def;
};

// Each row opens and starts a handle of its own, so no answer can depend on a property asked for
// earlier.
TEST_F(EnginePaneCalls, TheFamiliesAnswerThePaneRangesTheyOffer) {
  // HIS 50 and 51 (bandwidth, light source) with a minimum below the maximum; SAM 39.
  const RangeCase cases[] = {
      {"simulated:his:85:64x48", 2, 50, false, 1, 100, 100},
      {"simulated:his:85:64x48", 2, 51, false, 0, 2, 0},
      {"simulated:his:85:64x48", 2, 36, false, 0, 3, 0},
      {"simulated:sam:64x48", 3, 39, true, 0, 2, 0},
      {"simulated:sam:64x48", 3, 21, true, 0, 1, 0},
      {"simulated:sam:64x48", 3, 22, true, 0, 1, 0},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " property " + std::to_string(c.id));
    HVgrab h = Open(c.device, c.subkind);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
    // No row expects -9, so an output the engine leaves unwritten fails the comparison instead of
    // passing by luck.
    int32_t minimum = -9, maximum = -9, def = -9;
    const auto range = c.sam ? vgrab_range_sam : vgrab_range_his;
    ASSERT_EQ(range(h, c.id, &minimum, &maximum, &def), 0);
    EXPECT_EQ(minimum, c.minimum);
    EXPECT_EQ(maximum, c.maximum);
    EXPECT_EQ(def, c.def);
  }
}

// A wrong family, a null handle, a null output and an unknown property must each give a negative
// code; only the null output is pinned to an exact one.
TEST_F(EnginePaneCalls, SamRangesNeedASamDeviceAndEveryOutput) {
  HVgrab his = Open("simulated:his:85:64x48", 2);
  ASSERT_EQ(vgrab_start(his, 4, 3, 0), 0);
  int32_t minimum = 0, maximum = 0, def = 0;
  EXPECT_LT(vgrab_range_sam(his, 39, &minimum, &maximum, &def), 0);
  EXPECT_LT(vgrab_range_sam(nullptr, 39, &minimum, &maximum, &def), 0);
  // This destroys the HIS handle, so `his` must not be used from here on; its checks have to come
  // first.
  HVgrab sam = Open("simulated:sam:64x48", 3);
  ASSERT_EQ(vgrab_start(sam, 4, 3, 0), 0);
  EXPECT_EQ(vgrab_range_sam(sam, 39, nullptr, &maximum, &def), kEInvalidArg);
  EXPECT_LT(vgrab_range_sam(sam, 200, &minimum, &maximum, &def), 0);  // a property SAM lacks
}

// Opening the second device ends the first, so each family's checks are finished before the other
// begins.
TEST_F(EnginePaneCalls, SamFlipsAndTheFbsTargetAreReadAndWritten) {
  HVgrab sam = Open("simulated:sam:64x48", 3);
  ASSERT_EQ(vgrab_start(sam, 4, 3, 0), 0);
  ASSERT_EQ(vgrab_put_sam(sam, 22, 1), 0);
  int32_t horizontal = -1, vertical = -1;
  ASSERT_EQ(vgrab_get_sam(sam, 22, &horizontal), 0);
  ASSERT_EQ(vgrab_get_sam(sam, 21, &vertical), 0);
  // Packs both flips into one number: property 22 was set to 1 and property 21 must still be 0,
  // giving 1 * 10 + 0 = 10. Writing one flip must not disturb the other.
  EXPECT_EQ(horizontal * 10 + vertical, 10);

  HVgrab fbs = Open("simulated:fbs:64x48", 1);
  ASSERT_EQ(vgrab_start(fbs, 4, 3, 0), 0);
  int32_t target = -1;
  ASSERT_EQ(vgrab_get_fbs(fbs, 68, &target), 0);
  EXPECT_EQ(target, 9);
  // 20 is refused and 19 accepted right after it, which pins the upper end of the range between
  // them.
  EXPECT_LT(vgrab_put_fbs(fbs, 68, 20), 0);  // beyond the target's range
  ASSERT_EQ(vgrab_put_fbs(fbs, 68, 19), 0);
  ASSERT_EQ(vgrab_get_fbs(fbs, 68, &target), 0);
  EXPECT_EQ(target, 19);
}

// The kind of 3 checked below comes from Open, the other values from this call. A null handle
// gives a null record, not an empty one.
TEST_F(EnginePaneCalls, TheDeviceRecordNamesTheDeviceTheHandleWasMadeFor) {
  HVgrab h = Open("simulated:his:85:64x48", 2, "Microscope camera");
  ASSERT_NE(h, nullptr);
  const VgrabDevice* record = vgrab_info(h);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->id, "simulated:his:85:64x48");
  EXPECT_STREQ(record->displayname, "Microscope camera");
  EXPECT_EQ(record->kind, 3);
  EXPECT_EQ(record->subkind, 2);
  EXPECT_EQ(vgrab_info(nullptr), nullptr);
}

TEST_F(EnginePaneCalls, RenamingIsOfferedOnlyWhenTheStartRecordAsksForNames) {
  EXPECT_EQ(vgrab_enum_name(), 0);  // the fixture's record leaves it off
  // Zeroed first, so that apart from the messages, the sink and the flag set below nothing in the
  // record is switched on.
  VgrabInitRecord r{};
  std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
  r.sink = &sink;
  r.enumerate_by_name = 1;
  vgrab_init(&r);
  EXPECT_EQ(vgrab_enum_name(), 1);
  vgrab_fini();
  EXPECT_EQ(vgrab_enum_name(), 0);
}

// A pattern that does not change from frame to frame, so two grabs compare.
uint8_t Fixed(int32_t x, int32_t y, int c, uint32_t) { return uint8_t(x * 29 + y * 11 + c * 70); }

struct NegativeCase {
  const char* name;
  PixelForm form;
  int32_t format;
};

// Three pictures are compared: before the switch, with it on, and after it is off again. The
// switch acts on pictures made later, so a new frame is streamed after each change before the
// grab.
TEST_F(EnginePaneCalls, TheNegativeSwitchInvertsEveryLaterPicture) {
  for (const NegativeCase& c : {NegativeCase{"24-bit", PixelForm::kBgr24, kVgrabRgb24},
                                NegativeCase{"48-bit", PixelForm::kBgr48, kVgrabRgb48}}) {
    SCOPED_TRACE(c.name);
    Script script;
    script.form = c.form;
    script.sample = &Fixed;
    HVgrab h = Start(script);
    EXPECT_EQ(vgrab_get_negative(h), 0);
    Stream(1);
    // A grab is a 40-byte header followed by padded rows, so the comparisons below start at byte
    // 40; the header is not inverted.
    const size_t bytes = 40 + BitmapStride(script.width, c.format == kVgrabRgb48 ? 48 : 24) * size_t(script.height);
    std::vector<uint8_t> plain(bytes), negative(bytes);
    ASSERT_EQ(vgrab_grab(h, plain.data(), nullptr, bytes, c.format, 0, 0, 0, 0, 0), bytes);
    ASSERT_EQ(vgrab_put_negative(h, 1), 0);
    EXPECT_EQ(vgrab_get_negative(h), 1);
    Stream(1);
    ASSERT_EQ(vgrab_grab(h, negative.data(), nullptr, bytes, c.format, 0, 0, 0, 0, 0), bytes);
    size_t wrong = 0;
    if (c.format == kVgrabRgb48) {
      for (size_t i = 40; i + 1 < bytes; i += 2) {
        // Samples are 16-bit little-endian, and a value and its negative add up to all ones:
        // 0x1234 + 0xEDCB = 0xFFFF. Checking single bytes would not show the sample as a whole.
        const int v = plain[i] | plain[i + 1] << 8, n = negative[i] | negative[i + 1] << 8;
        wrong += v + n == 0xFFFF ? 0 : 1;
      }
    } else {
      for (size_t i = 40; i < bytes; ++i) wrong += plain[i] + negative[i] == 0xFF ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
    ASSERT_EQ(vgrab_put_negative(h, 0), 0);
    Stream(1);
    std::vector<uint8_t> again(bytes);
    ASSERT_EQ(vgrab_grab(h, again.data(), nullptr, bytes, c.format, 0, 0, 0, 0, 0), bytes);
    EXPECT_EQ(again, plain);
    handle.reset();
  }
  EXPECT_EQ(vgrab_put_negative(nullptr, 1), kEInvalidArg);
}

// The length returned by the grab tells which format was taken, because the three formats have
// different sizes. The buffer is sized for the largest, so a short buffer can never be the reason
// for a 0.
TEST_F(EnginePaneCalls, TheCaptureFormatIsWhatAGrabOfFormatMinusOneTakes) {
  Script script;
  script.raw_bits = 12;
  HVgrab h = Start(script);
  Stream(1);
  const size_t rgb24 = 40 + BitmapStride(script.width, 24) * size_t(script.height);
  // Raw samples of 12 bits take two bytes each and their rows are not padded, unlike the RGB
  // forms.
  const size_t raw = 40 + size_t(script.width) * size_t(script.height) * 2;
  const size_t rgb48 = 40 + BitmapStride(script.width, 48) * size_t(script.height);
  std::vector<uint8_t> buffer(rgb48);
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), -1, 0, 0, 0, 0, 0), rgb24);  // RGB24 at first
  ASSERT_EQ(vgrab_put_capture(h, kVgrabRaw), 0);
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), -1, 0, 0, 0, 0, 0), raw);
  BITMAPINFOHEADER header{};
  std::memcpy(&header, buffer.data(), sizeof header);
  EXPECT_EQ(header.biBitCount, 12);
  ASSERT_EQ(vgrab_put_capture(h, kVgrabRgb48), 0);
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), -1, 0, 0, 0, 0, 0), rgb48);
  EXPECT_EQ(vgrab_can_grab(h, -1), 1);
  // -1 is what a grab passes to mean the capture format, so it cannot itself be stored as one.
  for (int32_t bad : {-1, 3}) EXPECT_EQ(vgrab_put_capture(h, bad), kEInvalidArg) << bad;
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), -1, 0, 0, 0, 0, 0), rgb48);  // kept
}

// Choosing raw succeeds although this source has none; the refusal comes at the grab, and
// vgrab_can_grab foretells it.
TEST_F(EnginePaneCalls, RawCaptureOfASourceWithoutRawSamplesGrabsNothing) {
  HVgrab h = Start(Script{});
  Stream(1);
  ASSERT_EQ(vgrab_put_capture(h, kVgrabRaw), 0);
  std::vector<uint8_t> buffer(4096);
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), -1, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(vgrab_can_grab(h, -1), 0);
}

TEST_F(EnginePaneCalls, TheTriggerSituationIsKeptWithinItsRanges) {
  HVgrab h = Start(Script{});
  int32_t mode = -1, run = -1;
  ASSERT_EQ(vgrab_get_trigger(h, &mode, &run), 0);
  EXPECT_EQ(mode * 10 + run, 0);
  ASSERT_EQ(vgrab_put_trigger(h, 1, 2), 0);
  ASSERT_EQ(vgrab_get_trigger(h, &mode, &run), 0);
  // Mode and run are packed as tens and units, so 12 means mode 1 and run 2.
  EXPECT_EQ(mode * 10 + run, 12);
  struct Bad {
    int32_t mode, run;
  };
  // The pairs break one half at a time. After all four the situation must still read 12, so a
  // refused call may not store its good half either.
  for (const Bad& b : {Bad{3, 0}, Bad{-1, 0}, Bad{0, 5}, Bad{2, -1}}) {
    EXPECT_EQ(vgrab_put_trigger(h, b.mode, b.run), kEInvalidArg) << b.mode << "/" << b.run;
  }
  ASSERT_EQ(vgrab_get_trigger(h, &mode, &run), 0);
  EXPECT_EQ(mode * 10 + run, 12);
  EXPECT_EQ(vgrab_put_trigger(nullptr, 0, 0), kEInvalidArg);
}

TEST_F(EnginePaneCalls, APlainDeviceHasNoOwnStillsAndNoEngineProcessing) {
  HVgrab h = Open("simulated:uvc:64x48", 0);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  EXPECT_EQ(vgrab_has_still(h), 0);
  EXPECT_EQ(vgrab_en_isp(h), 0);
  // These two questions answer a null handle with a plain 0, where the setters tested above return
  // kEInvalidArg.
  EXPECT_EQ(vgrab_has_still(nullptr), 0);
  EXPECT_EQ(vgrab_en_isp(nullptr), 0);
}

}  // namespace
}  // namespace vgrab::testing

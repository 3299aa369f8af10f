// The I/O-family records through the camera object, each on its simulated camera:
// both registrations of every key open (chip id, version, firmware byte); the first
// of each key starts in video mode and delivers frames of the programmed geometry
// with the trailer's counter and time stamp; a region changes the frame size;
// exposure, gain and bandwidth reach the camera; stop writes the member's stop form.
// Every key, on its first record or its twin, also streams at its smallest resolution
// through a pixel-format switch and a bandwidth of 1, 50 or 100 %. A start in trigger
// mode delivers nothing. Opens that read identity data: D2's EEPROM blocks, D12's
// firmware flag, D16's identity word.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "camsim/io_family_profiles.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/base_impl.h"
#include "models/frame/camera_fixture.h"
#include "models/common/io_family_driver.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

void IgnoreEvent(unsigned, void*) {}

// Records 18, 19 and 22 to 61: the 21 keys with their twins, in catalogue order.
std::vector<size_t> IoRecords() {
  std::vector<size_t> records = {18, 19};
  for (size_t i = 22; i <= 61; ++i) records.push_back(i);
  return records;
}

const camsim::Profile* ProfileFor(const ModelRecord& record) {
  for (const camsim::Profile& p : camsim::IoFamilyProfiles()) {
    if (p.product_id == record.pid0 && p.model.find('-', 4) == std::string_view::npos) return &p;
    if (p.product_id == record.pid0 && p.model.ends_with("-USB2")) return &p;
  }
  return nullptr;
}

struct IoFamilyCameraTest : DriverCameraFixture {
  // One camera on its simulated device; closed when it goes out of scope, so a failed
  // assertion leaves no camera thread behind.
  struct Session {
    IoFamilyCameraTest* test = nullptr;
    camsim::SimCamera* cam = nullptr;
    std::unique_ptr<camsim::FrameStream> stream;
    BaseImpl* camera = nullptr;
    const ModelRecord* record = nullptr;    // set by OpenRecord
    const camsim::Profile* profile = nullptr;
    IoFamilyDriver* driver = nullptr;
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
      if (camera != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));
      stream.reset();
      if (cam != nullptr) test->sim.Unplug(*cam);
    }
  };

  void Open(Session& s, const camsim::Profile& profile) {
    s.test = this;
    s.cam = &sim.Plug(profile);
    camsim::FrameStream::Settings settings;
    settings.frame = *profile.frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    s.stream = std::make_unique<camsim::FrameStream>(*s.cam, settings);
    s.camera = static_cast<BaseImpl*>(reinterpret_cast<ICam*>(Ostrel_Open(sim.Path(*s.cam).c_str())));
  }
  // Catalogue record `index` opened on its simulated camera.
  void OpenRecord(Session& s, size_t index) {
    s.record = Models().at(index);
    ASSERT_NE(s.record, nullptr);
    s.profile = ProfileFor(*s.record);
    ASSERT_NE(s.profile, nullptr) << s.record->cls << " " << std::hex << s.record->pid0;
    Open(s, *s.profile);
    ASSERT_NE(s.camera, nullptr) << s.profile->model;
    s.driver = Driver(s.camera);
    ASSERT_NE(s.driver, nullptr) << s.profile->model;
  }
  static HOstrel Handle(BaseImpl* camera) { return reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)); }
  static IoFamilyDriver* Driver(BaseImpl* camera) {
    return dynamic_cast<IoFamilyDriver*>(static_cast<ICam*>(camera));
  }
  static HRESULT Start(BaseImpl* camera) {
    return camera->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr, nullptr,
                         0);
  }
  static bool Wrote(camsim::SimCamera& cam, size_t mark, uint32_t reg) {
    for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == Space::kRegister && op.address == reg) return true;
    }
    return false;
  }
  static uint32_t LastWrite(camsim::SimCamera& cam, size_t mark, uint32_t reg) {
    uint32_t value = 0xFFFFFFFF;
    for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == Space::kRegister && op.address == reg) value = op.value;
    }
    return value;
  }
};

// One test per record, so the shards share the 42 sessions.
struct IoFamilyRecordTest : IoFamilyCameraTest, ::testing::WithParamInterface<size_t> {};

TEST_P(IoFamilyRecordTest, OpensStartsAndStreams) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(OpenRecord(s, GetParam()));
  const ModelRecord* record = s.record;
  const camsim::Profile* profile = s.profile;
  IoFamilyDriver* driver = s.driver;
  SCOPED_TRACE(std::string(profile->model));
  EXPECT_EQ(driver->m_status.load(), S_OK);
  // The version word and the firmware byte the camera answered.
  EXPECT_EQ(driver->version(), profile->responders[1].value);
  EXPECT_EQ((driver->GetCaps() & 0x20000) != 0, driver->row().feature_byte && profile->feature_level >= 56);
  // The twin differs only by its USB 2 line lengths, which the driver tests cover; a
  // camera-object session costs more than half a second under the sanitizers, so
  // the stream runs on the first record of each key.
  if (!profile->usb3) return;

  // Frames up to 2 megapixels stream whole; larger models stream a region, which
  // also shows the window reaching the camera (full frames of those would take the
  // test past its time under the sanitizers).
  const ResolutionEntry& full = record->restab[0];
  const bool whole = uint64_t(full.width) * full.height <= 2100000;
  uint32_t width = full.width, height = full.height;
  if (!whole) {
    width = 1024;
    height = 512;
    ASSERT_EQ(Ostrel_put_Roi(Handle(s.camera), 256, 256, width, height), S_OK);
  }
  const size_t mark = s.cam->trace().Mark();
  ASSERT_EQ(Start(s.camera), S_OK);
  std::vector<uint8_t> image(size_t(width) * height * 3);
  FrameInfo info{};
  uint32_t first = 0;
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(s.camera->PullImageWait(5000, image.data(), 24, 0, &info), S_OK) << i;
    if (i == 0) first = info.seq;
    EXPECT_EQ(info.seq, first + i);
    EXPECT_EQ(info.flag & 3u, 3u);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
  }
  // Exposure and gain reach the camera while it streams: the exposure list always
  // ends its timers with 0xEC30/0xEC31; then sequencer entry 0 follows (its exposure
  // ticks at 0xEC44/0xEC46, its gain code at 0xEC43).
  size_t settings = s.cam->trace().Mark();
  EXPECT_EQ(Ostrel_put_ExpoTime(Handle(s.camera), 20000), S_OK);
  EXPECT_TRUE(Wrote(*s.cam, settings, 0xEC30));
  EXPECT_EQ(LastWrite(*s.cam, settings, 0xEC52), 0u);
  EXPECT_TRUE(Wrote(*s.cam, settings, 0xEC46));
  settings = s.cam->trace().Mark();
  EXPECT_EQ(Ostrel_put_ExpoAGain(Handle(s.camera), 200), S_OK);
  EXPECT_EQ(LastWrite(*s.cam, settings, 0xEC52), 0u);
  EXPECT_TRUE(Wrote(*s.cam, settings, 0xEC43));
  EXPECT_EQ(s.camera->Stop(), S_OK);
  // The member's stop form.
  switch (driver->row().stop) {
    case StopVariant::kQ1: case StopVariant::kQ2: EXPECT_EQ(LastWrite(*s.cam, mark, 0x0100), 0u); break;
    case StopVariant::kQ3: EXPECT_EQ(LastWrite(*s.cam, mark, 0x1002), 1u); break;
    case StopVariant::kQ4: EXPECT_EQ(LastWrite(*s.cam, mark, 0x1002), 0x0301u); break;
    case StopVariant::kQ5: case StopVariant::kQ6: break;  // the sensor's standby register
  }
  EXPECT_EQ(s.cam->UnknownRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, IoFamilyRecordTest, ::testing::ValuesIn(IoRecords()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return "record" + std::to_string(info.param);
                         });

TEST_F(IoFamilyCameraTest, TriggerModeStartArmsAndSendsNothing) {
  for (const char* model : {"SIM-M15B4", "SIM-M10C6", "SIM-M157A", "SIM-M1582"}) {
    SCOPED_TRACE(model);
    Session s;
    Open(s, *camsim::FindProfile(model));
    ASSERT_NE(s.camera, nullptr);
    Driver(s.camera)->m_trigger_mode = 1;
    const size_t mark = s.cam->trace().Mark();
    ASSERT_EQ(Start(s.camera), S_OK);
    EXPECT_EQ(LastWrite(*s.cam, mark, 0xEC00), 1u);
    std::vector<uint8_t> image(size_t(3840) * 2160 * 3);  // the largest of these models
    FrameInfo info{};
    EXPECT_NE(s.camera->PullImageWait(200, image.data(), 24, 0, &info), S_OK);
    EXPECT_EQ(s.cam->trace().CountSince(mark, OpKind::kFrame), 0u);
    // A trigger of 3 in software-trigger mode sets the count and sends one pulse.
    const size_t trigger = s.cam->trace().Mark();
    EXPECT_EQ(Ostrel_Trigger(Handle(s.camera), 3), S_OK);
    EXPECT_EQ(LastWrite(*s.cam, trigger, 0xEC03), 3u);
    EXPECT_EQ(LastWrite(*s.cam, trigger, 0xEC0A), 0u);
    EXPECT_TRUE(Wrote(*s.cam, trigger, 0xEC0A));
    if (s.cam->profile().frame->start_register == 0xEE00) {
      // The simulated camera releases the burst: exactly three frames in sequence.
      uint64_t first = 0;
      for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(s.camera->PullImageWait(5000, image.data(), 24, 0, &info), S_OK) << i;
        if (i == 0) first = info.seq;
        EXPECT_EQ(info.seq, first + i);
      }
      EXPECT_NE(s.camera->PullImageWait(200, image.data(), 24, 0, &info), S_OK);
      EXPECT_EQ(s.cam->trace().CountSince(trigger, OpKind::kFrame), 3u);
    }
    EXPECT_EQ(s.camera->Stop(), S_OK);
  }
}

TEST_F(IoFamilyCameraTest, OpenReadsTheMembersIdentityData) {
  struct Case {
    const char* model;
    uint16_t hdr_gain, hdr_offset, hdr_threshold;  // D2's defaults from the EEPROM
    bool new_firmware;
  };
  const ModelRecord* d2 = nullptr;
  for (size_t i : IoRecords()) {
    if (std::string_view(Models().at(i)->cls) == "M155C") d2 = Models().at(i);
  }
  ASSERT_NE(d2, nullptr);
  for (const Case& c : {Case{"SIM-M155C", 256, 32, 64, false}, Case{"SIM-M155C-NOHDR", d2->defHdrK,
                        d2->defHdrB, d2->defHdrThreshold, false}, Case{"SIM-M153D", 0, 0, 0, true},
                        Case{"SIM-M153D-OLDFW", 0, 0, 0, false}}) {
    SCOPED_TRACE(c.model);
    Session s;
    Open(s, *camsim::FindProfile(c.model));
    ASSERT_NE(s.camera, nullptr);
    IoFamilyDriver* driver = Driver(s.camera);
    EXPECT_EQ(driver->m_status.load(), S_OK);
    if (driver->row().eeprom_hdr) {
      EXPECT_EQ(driver->m_def_hdr_gain, c.hdr_gain);
      EXPECT_EQ(driver->m_def_hdr_offset, c.hdr_offset);
      EXPECT_EQ(driver->m_def_hdr_threshold, c.hdr_threshold);
      EXPECT_EQ(driver->temperature_offset(), c.hdr_gain == 256 ? -3 : 0);
    } else {
      EXPECT_EQ(driver->new_firmware(), c.new_firmware);
    }
  }
  Session s;
  Open(s, *camsim::FindProfile("SIM-M15C0"));
  ASSERT_NE(s.camera, nullptr);
  EXPECT_EQ(Driver(s.camera)->d16_word(), 0x12345678u);
}

// One key per test, its first record or its USB 2 twin in turn: a resolution other
// than the full one where the record has one (the last index, or index 1 on half of
// the keys with three), a switch to another pixel format while streaming and a
// bandwidth of 1, 50 or 100 %, all through the exported calls.
struct IoFamilyEndToEndTest : IoFamilyCameraTest, ::testing::WithParamInterface<int> {
  // The line length as the camera last received it: a register on the members that
  // keep it in one, else the low and high bytes of the last two port words.
  static uint32_t LineOnCamera(camsim::SimCamera& cam, size_t mark, const IoFamilyRow& row) {
    switch (row.bandwidth.write) {
      case LineWrite::kReg0700: return LastWrite(cam, mark, 0x0700);
      case LineWrite::kReg8000: return LastWrite(cam, mark, 0x8000);
      case LineWrite::kBankHold:
      case LineWrite::kBank0801: {
        const uint32_t low_tag = row.bandwidth.write == LineWrite::kBankHold ? 0xD8 : 0x14;
        uint32_t low = 0xFFFF, high = 0xFFFF;
        for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
          if (op.space != Space::kRegister || op.address != 0x1002) continue;
          if (op.value >> 8 == low_tag) low = op.value & 0xFF;
          if (op.value >> 8 == low_tag + 1) high = op.value & 0xFF;
        }
        return high << 8 | low;
      }
      case LineWrite::kNone: break;
    }
    return 0;
  }
};

TEST_P(IoFamilyEndToEndTest, SmallerResolutionFormatSwitchAndBandwidth) {
  const int d = GetParam();
  const bool twin = d % 2 == 0;
  Session s;
  ASSERT_NO_FATAL_FAILURE(OpenRecord(s, (d == 1 ? 18 : 20 + 2 * size_t(d - 1)) + (twin ? 1 : 0)));
  const ModelRecord* record = s.record;
  IoFamilyDriver* driver = s.driver;
  SCOPED_TRACE(std::string(s.profile->model));
  const HOstrel h = Handle(s.camera);

  const uint8_t last = uint8_t(record->info.preview - 1);
  const uint8_t resolution = last == 2 && d / 4 % 2 == 1 ? 1 : last;  // D5, D13: 1; D17, D19: 2
  ASSERT_EQ(Ostrel_put_eSize(h, resolution), S_OK);
  const ResolutionEntry& size = record->restab[resolution];
  const bool whole = uint64_t(size.width) * size.height <= 2100000;
  const uint32_t width = whole ? size.width : 1024, height = whole ? size.height : 512;
  if (!whole) {
    ASSERT_EQ(Ostrel_put_Roi(h, 256, 256, width, height), S_OK);
  }
  std::vector<uint8_t> image(size_t(width) * height * 3);
  FrameInfo info{};
  // The camera paces its frames by the line length: at 1 % bandwidth a frame of the
  // USB 2 members takes seconds.
  const auto pull = [&](uint32_t frames, const char* when) {
    for (uint32_t i = 0; i < frames; ++i) {
      ASSERT_EQ(s.camera->PullImageWait(20000, image.data(), 24, 0, &info), S_OK) << when << " " << i;
      EXPECT_EQ(info.width, width) << when;
      EXPECT_EQ(info.height, height) << when;
    }
  };
  ASSERT_EQ(Start(s.camera), S_OK);
  EXPECT_EQ(driver->resolution(), resolution);
  pull(2, "at start");

  // The highest-numbered other format the record offers: the deep, packed, colour or
  // HDR form of each member. The camera sends the new sample size, so a frame of the
  // programmed geometry only arrives when the driver's format change and the host agree.
  const uint8_t first = driver->m_pixel_format;
  int32_t format = -1;
  for (uint8_t f = 0; f < 19; ++f) {
    if (f != first && driver->IsSupported(f)) format = f;
  }
  if (format >= 0) {
    SCOPED_TRACE(::testing::Message() << "format " << format);
    ASSERT_EQ(Ostrel_put_Option(h, 26, format), S_OK);
    EXPECT_EQ(driver->m_pixel_format, format);
    pull(2, "after the format switch");
  }

  // Bandwidth: L = Lb x 100 / p, at most 0xFFFE and even, reaches the camera and the
  // frames keep coming. D2 and D20 set their line length by speed and have none.
  constexpr uint8_t kPercents[] = {1, 50, 100};
  const uint8_t percent = kPercents[d % 3];
  const size_t mark = s.cam->trace().Mark();
  const HRESULT hr = Ostrel_put_Option(h, 46, percent);
  if (driver->row().bandwidth.write == LineWrite::kNone) {
    EXPECT_TRUE(FAILED(hr));
  } else {
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    uint32_t line = std::min<uint32_t>(driver->base_line() * 100 / percent, 0xFFFE);
    line += line & 1;
    EXPECT_EQ(driver->line_length(), line);
    // 100 % is the default: the option answers S_FALSE and sends nothing.
    if (hr == S_OK) {
      EXPECT_EQ(LineOnCamera(*s.cam, mark, driver->row()), line);
    }
  }
  pull(1, "after the bandwidth");
  EXPECT_EQ(s.camera->Stop(), S_OK);
  EXPECT_EQ(s.cam->UnknownRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Members, IoFamilyEndToEndTest, ::testing::Range(1, 22),
                         [](const ::testing::TestParamInfo<int>& info) { return "D" + std::to_string(info.param); });

}  // namespace
}  // namespace ostrel

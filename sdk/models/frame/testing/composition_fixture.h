// Test fixture of the test-only drivers: per composition, a record borrowed from a
// catalogue family of the same sensor base (under a product id of its own, so only
// this fixture's extra-record list finds it), and a simulated camera that answers the
// row's open form and sends small frames with the row's trailer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/camera_models.h"
#include "models/frame/testing/composition_rows.h"

namespace ostrel::testing {

// Each table entry ties a driver row to the simulated camera that must match it. SetUp walks the
// table and, at one shared index, fills a model record, a frame profile and a camera profile, then
// publishes the records for lookup. A test takes an entry by reference and gets its record and
// profile back through the accessors. An object comes either from the record's factory or from the
// direct maker, which uses a counting handle. TearDown withdraws the records.
struct Composition {
  const char* name;
  const CompositionRow* row;
  const char* family;  // the catalogue family whose record is borrowed
  uint16_t pid;
  ModelFactory factory;
  // The object built directly with the counting handle (no open road).
  BaseImpl* (*make_counted)(const ModelRecord& record, Implcfg* config, const std::string& path);
  // Kept apart from the row's own base because the two enums differ: the rows on kSonyCcd are
  // simulated with kCcd.
  camsim::SensorBase sim_base;
  std::span<const camsim::Responder> responders;
  camsim::TrailerLayout trailer;
};

// The row is a reference template argument, so it needs static storage. Every instantiation has
// the same signature and therefore fits the make_counted pointer.
template <class Driver, const CompositionRow& kRow>
BaseImpl* MakeCounted(const ModelRecord& record, Implcfg* config, const std::string& path) {
  return new ImplUsb<Driver, CountedHandle>(&record.info, config, kRow, &record, config, path);
}

// The first answer must equal the row's chip_id, 0x0577, or the open form goes on polling up to
// its 30 reads. The second is the version word its tail step reads.
inline constexpr camsim::Responder kFpgaIdentity[] = {
    {camsim::Space::kFpga, 0xFFFF, camsim::ResponderKind::kConstant, 0x0577},
    {camsim::Space::kFpga, 0xFEFF, camsim::ResponderKind::kConstant, 0x0120},
};
// Version 0x0310 is past 0x0300, so a row with a versioned trailer picks its 84-byte form, while a
// row with the single entry from 0 stays at 68 bytes.
inline constexpr camsim::Responder kRegisterIdentity[] = {
    {camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1CCD},
    {camsim::Space::kRegister, 0xFE00, camsim::ResponderKind::kConstant, 0x0310},
};

// The tick rate must agree with the row's divisor: 100000000 Hz is 100 ticks per microsecond, the
// default divisor.
inline constexpr camsim::TrailerLayout kSimStandard{.length = 68,
                                                    .sequence = {48, false, 4},
                                                    .timestamp = {56, false, 8},
                                                    .tick_hz = 100000000};
// 104727000 Hz matches the divisor 104.727 of the 84-byte form.
inline constexpr camsim::TrailerLayout kSimExtended{.length = 84,
                                                    .sequence = {48, false, 4},
                                                    .timestamp = {56, false, 8},
                                                    .tick_hz = 104727000};
// Counted back to each field's end: the counter 20 bytes and the stamp 12 bytes
// before the end of the frame.
inline constexpr camsim::TrailerLayout kSimFromEnd{.length = 52,
                                                   .sequence = {16, true, 4},
                                                   .timestamp = {4, true, 8},
                                                   .tick_hz = 96002000};

// A function-local static gives each entry one fixed address, which IndexOf relies on. The size 5
// is repeated in the fixture's three arrays and must change with them.
inline const std::array<Composition, 5>& Compositions() {
  static const std::array<Composition, 5> list = {{
      {"t2630", &kRowC2630, "M120F", 0x7A01, &MakeTestCamera<C2630TestDriver, kRowC2630>,
       &MakeCounted<C2630TestDriver, kRowC2630>, camsim::SensorBase::kC2630, kFpgaIdentity, {}},
      {"tccd", &kRowCcd, "M8031", 0x7A02, &MakeTestCamera<CcdTestDriver, kRowCcd>,
       &MakeCounted<CcdTestDriver, kRowCcd>, camsim::SensorBase::kCcd, {}, {}},
      {"tsonyccd", &kRowSonyCcd, "M103A", 0x7A03, &MakeTestCamera<SonyCcdTestDriver, kRowSonyCcd>,
       &MakeCounted<SonyCcdTestDriver, kRowSonyCcd>, camsim::SensorBase::kCcd, kRegisterIdentity, kSimStandard},
      {"tsonyccd_io", &kRowSonyCcdIo, "M13B7", 0x7A04, &MakeTestCamera<SonyCcdIoTestDriver, kRowSonyCcdIo>,
       &MakeCounted<SonyCcdIoTestDriver, kRowSonyCcdIo>, camsim::SensorBase::kCcd, kRegisterIdentity, kSimExtended},
      {"tsonyccd_own_io", &kRowSonyCcdOwnIo, "M101C", 0x7A05,
       &MakeTestCamera<SonyCcdOwnIoTestDriver, kRowSonyCcdOwnIo>, &MakeCounted<SonyCcdOwnIoTestDriver, kRowSonyCcdOwnIo>,
       camsim::SensorBase::kCcd, kRegisterIdentity, kSimFromEnd},
  }};
  return list;
}

class CompositionFixture : public CUsbSimTest {
 protected:
  static constexpr uint32_t kWidth = 64, kHeight = 48;

  void SetUp() override {
    EnsureModelsRegistered();
    Counts() = {};
    const auto& list = Compositions();
    for (size_t i = 0; i < list.size(); ++i) {
      const Composition& c = list[i];
      // Checked before this test's records are published, so a hit means that another record
      // already holds the id.
      ASSERT_EQ(FindCameraModel(c.pid), nullptr) << "test product id 0x" << std::hex << c.pid << " is taken";
      const ModelRecord* borrowed = nullptr;
      // Stops at the first record of the family; later variants are not looked at.
      for (size_t r = 0; r < Models().size() && borrowed == nullptr; ++r)
        if (FamilyKeyOf(*Models().at(r)) == c.family) borrowed = Models().at(r);
      ASSERT_NE(borrowed, nullptr) << c.family;
      ASSERT_EQ(FindFamilyDriver(c.family)->base, c.row->base) << c.family;
      ModelRecord& r = records_[i];
      r = *borrowed;
      r.factory = c.factory;
      r.pid0 = c.pid;
      // Clears the other ids copied from the borrowed record, leaving the test id as the only one.
      r.pid1 = r.pid2 = 0;
      r.info.ioctrol = 4;  // lines offered, so only the driver's parts decide what IoControl reaches
      // The start register is the stream register that WithTiming gives every row.
      frames_[i] = {.geometry = {kWidth, kHeight, camsim::PixelEncoding::kRaw8, 8},
                    .trailer = c.trailer,
                    .c2630_framing = c.sim_base == camsim::SensorBase::kC2630,
                    .start_register = kStreamReg};
      // Bit 0x80 marks an IN endpoint, so endpoint 2 becomes 0x82. The profile points into
      // frames_, which must stay in place while the profile is used.
      profiles_[i] = {.model = c.name,
                      .product_id = c.pid,
                      .frame_endpoint = uint8_t(0x80 | UsbConstantsOf(c.row->base).endpoint),
                      .event_endpoint = 0x83,  // endpoint 2 carries the frames of some bases
                      .base = c.sim_base,
                      .feature_level = 1,
                      .responders = c.responders,
                      .frame = &frames_[i]};
    }
    SetExtraModelsForTesting(records_);
  }
  void TearDown() override {
    // Emptied so that the next test's SetUp finds the product ids free again.
    SetExtraModelsForTesting({});
    CUsbSimTest::TearDown();
  }

  // Works by address, so `c` must be a reference into Compositions(); a copy would give a
  // meaningless index. The third entry gives 2.
  size_t IndexOf(const Composition& c) const { return size_t(&c - Compositions().data()); }
  const ModelRecord& RecordOf(const Composition& c) const { return records_[IndexOf(c)]; }
  camsim::Profile& ProfileOf(const Composition& c) { return profiles_[IndexOf(c)]; }
  Implcfg* NewConfig() { return new Implcfg("TestCam", ""); }

  std::array<ModelRecord, 5> records_{};
  std::array<camsim::FrameProfile, 5> frames_{};
  std::array<camsim::Profile, 5> profiles_{};
};

}  // namespace ostrel::testing

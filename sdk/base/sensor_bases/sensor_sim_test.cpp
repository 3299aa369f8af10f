// The sensor service routines against the simulated sensor personalities (not the
// recording port): cooler and fan sequences with a temperature that settles over
// virtual time, the temperature encodings, the flash block commands on a simulated
// flash, the name record in the camera's storage and the guide-pulse limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "base/sensor_bases/ccmos.h"
#include "base/sensor_bases/csony.h"
#include "base/sensor/sensor_cooler.h"
#include "base/sensor/sensor_flash.h"
#include "base/sensor/sensor_name_record.h"
#include "base/sensor/sensor_named_values.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/usb_test_support.h"
#include "base/usb/vendor_request.h"
#include "camsim/sensor_personality.h"
#include "win/clock.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

// The CMOS on-chip reading: set-up writes, then the two temperature registers.
constexpr SensorTemperatureTable kCmosTable = {0x30, 1, 0x31, 2, 0x3B, 0x3C};

// Models on simulated cameras whose profiles carry sensor rows: the simulator puts
// the personality in front of each.
struct SensorSimTest : CUsbSimTest {
  camsim::SensorPersonality* device = nullptr;
  std::string path;

  template <typename Model>
  std::unique_ptr<Model> OpenModel(const char* profile) {
    camsim::SimCamera& camera = *sim.Plug(profile);
    device = sim.Personality(camera);
    EXPECT_NE(device, nullptr) << profile;
    path = sim.Path(camera);
    auto model = std::make_unique<Model>(&resolution, uint8_t(1), &record, nullptr, path, 4u, uint8_t(0));
    EXPECT_EQ(model->bOpenUSB(true, false), S_OK);
    model->m_status = S_OK;
    return model;
  }
  camsim::OpTrace& trace() { return device->camera().trace(); }
  // Register writes of one space since `mark`: (address, value, ms after `start_ns`).
  std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> Writes(size_t mark, Space space, uint64_t start_ns) {
    std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> out;
    for (const camsim::Op& op : trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value, (op.time_ns - start_ns) / 1000000);
    }
    return out;
  }
  int16_t CcdTenths(CUsb& model) {
    int16_t tenths = 0;
    EXPECT_EQ(TemperatureTenths(ReadCcdTemperature(model.Port()), &tenths), S_OK);
    return tenths;
  }
  int16_t CmosTenths(CUsb& model) {
    int16_t tenths = 0;
    EXPECT_EQ(ReadSensorTemperature(model.Port(), &tenths, kCmosTable), S_OK);
    return tenths;
  }
};

using Timed = std::vector<std::tuple<uint32_t, uint32_t, uint64_t>>;

TEST_F(SensorSimTest, CcdCoolerPullsTheSensorToItsTargetOverVirtualTime) {
  auto model = OpenModel<CSonyCcd>("SIMCCD");
  device->SetSensorTemperature(20.0);
  const size_t mark = trace().Mark();
  const uint64_t start = win::SteadyNs();
  ASSERT_EQ(model->SetTECTarget(-100), S_OK);
  ASSERT_EQ(model->SetFanSpeed(4), S_OK);
  ASSERT_EQ(model->SetTecEnable(1), S_OK);
  // target; fan: start, period, duty 100 after 10 ms; cooler: three steps, then the
  // cooler byte 40 ms later, and 100 ms of settling before the call returns.
  EXPECT_EQ(Writes(mark, Space::kCcd32, start),
            (Timed{{0x2600, 0xFF9C, 0}, {0xB000, 0, 0}, {0x2400, 1000, 10}, {0x2300, 100, 10}, {0xB000, 0, 30},
                   {0xD000, 0, 40}, {0xA000, 48, 50}, {0x2700, 1, 70}}));
  EXPECT_EQ((win::SteadyNs() - start) / 1000000, 170u);
  const auto state = device->Thermal();
  EXPECT_TRUE(state.cooler_on);
  EXPECT_TRUE(state.fan_running);
  EXPECT_EQ(state.target_tenths, -100);

  // 30 s time constant from 20.0 towards -10.0: one constant leaves 1/e of the way.
  const uint64_t cooling_from = win::SteadyNs();
  std::vector<int16_t> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(CcdTenths(*model));
    win::SleepMs(30000);
  }
  const double elapsed_s = double(win::SteadyNs() - cooling_from) / 1e9;
  EXPECT_NEAR(elapsed_s, 180.0, 0.5);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i], seen[i - 1]) << i;
  EXPECT_NEAR(seen[1], -100 + 300 * std::exp(-1.0), 2);
  EXPECT_NEAR(seen[5], -100 + 300 * std::exp(-5.0), 2);
  // The drive holds 30 of the 45 degrees it can do: 2/3 of full scale.
  EXPECT_EQ(model->GetTecVoltage(), 8000);

  // Without the fan the cooler holds only 5 degrees below ambient: it warms up.
  ASSERT_EQ(model->SetFanSpeed(0), S_OK);
  EXPECT_FALSE(device->Thermal().fan_running);
  win::SleepMs(300000);
  EXPECT_NEAR(CcdTenths(*model), 150, 2);
  EXPECT_EQ(model->GetTecVoltage(), 12000 * 5 / 45);

  ASSERT_EQ(model->SetTecEnable(0), S_OK);
  EXPECT_FALSE(device->Thermal().cooler_on);
  win::SleepMs(300000);
  EXPECT_NEAR(CcdTenths(*model), 200, 2);
  EXPECT_EQ(model->GetTecVoltage(), 0);
}

TEST_F(SensorSimTest, CmosFanOffSequenceStopsTheCoolerAndTheHeaterWarms) {
  auto model = OpenModel<CSonyCmos>("SIMCMOS");  // ambient 25.0
  // The model's own cooler registers: target -5.0, on; then the base's fan start.
  ASSERT_EQ(WriteRegister(model.get(), 0x2600, uint16_t(-50)), S_OK);
  ASSERT_EQ(WriteRegister(model.get(), 0x2700, 1), S_OK);
  ASSERT_EQ(model->SetFanSpeed(2), S_OK);
  // Reachable: 40 degrees of depth with the fan; 30 of them used.
  EXPECT_EQ(model->GetTecVoltage(), 9000);
  win::SleepMs(200000);
  EXPECT_NEAR(CmosTenths(*model), -50, 3);

  const size_t mark = trace().Mark();
  const uint64_t start = win::SteadyNs();
  ASSERT_EQ(model->SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark, Space::kRegister, start), (Timed{{0x2700, 0, 40}, {0xE000, 0, 160}, {0xF000, 0, 180}}));
  EXPECT_EQ(model->m_cooler_mode, 0);
  const auto state = device->Thermal();
  EXPECT_FALSE(state.cooler_on);
  EXPECT_FALSE(state.fan_running);
  // The primed read runs again and answers no drive.
  EXPECT_EQ(model->GetTecVoltage(), 0);
  win::SleepMs(200000);
  EXPECT_NEAR(CmosTenths(*model), 250, 3);

  // Four heater levels of half a degree each.
  ASSERT_EQ(WriteRegister(model.get(), 0x2800, 4), S_OK);
  EXPECT_EQ(device->Thermal().heater_level, 4);
  win::SleepMs(200000);
  EXPECT_NEAR(CmosTenths(*model), 270, 3);
}

TEST_F(SensorSimTest, TemperatureEncodingsDecodeToTheSimulatedValue) {
  auto cmos = OpenModel<CSonyCmos>("SIMCMOS");
  auto cmos_device = device;
  auto ccd = OpenModel<CSonyCcd>("SIMCCD");
  for (double celsius : {-40.0, -0.5, 0.0, 21.7, 60.0, 125.0}) {
    cmos_device->SetSensorTemperature(celsius);
    device->SetSensorTemperature(celsius);
    // The on-chip reading moves in steps of 0.304 degrees, and the host truncates.
    EXPECT_NEAR(CmosTenths(*cmos), celsius * 10, 3) << celsius;
    // Tenths as the camera sends them: exact, negative values included.
    EXPECT_EQ(CcdTenths(*ccd), int16_t(std::lround(celsius * 10))) << celsius;
  }
  // Raw 0 is the top of the on-chip scale.
  cmos_device->SetSensorTemperature(246.312);
  EXPECT_EQ(CmosTenths(*cmos), 2463);
  // A CCD reading at the bottom of its 16 bits is no temperature.
  device->SetSensorTemperature(-3276.8);
  int16_t tenths = 1;
  EXPECT_EQ(TemperatureTenths(ReadCcdTemperature(ccd->Port()), &tenths), E_FAIL);
  EXPECT_EQ(tenths, 1);
}

// A model with the simulated flash: one 256 KiB zone, block n = page n.
class FlashCmos final : public CSonyCmos {
 public:
  using CSonyCmos::CSonyCmos;
  uint32_t FlashZoneSize(uint8_t zone) override { return zone == 0 ? 0x40000 : 0; }
  int32_t FlashBlockOf(uint8_t, uint32_t address) override { return int32_t(address / kFlashPage); }
  int32_t FlashBlockRead(int32_t block, void* buffer, uint32_t length) override {
    if (FAILED(Port().WriteRegister(0x3300, uint16_t(block))) ||
        FAILED(Port().WriteRegister(0x3500, uint16_t(uint32_t(block) >> 16)))) {
      return E_FAIL;
    }
    uint32_t got = 0;
    const HRESULT hr = Port().VendorIn(0xD9, 0, 0x3700, buffer, length, &got);
    return FAILED(hr) ? hr : int32_t(got);
  }
};

TEST_F(SensorSimTest, FlashCommandsProgramEraseAndReadTheSimulatedFlash) {
  auto model = OpenModel<FlashCmos>("SIMUSB3");
  EXPECT_EQ(model->RwcFlash(kFlashZoneSize, 0, 0, nullptr), 0x40000);
  EXPECT_EQ(model->RwcFlash(kFlashEraseUnitSize, 0, 0, nullptr), 0x10000);
  EXPECT_EQ(model->RwcFlash(kFlashPageSize, 0, 0, nullptr), 1024);
  const uint32_t kWriteCommand = kFlashWritePage;

  std::vector<uint8_t> page(kFlashPage);
  for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7 + 1);
  ASSERT_EQ(model->RwcFlash(kWriteCommand, 0x10400, kFlashPage, page.data()), S_OK);
  // Programming takes 2 ms of camera time.
  EXPECT_EQ(model->RwcFlash(kFlashBusyState, 0, 0, nullptr), E_PENDING);
  win::SleepMs(2);
  EXPECT_EQ(model->RwcFlash(kFlashBusyState, 0, 0, nullptr), S_OK);
  std::vector<uint8_t> back(kFlashPage, 0);
  ASSERT_EQ(model->RwcFlash(kFlashReadPage, 0x10400, kFlashPage, back.data()), int32_t(kFlashPage));
  EXPECT_EQ(back, page);
  // Programming again without an erase only clears bits.
  std::vector<uint8_t> other(kFlashPage, 0xF0);
  ASSERT_EQ(model->RwcFlash(kWriteCommand, 0x10400, kFlashPage, other.data()), S_OK);
  win::SleepMs(2);
  const std::vector<uint8_t> flash = device->Flash();
  for (size_t i = 0; i < kFlashPage; ++i) ASSERT_EQ(flash[0x10400 + i], page[i] & 0xF0) << i;
  EXPECT_EQ(flash[0x10000], 0xFF);  // the page before is untouched

  // Erase the second 64 KiB: one bulk list of the five pairs, 50 ms busy.
  size_t mark = trace().Mark();
  ASSERT_EQ(model->RwcFlash(kFlashErase, 0x10000, 0x10000, nullptr), S_OK);
  EXPECT_EQ(trace().CountSince(mark, OpKind::kBulkListBegin), 1u);
  std::vector<std::pair<uint32_t, uint32_t>> erase;
  for (const camsim::Op& op : trace().Since(mark, OpKind::kRegisterWrite)) erase.emplace_back(op.address, op.value);
  EXPECT_EQ(erase, (std::vector<std::pair<uint32_t, uint32_t>>{
                       {0x2500, 64}, {0x2700, 0}, {0x2900, 0}, {0x2C00, 1}, {0x2300, 1}}));
  const uint64_t erase_start = win::SteadyNs();
  while (model->RwcFlash(kFlashBusyState, 0, 0, nullptr) == E_PENDING) win::SleepMs(5);
  const uint64_t busy_ms = (win::SteadyNs() - erase_start) / 1000000;
  EXPECT_GE(busy_ms, 50u);
  EXPECT_LE(busy_ms, 60u);
  ASSERT_EQ(model->RwcFlash(kFlashReadPage, 0x10400, kFlashPage, back.data()), int32_t(kFlashPage));
  EXPECT_EQ(back, std::vector<uint8_t>(kFlashPage, 0xFF));
  EXPECT_EQ(device->FlashCommandsRefused(), 0u);

  // A host that does not wait for the erase loses its write, and the camera says so.
  ASSERT_EQ(model->RwcFlash(kFlashErase, 0, 0x10000, nullptr), S_OK);
  ASSERT_EQ(model->RwcFlash(kWriteCommand, 0, kFlashPage, page.data()), S_OK);
  EXPECT_EQ(device->FlashCommandsRefused(), 1u);
  EXPECT_EQ(device->Flash()[0], 0xFF);

  // Ranges the zone does not hold send nothing.
  mark = trace().Mark();
  EXPECT_EQ(model->RwcFlash(kWriteCommand, 0x10200, kFlashPage, page.data()), E_INVALIDARG);
  EXPECT_EQ(model->RwcFlash(kFlashReadPage, 0x40000, kFlashPage, back.data()), E_INVALIDARG);
  EXPECT_EQ(model->RwcFlash(kFlashErase, 0x30000, 0x20000, nullptr), E_INVALIDARG);
  EXPECT_EQ(model->RwcFlash(kFlashZoneSize | 1u << 24, 0, 0, nullptr), 0);
  EXPECT_EQ(trace().CountSince(mark, OpKind::kVendorRequest), 0u);
}

TEST_F(SensorSimTest, NameRecordRoundTripsThroughTheCameraStorage) {
  auto model = OpenModel<CSonyCmos>("SIMUSB3");  // stored name "SIM USB3"
  char name[kNamedValueOutSize] = {};
  ASSERT_EQ(model->ReadNamedValue("name", name, 0), S_OK);
  EXPECT_STREQ(name, "SIM USB3");

  size_t mark = trace().Mark();
  ASSERT_EQ(model->WriteNamedValue("name", "Rooftop west", 0), S_OK);
  const auto writes = trace().Since(mark, OpKind::kEepromWrite);
  const auto reads = trace().Since(mark, OpKind::kEepromRead);
  ASSERT_EQ(writes.size(), 1u);
  ASSERT_EQ(reads.size(), 1u);  // the read-back check
  EXPECT_EQ(std::make_pair(writes[0].address, writes[0].length), std::make_pair(0u, uint32_t(kNameRecordSize)));
  EXPECT_EQ(std::make_pair(reads[0].address, reads[0].length), std::make_pair(0u, uint32_t(kNameRecordSize)));
  const std::vector<uint8_t> eeprom = device->camera().Eeprom();
  EXPECT_EQ(std::string(eeprom.begin(), eeprom.begin() + 21), std::string("$NAMEV1$Rooftop west\0", 21));
  EXPECT_TRUE(std::all_of(eeprom.begin() + 21, eeprom.begin() + kNameRecordSize, [](uint8_t b) { return b == 0; }));

  // A name that does not fit leaves the storage alone.
  mark = trace().Mark();
  EXPECT_EQ(model->WriteNamedValue("name", std::string(64, 'x').c_str(), 0), E_INVALIDARG);
  EXPECT_EQ(trace().CountSince(mark, OpKind::kEepromWrite), 0u);

  model.reset();  // the probe needs the device to itself
  char by_path[kNamedValueOutSize] = {};
  ASSERT_EQ(CUsb::ReadNameByPath(path, by_path), S_OK);
  EXPECT_STREQ(by_path, "Rooftop west");
}

TEST_F(CUsbSimTest, GuidePulseLongerThanSixteenBitsOfUnitsIsRefused) {
  camsim::SimCamera& camera = *sim.Plug("SIMCMOS");
  HRESULT hr = E_FAIL;
  auto usb = Open(camera, hr);
  ASSERT_EQ(hr, S_OK);
  const uint32_t longest = 0xFFFFu * 30 + 29;
  size_t mark = camera.trace().Mark();
  ASSERT_EQ(usb->St4PlusGuide(1, longest), S_OK);
  const auto sent = camera.trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request, 0x83);
  EXPECT_EQ(sent[0].wire_value, 0xFFFF);
  EXPECT_EQ(sent[0].wire_index, 29);
  mark = camera.trace().Mark();
  for (uint32_t duration : {longest + 1, 0xFFFFFFFFu}) {
    EXPECT_EQ(usb->St4PlusGuide(1, duration), E_INVALIDARG) << duration;
  }
  EXPECT_EQ(camera.trace().CountSince(mark, OpKind::kVendorRequest), 0u);
}

// A CMOS base with its own write request code.
class OwnRequestCmos : public CCmos {
 public:
  using CCmos::CCmos;
  uint8_t GetWriteRequest() override { return 0x91; }
};

TEST_F(CUsbSimTest, CmosWritesUseTheModelsRequestAndTheTableWalker) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  {
    CCmos plain(&resolution, uint8_t(1), &record, nullptr, sim.Path(cam), 4u, uint8_t(0));
    ASSERT_EQ(plain.bOpenUSB(true, false), S_OK);
    const size_t mark = cam.trace().Mark();
    const uint16_t table[] = {0x0100, 7, 0xFFFF, 20, 0x0101, 8};
    ASSERT_EQ(plain.CmosRegWriteList(table, 6), S_OK);
    const auto writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 0x0100u);
    EXPECT_EQ(writes[1].value, 8u);
    EXPECT_EQ(writes[1].time_ns - writes[0].time_ns, 20000000u);
  }
  // The simulated camera has no register behind 0x91: the raw request is what counts.
  AllowUnknownRequests();
  OwnRequestCmos own(&resolution, uint8_t(1), &record, nullptr, sim.Path(cam), 4u, uint8_t(0));
  ASSERT_EQ(own.bOpenUSB(true, false), S_OK);
  const size_t mark = cam.trace().Mark();
  own.CmosRegWrite(0x0102, 9);
  const auto requests = cam.trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request, 0x91);
}

TEST_F(CUsbSimTest, FrontEndWriteFollowsThePackedFlag) {
  camsim::SimCamera& cam = *sim.Plug("SIMCCD");
  CCcd ccd(&resolution, uint8_t(1), &record, nullptr, sim.Path(cam), 4u, uint8_t(0));
  ASSERT_EQ(ccd.bOpenUSB(true, false), S_OK);
  for (const uint8_t packed : {uint8_t(0), uint8_t(1)}) {
    ccd.m_packed_afe = packed;
    const size_t mark = cam.trace().Mark();
    ASSERT_EQ(ccd.WriteAfeReg(0x0AB, 0x123456), S_OK);
    const auto requests = cam.trace().Since(mark, OpKind::kVendorRequest);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].length, packed != 0 ? 5u : 0u);
    const auto writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].space, Space::kAfe);
    EXPECT_EQ(writes[0].address, 0x0ABu);
    EXPECT_EQ(writes[0].value, 0x123456u);
  }
}

}  // namespace
}  // namespace ostrel

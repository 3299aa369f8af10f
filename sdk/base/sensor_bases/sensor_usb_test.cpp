// The sensor bases on the USB base against simulated cameras: slot positions of the
// USB slots, the region write in the device's trace, serial loopback, ISP registers,
// the stored name and the CCD cooler sequence as the camera sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/sensor_bases/c2630.h"
#include "base/sensor/capability.h"
#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "base/sensor/isp_level_range.h"
#include "base/sensor/roi_write.h"
#include "base/sensor/sensor_name_record.h"
#include "base/sensor/sensor_test_support.h"
#include "base/usb/usb_test_support.h"
#include "base/usb/vendor_request.h"
#include "base/sensor/sensor_temperature.h"
#include "camsim/sensor_personality.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

using testing::VtableIndex;

TEST(UsbSlots, ContinueTheCamTableInOrder) {
  struct Slot {
    int slot;
    const char* name;
    ptrdiff_t index;
  };
#define SLOT(n, cls, name) Slot{n, #name, VtableIndex(&cls::name)}
  const Slot slots[] = {
      SLOT(139, CUsb, CloseUSB),         SLOT(140, CUsb, bLegacyInit),
      SLOT(141, CUsb, Reserved141),      SLOT(142, CUsb, GetModelVariant),
      SLOT(143, CUsb, ReadFpgaVersion),  SLOT(144, CUsb, GetTecTarget),
      SLOT(145, CUsb, OnGrabPacket),     SLOT(146, CUsb, GetEepromWriteRequest),
      SLOT(147, CUsb, GetEepromReadRequest), SLOT(148, CUsb, bLegacyFini),
      SLOT(149, CUsb, bCheckSelf),       SLOT(150, CUsb, bCheckCRC),
      SLOT(151, CUsb, SendChallenge),    SLOT(152, CUsb, WriteRoiListRegisters),
      SLOT(153, CUsb, WriteRoiRegisters), SLOT(154, CUsb, GetLevelRangeRegisters),
      SLOT(155, CUsb, FlashBusy),        SLOT(156, CUsb, FlashZoneSize),
      SLOT(157, CUsb, FlashBlockOf),     SLOT(158, CUsb, FlashBlockWrite),
      SLOT(159, CUsb, FlashBlockRead),   SLOT(160, CUsb, FlashBlockErase),
      SLOT(161, CCmos, GetReadRequest),  SLOT(162, CCmos, GetWriteRequest),
      // Overrides keep their Cam slot.
      SLOT(35, CSonyCmos, SetFanSpeed),  SLOT(143, CSonyCcd, ReadFpgaVersion),
      SLOT(145, C2630, OnGrabPacket),
  };
#undef SLOT
  for (const Slot& s : slots) EXPECT_EQ(s.index, s.slot + 1) << s.name;
}

// A model whose region registers are 0x0200 (width) and 0x0202 (height).
class RegionModel final : public CSonyCmos {
 public:
  using CSonyCmos::CSonyCmos;
  void WriteRoiRegisters(const RoiRect& rect) override {
    WriteRegister(this, 0x0200, uint16_t(rect.right - rect.left));
    WriteRegister(this, 0x0202, uint16_t(rect.bottom - rect.top));
  }
  void CalcLevelRangeCounts(const RoiRect& r, int32_t* a, int32_t* b) override {
    *a = (r.right - r.left) * (r.bottom - r.top);
    *b = 0;
  }
};

struct SensorUsbTest : CUsbSimTest {
  std::vector<uint32_t> events;

  template <typename Model = CUsb>
  std::unique_ptr<Model> OpenModel(const char* name) {
    camera = sim.Plug(name);
    auto model = std::make_unique<Model>(&resolution, uint8_t(1), &record, nullptr, sim.Path(*camera), 4u, uint8_t(0));
    EXPECT_EQ(model->bOpenUSB(true, false), S_OK);
    model->m_status = S_OK;
    model->m_event_sink = [this](uint32_t code, uint32_t, const void*) { events.push_back(code); };
    return model;
  }
  // Register writes (space, address, value) since `mark`.
  std::vector<camsim::SpacedWrite> WritesSince(size_t mark) { return camera->trace().WritesSince(mark); }
  camsim::SimCamera* camera = nullptr;
};

using W = std::tuple<Space, uint32_t, uint32_t>;

TEST_F(SensorUsbTest, RegionWriteRewritesTheLevelRangeAroundTheDriverRegisters) {
  record.info.flag = kModelFlagHwLevelRange | kModelFlagMono;
  record.info.res[0] = {64, 48};
  auto model = OpenModel<RegionModel>("SIMCMOS");
  const size_t mark = camera->trace().Mark();
  EXPECT_EQ(model->bWriteRoi({4, 2, 36, 30}), S_OK);
  const auto writes = WritesSince(mark);
  ASSERT_EQ(writes.size(), 1u + 2u + 17u + 1u);
  EXPECT_EQ(writes.front(), (W{Space::kRegister, 0x4000, 0}));
  EXPECT_EQ(writes[1], (W{Space::kRegister, 0x0200, 32}));
  EXPECT_EQ(writes[2], (W{Space::kRegister, 0x0202, 28}));
  EXPECT_EQ(writes[3], (W{Space::kRegister, 0x4E00, 0xFFFF}));  // mode
  EXPECT_EQ(writes[12], (W{Space::kRegister, 0x3C00, 0}));      // left of the whole frame
  EXPECT_EQ(writes[14], (W{Space::kRegister, 0x3800, 64}));     // its width
  EXPECT_EQ(writes[16], (W{Space::kRegister, 0x4400, 0}));      // count 64 x 48, high half
  EXPECT_EQ(writes[17], (W{Space::kRegister, 0x4200, 3072}));
  EXPECT_EQ(writes.back(), (W{Space::kRegister, 0x4000, 1}));
  EXPECT_EQ(camera->trace().CountSince(mark, OpKind::kBulkListBegin), 3u);
  EXPECT_EQ(events, (std::vector<uint32_t>{kEventRoiChanged}));
}

TEST_F(SensorUsbTest, SerialBytesLoopBackThroughTheCamera) {
  auto model = OpenModel("SIMCMOS");
  const uint8_t out[5] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(model->WriteUart(out, 5), 5);
  uint8_t in[8] = {};
  EXPECT_EQ(model->ReadUart(in, 3), 3);
  EXPECT_EQ(model->ReadUart(in + 3, 8), 2);
  EXPECT_EQ(std::memcmp(in, out, 5), 0);
}

TEST_F(SensorUsbTest, IspRegistersReachTheCamera) {
  auto model = OpenModel("SIMCMOS");
  size_t mark = camera->trace().Mark();
  ASSERT_EQ(model->IspSetWB(300, 256, 400), S_OK);
  ASSERT_EQ(model->IspEn(true), S_OK);
  EXPECT_EQ(WritesSince(mark), (std::vector<W>{{Space::kRegister, 0xD400, 300}, {Space::kRegister, 0xD600, 256},
                                               {Space::kRegister, 0xD800, 400}, {Space::kRegister, 0xF200, 1}}));
  mark = camera->trace().Mark();
  model->SetFeatureLevel(60);
  ASSERT_EQ(model->IspSetAERect(40, 20, 320, 240), S_OK);
  EXPECT_EQ(camera->trace().CountSince(mark, OpKind::kBulkListBegin), 1u);
  EXPECT_EQ(WritesSince(mark), (std::vector<W>{{Space::kRegister, 0x7200, 10}, {Space::kRegister, 0x7400, 320},
                                               {Space::kRegister, 0x7600, 5}, {Space::kRegister, 0x7800, 240}}));
  EXPECT_EQ(model->GetCaps(), kCapFeatureLevel);
  EXPECT_EQ(model->IspSetBB(1, 2, 3), E_NOTIMPL);
}

TEST_F(SensorUsbTest, NameRoundTripsThroughTheCameraStorage) {
  auto model = OpenModel("SIMCMOS");
  ASSERT_EQ(model->WriteNamedValue("name", "Dome east", 0), S_OK);
  const std::vector<uint8_t> eeprom = camera->Eeprom();
  EXPECT_EQ(std::string(eeprom.begin(), eeprom.begin() + 17), "$NAMEV1$Dome east");
  char name[kNamedValueOutSize] = {};
  ASSERT_EQ(model->ReadNamedValue("name", name, 0), S_OK);
  EXPECT_STREQ(name, "Dome east");
  uint16_t pid = 0;
  ASSERT_EQ(model->ReadNamedValue("pid", &pid, 0), S_OK);
  EXPECT_EQ(pid, 0x5101);
  EXPECT_EQ(model->ReadNamedValue("revision", nullptr, 0), 0x0100);
  EXPECT_EQ(model->WriteNamedValue("serial", "1", 0), E_NOTIMPL);
  const std::string path = sim.Path(*camera);
  model.reset();  // the probe needs the device to itself
  char by_path[kNamedValueOutSize] = {};
  ASSERT_EQ(CUsb::ReadNameByPath(path, by_path), S_OK);
  EXPECT_STREQ(by_path, "Dome east");
}

TEST_F(SensorUsbTest, UnnamedCameraAnswersByItsRecord) {
  auto model = OpenModel("SIMCMOS");  // its storage starts with another record
  char name[kNamedValueOutSize] = "kept";
  EXPECT_EQ(model->ReadNamedValue("name", name, 0), E_UNEXPECTED);
  EXPECT_STREQ(name, "kept");
}

TEST_F(SensorUsbTest, CcdCoolerSequenceIsTimedAsTheCameraSeesIt) {
  auto model = OpenModel<CSonyCcd>("SIMCCD");
  const size_t mark = camera->trace().Mark();
  const uint64_t start = win::SteadyNs();
  ASSERT_EQ(model->SetTecEnable(1), S_OK);
  std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> seen;
  for (const camsim::Op& op : camera->trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.space == Space::kCcd32) seen.emplace_back(op.address, op.value, (op.time_ns - start) / 1000000);
  }
  EXPECT_EQ(seen, (std::vector<std::tuple<uint32_t, uint32_t, uint64_t>>{
                      {0xB000, 0, 0}, {0xD000, 0, 10}, {0xA000, 48, 20}, {0x2700, 1, 40}}));
  ASSERT_EQ(model->SetTECTarget(-50), S_OK);
  EXPECT_EQ(camera->Register(Space::kCcd32, 0x2600), 0x10000u - 50);
}

TEST_F(SensorUsbTest, PlainRequestSlotsSendTheirSetupFields) {
  AllowUnknownRequests();  // the simulated camera stalls requests it has no model of
  auto model = OpenModel("SIMCMOS");
  struct Case {
    const char* name;
    std::function<void(CUsb&)> call;
    uint8_t request;
    uint16_t value, index;
  };
  const Case cases[] = {
      {"DeviceReset", [](CUsb& u) { u.DeviceReset(); }, 0x30, 0, 0},
      {"SetLedState", [](CUsb& u) { u.SetLedState(2, 1, 500); }, 0xED, 500, 0x0201},
      {"Pause", [](CUsb& u) { u.Pause(1); }, 0x89, 1, 1},
      {"SetHeartbeat", [](CUsb& u) { u.SetHeartbeat(7); }, 0x92, 7, 0},
      {"EnableHwEvent", [](CUsb& u) { u.EnableHwEvent(0xF001, 1); }, 0x94, 0xF001, 1},
      {"St4PlusGuide", [](CUsb& u) { u.St4PlusGuide(2, 95); }, 0x84, 3, 5},
      {"FeedPipe", [](CUsb& u) { u.FeedPipe(3); }, 0x36, 3, 0},
  };
  for (const Case& c : cases) {
    const size_t mark = camera->trace().Mark();
    c.call(*model);
    const auto requests = camera->trace().Since(mark, OpKind::kVendorRequest);
    ASSERT_EQ(requests.size(), 1u) << c.name;
    EXPECT_EQ(requests[0].request, c.request) << c.name;
    EXPECT_EQ(requests[0].wire_value, c.value) << c.name;
    EXPECT_EQ(requests[0].wire_index, c.index) << c.name;
  }
  EXPECT_EQ(model->St4PlusGuide(5, 10), E_INVALIDARG);
  EXPECT_TRUE(model->IsOpen());
  model->m_status = E_FAIL;
  EXPECT_FALSE(model->IsOpen());
}

TEST_F(SensorUsbTest, DefectListIsSizedByItsLengthWord) {
  auto model = OpenModel("SIMCMOS");  // its defect storage starts with length 8
  std::vector<uint8_t> list;
  EXPECT_EQ(model->ReadDefectList(list), 40u);
  ASSERT_EQ(list.size(), 40u);
  EXPECT_EQ(std::vector<uint8_t>(list.begin() + 4, list.begin() + 8), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
}

TEST_F(SensorUsbTest, DestroyingAnUnopenedModelSendsNothing) {
  camera = sim.Plug("SIMCCD");
  const size_t mark = camera->trace().Mark();
  {
    CSonyCcd model(&resolution, uint8_t(1), &record, nullptr, sim.Path(*camera), 4u, uint8_t(0));
    EXPECT_FALSE(model.IsOpen());
  }
  EXPECT_EQ(camera->trace().CountSince(mark, OpKind::kVendorRequest), 0u);
}

// A model with I/O lines on the USB part's register forms.
class IoCmos final : public CSonyCmos, public CIoUsb {
 public:
  using CSonyCmos::CSonyCmos;
  void BindIo() {
    m_device = &Port();
    m_clock_factor = 75.0;
    m_extended_lines = 1;
  }
};

// The same camera with the sensor personality (I/O block, serial channel, sensor
// temperature) in front of it.
struct SensorPersonalityTest : CUsbSimTest {
  std::shared_ptr<camsim::SensorPersonality> device;
  std::unique_ptr<IoCmos> model;
  CIo* io = nullptr;

  void SetUp() override {
    device = std::make_shared<camsim::SensorPersonality>(
        std::make_shared<camsim::SimCamera>(*camsim::FindProfile("SIMCMOS")));
    const std::string path = sim.backend().Plug(device);
    model = std::make_unique<IoCmos>(&resolution, uint8_t(1), &record, nullptr, path, 4u, uint8_t(0));
    ASSERT_EQ(model->bOpenUSB(true, false), S_OK);
    model->m_status = S_OK;
    model->BindIo();
    io = dynamic_cast<CIo*>(static_cast<Cam*>(model.get()));
    ASSERT_NE(io, nullptr);
  }
  void TearDown() override {
    model.reset();
    CUsbSimTest::TearDown();
  }
  int32_t Query(uint32_t line, uint32_t type) {
    int32_t out = -1;
    EXPECT_EQ(io->IoControl(line, type, 0, &out), S_OK) << type;
    return out;
  }
};

TEST_F(SensorPersonalityTest, IoSettingsReadBackFromTheCamera) {
  const size_t mark = device->camera().trace().Mark();
  ASSERT_EQ(io->IoControl(0, 14, 0, nullptr), S_OK);
  ASSERT_EQ(io->IoControl(0, 16, 100, nullptr), S_OK);
  std::vector<std::pair<uint32_t, uint32_t>> writes;
  for (const camsim::Op& op : device->camera().trace().Since(mark, OpKind::kRegisterWrite)) {
    writes.emplace_back(op.address, op.value);
  }
  ASSERT_EQ(writes.size(), 9u);
  EXPECT_EQ(writes[0], (std::pair<uint32_t, uint32_t>{0xEC01, 0}));
  EXPECT_EQ(writes[1], (std::pair<uint32_t, uint32_t>{0xEC11, 0}));
  EXPECT_EQ(writes[2], (std::pair<uint32_t, uint32_t>{0xEC12, 7500}));
  EXPECT_EQ(Query(0, 13), 0);
  EXPECT_EQ(Query(0, 15), 100);
  ASSERT_EQ(io->IoControl(1, 8, 1, nullptr), S_OK);
  EXPECT_EQ(Query(1, 7), 1);
  ASSERT_EQ(io->IoControl(3, 4, 1, nullptr), S_OK);
  EXPECT_EQ(Query(3, 3), 1);
  EXPECT_EQ(Query(2, 3), 0);
}

TEST_F(SensorPersonalityTest, SerialChannelLoopsBackThroughTheIoLogic) {
  const uint8_t out[3] = {0x10, 0x20, 0x30};
  EXPECT_EQ(io->UartWrite(out, 3), 3);
  uint8_t in[2] = {};
  EXPECT_EQ(io->UartRead(in, 2), 2);
  EXPECT_EQ(in[0], 0x10);
  EXPECT_EQ(in[1], 0x20);
  EXPECT_EQ(io->UartRead(in, 2), 2);
  EXPECT_EQ(in[0], 0x30);
  EXPECT_EQ(in[1], 0x00);  // nothing left for the second byte
}

TEST_F(SensorPersonalityTest, SensorTemperatureFollowsTheSimulatedValue) {
  const SensorTemperatureTable table = {0x30, 1, 0x31, 2, 0x3B, 0x3C};
  for (double celsius : {25.0, -10.5, 60.0}) {
    device->SetSensorTemperature(celsius);
    int16_t tenths = 0;
    ASSERT_EQ(ReadSensorTemperature(model->Port(), &tenths, table), S_OK);
    EXPECT_NEAR(tenths, celsius * 10, 2) << celsius;
  }
}

TEST_F(CUsbSimTest, CcdTemperatureFollowsTheSimulatedValue) {
  auto device = std::make_shared<camsim::SensorPersonality>(
      std::make_shared<camsim::SimCamera>(*camsim::FindProfile("SIMCCD")));
  CSonyCcd model(&resolution, uint8_t(1), &record, nullptr, sim.backend().Plug(device), 4u, uint8_t(0));
  ASSERT_EQ(model.bOpenUSB(true, false), S_OK);
  for (double celsius : {-15.3, 0.0, 21.7}) {
    device->SetSensorTemperature(celsius);
    int16_t tenths = 0;
    ASSERT_EQ(TemperatureTenths(ReadCcdTemperature(model.Port()), &tenths), S_OK);
    EXPECT_NEAR(tenths, celsius * 10, 1) << celsius;
  }
}

}  // namespace
}  // namespace ostrel

// Enumeration, identifiers and open, the handle's interfaces, and the device-storage
// windows, against simulated cameras.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_open.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/transport_roads.h"

namespace by_index {
// The handle arrives as a bare void*, without the ICam type, so these calls depend on where a slot
// lies and not on its name.
uint32_t ResolutionNumber(void* handle);
int32_t Resolution(void* handle, uint32_t index, int32_t* width, int32_t* height);
const void* QueryModel(void* handle);
uint32_t AddRef(void* handle);
int32_t RoiMode(void* handle);
}  // namespace by_index

namespace ostrel::testing {
namespace {

using OpenTest = CameraSimTest;

std::vector<CameraDevice> Enumerate(unsigned (*enumerate)(CameraDevice*)) {
  // Sized for the largest answer before the call, then cut to the count that came back.
  std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
  list.resize(enumerate(list.data()));
  return list;
}

TEST_F(OpenTest, NothingAttachedListsNothingAndWritesNothing) {
  for (auto enumerate : {&Ostrel_EnumV2, &Ostrel_EnumWithName, &DllEnumCamera}) {
    CameraDevice sentinel{};
    // A recognisable fill makes a stray write visible: the entry must still equal the pattern byte
    // for byte after a count of zero.
    std::memset(&sentinel, 0x5A, sizeof sentinel);
    CameraDevice array[2] = {sentinel, sentinel};
    EXPECT_EQ(enumerate(array), 0u);
    EXPECT_EQ(std::memcmp(&array[0], &sentinel, sizeof sentinel), 0);
  }
}

TEST_F(OpenTest, EqualModelsAreToldApartAndAccessoriesLeftOutWhereAsked) {
  // A filter wheel on the simulated CCD's product id, the test camera twice, and a
  // camera of another vendor's id that no record knows.
  ModelRecord wheel = MakeTestRecord(0x100000000000ULL);
  wheel.info.name = "TESTWHEEL";
  // The product id the simulated SIMCCD reports, which makes that device appear as the wheel.
  wheel.pid0 = 0x5103;
  UseRecords({MakeTestRecord(), wheel});
  // Four devices are plugged in a fixed order, with the wheel between the two test cameras, so the
  // list checks both order and numbering.
  const std::string first = PlugStreaming();
  sim.Plug("SIMCCD");
  const std::string second = PlugStreaming();
  sim.Plug("SIMUSB3");  // product id 0x5104: no record

  const auto all = Enumerate(&Ostrel_EnumV2);
  ASSERT_EQ(all.size(), 3u);
  // Numbers count within a name, not along the list: the third entry is "#2", and the lone wheel
  // gets no number.
  EXPECT_STREQ(all[0].displayname, "TESTCAM #1");
  EXPECT_EQ(all[0].id, first);
  EXPECT_STREQ(all[1].displayname, "TESTWHEEL");
  EXPECT_STREQ(all[2].displayname, "TESTCAM #2");
  EXPECT_EQ(all[2].id, second);
  // The entry points at the record's own information, not at a copy.
  EXPECT_EQ(all[0].model, &records_[0].info);

  // These two leave the accessory out, and the cameras keep the numbers they had in the full list.
  for (auto enumerate : {&DllEnumCamera, &Ostrel_EnumWithName}) {
    const auto cameras = Enumerate(enumerate);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_STREQ(cameras[0].displayname, "TESTCAM #1");
    EXPECT_STREQ(cameras[1].displayname, "TESTCAM #2");
  }
  // A null array is a pure count, accessory included, matching the three entries above.
  EXPECT_EQ(Ostrel_EnumV2(nullptr), 3u);
}

TEST_F(OpenTest, EnumerationWithNamesShowsTheStoredName) {
  ModelRecord named = MakeTestRecord();
  named.pid0 = 0x5104;  // the simulated camera whose storage holds a name record
  UseRecords({MakeTestRecord(), named});
  sim.Plug("SIMUSB3");
  PlugStreaming();
  // The two records are separate but share a display name, so without stored names both devices
  // are numbered.
  const auto plain = Enumerate(&Ostrel_EnumV2);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_STREQ(plain[0].displayname, "TESTCAM #1");
  const auto named_list = Enumerate(&Ostrel_EnumWithName);
  ASSERT_EQ(named_list.size(), 2u);
  // The stored name replaces the model name. That leaves a single "TESTCAM", which needs no number
  // any more.
  EXPECT_STREQ(named_list[0].displayname, "SIM USB3");
  EXPECT_STREQ(named_list[1].displayname, "TESTCAM");
}

// A network row of the test's own: three cameras of one model, two with addresses.
ModelRecord NetworkRecord() {
  ModelRecord r = MakeTestRecord(1ULL << 45);
  r.info.name = "NETCAM";
  return r;
}
// Has static storage because the listed entries keep a pointer to its information after the list
// function returns.
const ModelRecord kNetworkRecord = NetworkRecord();
void FakeNetworkList(std::vector<CameraDevice>& list) {
  for (const char* id : {"~n1", "~n2", "~n3"}) {
    CameraDevice e{};
    std::strcpy(e.displayname, "NETCAM");
    std::strcpy(e.id, id);
    e.model = &kNetworkRecord.info;
    list.push_back(e);
  }
}
// Covers three outcomes: an address for ~n1 and ~n2, success with an empty text for ~n3, and a
// failure for identifiers it does not know.
int32_t FakeLabel(const char* id, char* text, size_t size) {
  const std::string key = id;
  if (key == "~n1" || key == "~n2") {
    std::snprintf(text, size, "127.0.0.%c", key[2] == '1' ? '2' : '3');
    return 0;
  }
  if (key == "~n3") {
    text[0] = '\0';
    return 0;
  }
  // 0x80070057 is E_INVALIDARG, written as a number because this function answers a plain int32_t.
  return int32_t(0x80070057u);
}
int32_t FakeName(const char* id, char name[64]) {
  if (std::string(id) != "~n1") return int32_t(0x80070057u);
  std::strcpy(name, "north pier");
  return 0;
}
// Opening is not part of these tests; the row serves for listing, labels and names.
ICam* OpenNothing(const std::string&, const std::string&) { return nullptr; }
constexpr TransportRoad kFakeNetwork{'~', 1, &OpenNothing, &FakeNetworkList, nullptr, &FakeLabel, &FakeName};

TEST_F(OpenTest, NetworkCamerasOfOneModelAreToldApartByTheirAddresses) {
  UseRecords({MakeTestRecord()});
  PlugStreaming();
  PlugStreaming();
  char name[64] = {};
  // 0x8000FFFF is E_UNEXPECTED, the answer while no row is registered for '~'.
  EXPECT_EQ(Ostrel_get_Name("~n1", name), int32_t(0x8000FFFFu));  // no network transport
  RegisterTransport(&kFakeNetwork);
  const auto all = Enumerate(&Ostrel_EnumV2);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_STREQ(all[0].displayname, "TESTCAM #1");
  EXPECT_STREQ(all[1].displayname, "TESTCAM #2");
  // An address tells two cameras apart by itself, so it takes the place of the number.
  EXPECT_STREQ(all[2].displayname, "NETCAM(127.0.0.2)");
  EXPECT_STREQ(all[3].displayname, "NETCAM(127.0.0.3)");
  // The number is the camera's place among all three of its model, hence #3 although the other two
  // show no number.
  EXPECT_STREQ(all[4].displayname, "NETCAM #3");  // its label is empty
  const auto named = Enumerate(&Ostrel_EnumWithName);
  ASSERT_EQ(named.size(), 5u);
  EXPECT_STREQ(named[2].displayname, "NETCAM(127.0.0.2)");

  EXPECT_EQ(Ostrel_get_Name("~n1", name), 0);
  EXPECT_STREQ(name, "north pier");
  // The transport's own failure code reaches the caller unchanged.
  EXPECT_EQ(Ostrel_get_Name("~n9", name), int32_t(0x80070057u));
  // 0x80004003 is E_POINTER. It has to come from the exported function, since FakeName would copy
  // into the null buffer.
  EXPECT_EQ(Ostrel_get_Name("~n1", nullptr), int32_t(0x80004003u));
  // The registration outlasts this test unless it is taken back, and other tests count on '~'
  // having no transport.
  UnregisterTransport('~');
  EXPECT_EQ(Enumerate(&Ostrel_EnumV2).size(), 2u);
}

TEST_F(OpenTest, AtMostTheCallersArrayIsWritten) {
  for (int i = 0; i < int(OSTREL_MAX_CAMERAS) + 3; ++i) sim.Plug("SIMCMOS");
  // One entry more than may be written. The extra one is filled with a pattern and compared
  // afterwards, so an overrun by a single entry shows.
  std::vector<CameraDevice> array(OSTREL_MAX_CAMERAS + 1);
  std::memset(&array.back(), 0x5A, sizeof(CameraDevice));
  const CameraDevice guard = array.back();
  EXPECT_EQ(Ostrel_EnumV2(array.data()), OSTREL_MAX_CAMERAS);
  EXPECT_EQ(std::memcmp(&array.back(), &guard, sizeof guard), 0);
  EXPECT_STREQ(array[OSTREL_MAX_CAMERAS - 1].displayname, "TESTCAM #128");
  // The count for a null array is cut in the same way: 131 devices are plugged, yet it answers the
  // maximum.
  EXPECT_EQ(Ostrel_EnumV2(nullptr), OSTREL_MAX_CAMERAS);
}

TEST_F(OpenTest, StoredNamesByIdentifier) {
  const std::string path = PlugStreaming();
  // 63 characters and the terminator exactly fill the 64-byte name, the longest that can be
  // stored.
  const std::string name63(63, 'n');
  EXPECT_EQ(Ostrel_put_Name(path.c_str(), std::string(64, 'n').c_str()), E_INVALIDARG);
  EXPECT_EQ(Ostrel_put_Name("", "x"), E_INVALIDARG);
  EXPECT_EQ(Ostrel_put_Name(nullptr, "x"), E_INVALIDARG);
  // Written through an identifier with marker and tail, read back through the bare path: both must
  // reach the same device.
  ASSERT_EQ(Ostrel_put_Name(("@" + path + ";raw=1").c_str(), name63.c_str()), S_OK);
  char name[64] = {};
  ASSERT_EQ(Ostrel_get_Name(path.c_str(), name), S_OK);
  EXPECT_EQ(std::string(name), name63);
  // A shorter name follows a longer one, so leftover characters of the old name would show in the
  // comparison.
  ASSERT_EQ(DllputName(path.c_str(), "Scope 2"), S_OK);
  ASSERT_EQ(DllgetName(path.c_str(), name), S_OK);
  EXPECT_STREQ(name, "Scope 2");
  const auto listed = Enumerate(&Ostrel_EnumWithName);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_STREQ(listed[0].displayname, "Scope 2");
  EXPECT_EQ(Ostrel_get_Name(path.c_str(), nullptr), E_POINTER);
  // Refused by its marker alone; no such device needs to exist.
  EXPECT_EQ(Ostrel_get_Name("^gentl0", name), E_NOTIMPL);
  EXPECT_EQ(Ostrel_get_Name("~cam", name), E_UNEXPECTED);
}

TEST_F(OpenTest, LegacyEnumerationCopiesNamesAndLeavesForeignModelsAlone) {
  const std::string path = PlugStreaming();
  CameraDevice array[2];
  // The pattern also fills the model pointer, which is only compared as a value and never
  // followed.
  std::memset(array, 0x5A, sizeof array);
  const void* untouched = array[0].model;
  ASSERT_EQ(Ostrel_Enum(array), 1u);
  EXPECT_STREQ(array[0].displayname, "TESTCAM");
  EXPECT_EQ(array[0].id, path);
  EXPECT_EQ(array[0].model, untouched);  // the test record is not in the model table
  // The count does not depend on whether an array is given.
  EXPECT_EQ(Ostrel_Enum(nullptr), 1u);
}

// Defaults without a marker appear only when there is no tail: "0-5101" gives
// "wb=temptint;ae=true", but "0-5101;raw=1" gives just ";raw=1". With '@' or '$' the marker's
// settings stay and the tail is added behind them. '!' is no marker and remains part of the
// identifier.
TEST(OpenIdentifier, MarkersAndTailMakeTheParameterText) {
  struct Case {
    const char* identifier;
    const char* id;
    const char* params;
  } const cases[] = {
      {"0-5101", "0-5101", "wb=temptint;ae=true"},
      {"@0-5101", "0-5101", "wb=rgb;ae=true"},
      {"$0-5101", "0-5101", "wb=rgb;ae=false"},
      {"0-5101;raw=1", "0-5101", ";raw=1"},
      {"@0-5101;raw=1", "0-5101", "wb=rgb;ae=true;raw=1"},
      {"$;raw=1", "", "wb=rgb;ae=false;raw=1"},
      {"!0-5101", "!0-5101", "wb=temptint;ae=true"},
  };
  for (const Case& c : cases) {
    const OpenTarget t = ParseOpenIdentifier(c.identifier);
    EXPECT_EQ(t.id, c.id) << c.identifier;
    EXPECT_EQ(t.params, c.params) << c.identifier;
  }
}

TEST_F(OpenTest, OpenRoutesByIdentifierAndLogsTheFirstOpen) {
  const std::string path = PlugStreaming();
  // Capture starts before the open, because the lines looked for below are written while the
  // camera opens.
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  TestCamera* camera = Open(path);
  ASSERT_NE(camera, nullptr);
  // Method and exported function must both answer the address of the record's own information.
  EXPECT_EQ(camera->query_Model(), &records_[0].info);
  EXPECT_EQ(Ostrel_query_Model(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera))), &records_[0].info);
  EXPECT_TRUE(trace.Contains("FirstOpen: hropen = 0x00000000"));
  EXPECT_TRUE(trace.Contains("log: sensor = mono"));
  EXPECT_TRUE(trace.Contains("log: preview = 2, still = 2"));
  EXPECT_TRUE(trace.Contains("log: trigger = na"));
  EXPECT_TRUE(trace.Contains("log: USB2"));
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));

  // The kernel-driver name of the same device, with a marker and with a tail.
  camera = Open("@0-5101");
  ASSERT_NE(camera, nullptr);
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));
  // Follows one tail setting the whole way: it is split from the identifier, logged as the
  // parameter text, parsed by Implcfg and read back from the camera's configuration.
  camera = Open("0-5101;disableaf=1");
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(trace.Contains("OpenInternal: camId = 0-5101, param = ;disableaf=1"));
  EXPECT_TRUE(camera->config().disableaf);
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));

  // A lone marker or nothing opens the first camera listed.
  for (const char* id : {"", "@", "$"}) {
    // An empty identifier and a lone marker both go through OpenHelper, which takes the first
    // entry of a fresh list.
    camera = Open(id);
    ASSERT_NE(camera, nullptr) << id;
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));
  }
  HOstrel by_index = Ostrel_OpenByIndex(0);
  ASSERT_NE(by_index, nullptr);
  Ostrel_Close(by_index);
}

TEST_F(OpenTest, IdentifiersThatNameNoCameraOpenNothing) {
  PlugStreaming();
  TraceCapture trace;
  // Each entry fails at its own step: a foreign vendor id, a zero product id in both USB
  // spellings, a product id without a record, an empty identifier before the tail, three
  // transports that are not registered, and text that does not parse.
  for (const char* id : {R"(\\?\usb#vid_0548&pid_5101#1)", R"(\\?\usb#vid_0547&pid_0000#1)", "0-0000", "0-5999",
                         "$;raw=1", "~192.168.0.2", "|pcie0", "^gentl0", "garbage"}) {
    EXPECT_EQ(Ostrel_Open(id), nullptr) << id;
  }
  EXPECT_TRUE(trace.Contains("OpenInternal: h = nullptr"));
  // One camera is plugged, so index 1 is the first past the end.
  EXPECT_EQ(Ostrel_OpenByIndex(1), nullptr);
  // Closing a null handle does nothing.
  Ostrel_Close(nullptr);
  EXPECT_EQ(Ostrel_query_Model(nullptr), nullptr);
}

// A driver whose construction fails after the handle's BaseImpl part has taken the
// configuration, and a factory that fails before building anything.
struct DriverThatThrows : TestCameraDriver {
  DriverThatThrows(const ModelRecord* record, Implcfg* config, const std::string& path)
      : TestCameraDriver(record, config, path) {
    // Thrown in the constructor body, when the base driver is already built; unwinding then
    // destroys the finished parts, and with them the configuration.
    throw std::runtime_error("driver construction failed");
  }
};
ICam* FactoryThrowingInTheDriver(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<DriverThatThrows>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}
// Fails before a handle exists, so the configuration still belongs to OpenInternal, which must
// free it.
ICam* FactoryThrowingAtOnce(const char*, Implcfg*, const ::ModelInfo*) { throw std::bad_alloc(); }

TEST_F(OpenTest, AFactoryThatThrowsOpensNothingAndTheConfigurationIsFreedOnce) {
  // Under the sanitizers a second delete of the configuration aborts and a missing one
  // is reported as a leak.
  for (auto factory : {&FactoryThrowingInTheDriver, &FactoryThrowingAtOnce}) {
    // The two factories need opposite handling in OpenInternal: after the first it must let go of
    // a configuration already deleted, after the second it must delete it itself.
    ModelRecord record = MakeTestRecord();
    record.factory = factory;
    UseRecords({record});
    const std::string id = PlugStreaming();
    EXPECT_EQ(Ostrel_Open(id.c_str()), nullptr);
  }
  // The open road is still usable afterwards.
  UseRecords({MakeTestRecord()});
  const std::string id = PlugStreaming();
  // Shows that the failed opens left nothing behind that would keep a normal one from succeeding.
  HOstrel h = Ostrel_Open(id.c_str());
  EXPECT_NE(h, nullptr);
  Ostrel_Close(h);
}

TEST_F(OpenTest, NoCameraAttachedOpensNothing) {
  TraceCapture trace;
  // A null identifier is taken as empty and so asks for the first camera; the log line proves that
  // it got as far as the search.
  EXPECT_EQ(Ostrel_Open(nullptr), nullptr);
  EXPECT_TRUE(trace.Contains("OpenHelper: no device found"));
}

TEST_F(OpenTest, QueryInterfaceHandsOutTheDocumentedInterfaces) {
  TestCamera* camera = Open(PlugStreaming());
  ASSERT_NE(camera, nullptr);
  ICam* handle = camera;
  struct Case {
    win::GUID iid;
    void* expected;
  } const cases[] = {
      {kIID_ICam, handle},
      {kIID_IUnknown, handle},
      {kIID_IStillImage, static_cast<IStillImage*>(camera)},
      {kIID_ISerialNumber, static_cast<ISerialNumber*>(camera)},
      {kIID_IInternal, static_cast<IInternal*>(camera)},
      {kIID_IPreset, static_cast<IPreset*>(camera)},
      {kIID_IVersion, static_cast<IVersion*>(camera)},
      {kIID_IST4, static_cast<IST4*>(camera)},
      {kIID_IUpdate, static_cast<IUpdate*>(camera)},
  };
  for (const Case& c : cases) {
    // Starts as a value no interface can have, so an answer of S_OK that leaves the pointer alone
    // fails the comparison.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(handle->QueryInterface(c.iid, &out), S_OK) << win::GuidToString(c.iid);
    EXPECT_EQ(out, c.expected) << win::GuidToString(c.iid);
  }
  // Every interface's QueryInterface works on the whole object.
  void* out = nullptr;
  // Starts from a part that lies inside the object: the answer must be the handle's address, not
  // the address of the part that was asked.
  EXPECT_EQ(static_cast<IVersion*>(camera)->QueryInterface(kIID_ICam, &out), S_OK);
  EXPECT_EQ(out, handle);
  // Unknown identifiers, including the internal interfaces' places, give nothing.
  const win::GUID unknown{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Filled with a valid pointer first, to show that a refusal clears it.
  out = handle;
  EXPECT_EQ(handle->QueryInterface(unknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(handle->QueryInterface(kIID_ICam, nullptr), E_POINTER);
  // No count is kept, and Release never ends the object.
  for (int i = 0; i < 5; ++i) {
    // The answer is 2 however often either is called, so lifetime rests on Ostrel_Close alone.
    EXPECT_EQ(handle->AddRef(), 2u);
    EXPECT_EQ(static_cast<IST4*>(camera)->Release(), 2u);
  }
  // The object must still answer after five releases.
  EXPECT_EQ(handle->get_ResolutionNumber(), 2u);
  Ostrel_Close(reinterpret_cast<HOstrel>(handle));
}

TEST_F(OpenTest, InterfacePointersLieInTheirBindingOrder) {
  TestCamera* camera = Open(PlugStreaming());
  ASSERT_NE(camera, nullptr);
  // Distance in bytes from the ICam part, which is where the handle points.
  const auto at = [camera](const void* p) {
    return static_cast<const char*>(p) - reinterpret_cast<const char*>(static_cast<ICam*>(camera));
  };
  const ptrdiff_t offsets[] = {
      at(static_cast<ICam*>(camera)),         at(static_cast<IStillImage*>(camera)),
      at(static_cast<ISerialNumber*>(camera)), at(static_cast<IInternal*>(camera)),
      at(static_cast<IPreset*>(camera)),      at(static_cast<ImplCallback*>(camera)),
      at(static_cast<IVersion*>(camera)),     at(static_cast<IST4*>(camera)),
      at(static_cast<IUpdate*>(camera)),      at(static_cast<IAF*>(camera)),
  };
  // Each interface has no data, so its part is just one 8-byte table pointer and the parts follow
  // in base-class order: IStillImage at 8, ImplCallback at 40, IAF at 72. Reordering the bases or
  // giving one a data member breaks this.
  for (size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(offsets[i], ptrdiff_t(8 * i)) << i;
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));
}

TEST_F(OpenTest, SlotsCalledByIndexReachTheirOperations) {
  TestCamera* camera = Open(PlugStreaming());
  ASSERT_NE(camera, nullptr);
  void* handle = static_cast<ICam*>(camera);
  EXPECT_EQ(by_index::ResolutionNumber(handle), 2u);
  int32_t w = 0, h = 0;
  // The model has two resolutions, so index 1 is the last valid one and index 2 below is refused.
  EXPECT_EQ(by_index::Resolution(handle, 1, &w, &h), S_OK);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 24);
  EXPECT_EQ(by_index::Resolution(handle, 2, &w, &h), E_INVALIDARG);
  EXPECT_EQ(by_index::QueryModel(handle), &records_[0].info);
  EXPECT_EQ(by_index::AddRef(handle), 2u);
  EXPECT_EQ(by_index::RoiMode(handle), E_NOTIMPL);
  Ostrel_Close(reinterpret_cast<HOstrel>(handle));
}

TEST_F(OpenTest, StorageSlotsKeepToTheirWindows) {
  TestCamera* camera = Open(PlugStreaming());
  ASSERT_NE(camera, nullptr);
  // A 64 KiB part: its size does not fit the 16-bit answer, which reads 0.
  const uint32_t size = 0x10000;
  // The return value carries the user area's true size, 65536 - 192 = 65344, and the null pointer
  // shows that the 16-bit answer may be left out.
  EXPECT_EQ(camera->get_DeviceWord(nullptr), int32_t(size - 192));

  const uint8_t pattern[4] = {1, 2, 3, 4};
  // Success is the number of bytes moved, not S_OK. Address 0 of this window is byte 192 of the
  // storage, which the absolute read below confirms.
  ASSERT_EQ(camera->write_EEPROM(0, pattern, 4), 4);
  uint8_t back[4] = {};
  ASSERT_EQ(camera->ReadEEPROM(192, back, 4), 4);  // the user area starts at 192
  EXPECT_EQ(std::memcmp(back, pattern, 4), 0);
  // Cleared so that bytes from the previous read cannot pass for this one.
  std::memset(back, 0, 4);
  ASSERT_EQ(camera->read_EEPROM(0, back, 4), 4);
  EXPECT_EQ(std::memcmp(back, pattern, 4), 0);

  // Address 100 in this window is byte 72 + 100 = 172 of the storage.
  ASSERT_EQ(camera->WrEEPROM(100, pattern, 4), 4);  // raw window: 72 on
  ASSERT_EQ(camera->ReadEEPROM(172, back, 4), 4);
  EXPECT_EQ(std::memcmp(back, pattern, 4), 0);
  uint8_t twenty[20];
  // The window ends where the user area begins: 172 + 20 = 192 just fits, while the 30 bytes below
  // would run to 202.
  EXPECT_EQ(camera->RdEEPROM(100, twenty, 20), 20);
  uint8_t thirty[30];
  EXPECT_EQ(camera->RdEEPROM(100, thirty, 30), E_INVALIDARG);

  // The user area holds 65344 bytes. Four bytes from 65341 end at 65345, one too many. 0xFFFFFFF0
  // + 0x20 comes to 0x10 in 32 bits, so a check on the plain sum would let it through.
  struct Refused {
    uint32_t address;
    uint32_t length;
  } const refused[] = {
      {0x80000010u, 4},               // absolute addressing stays internal
      {size - 192 - 3, 4},            // one byte past the user area
      {0xFFFFFFF0u, 0x20},            // wraps in 32 bits
      {0, 0},                         // nothing to read
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(camera->read_EEPROM(r.address, back, r.length), E_INVALIDARG) << r.address;
    EXPECT_EQ(camera->write_EEPROM(r.address, pattern, r.length), E_INVALIDARG) << r.address;
  }
  EXPECT_EQ(camera->read_EEPROM(0, nullptr, 4), E_POINTER);
  // The raw window has to withstand the same wrap as the user area.
  EXPECT_EQ(camera->RdEEPROM(0xFFFFFFF0u, back, 0x20), E_INVALIDARG);
  // The lens storage: 106..191, no further.
  EXPECT_EQ(camera->WriteLensStorage(0, pattern, 4), 4);
  ASSERT_EQ(camera->ReadEEPROM(106, back, 4), 4);
  EXPECT_EQ(std::memcmp(back, pattern, 4), 0);
  // Bytes 106 to 191 make 86, and 83 + 4 = 87 is one past the end.
  EXPECT_EQ(camera->ReadLensStorage(83, back, 4), E_INVALIDARG);
  EXPECT_EQ(camera->ReadLensStorage(0, nullptr, 4), E_POINTER);
  EXPECT_EQ(camera->ReadLensStorage(0, back, 0), E_INVALIDARG);
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));
}

}  // namespace
}  // namespace ostrel::testing

// The packet driver's records byte for byte, the level choice, and the checks that
// keep a driver's report from handing the callbacks memory the engine never gave it.
#include "network/packet_driver_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/model_pixel_format.h"
#include "network/stream_receiver.h"

namespace ostrel {
namespace {

std::vector<uint8_t> Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return {b, b + n};
}

// The packet size is header plus payload, 18 + 1408 = 1426. The pool value has eight different
// bytes, so a wrong byte order or width shows up in the record.
BindInputs Inputs() {
  BindInputs in;
  in.maxnum = 1504;
  in.header_kind = 1;
  in.header_bytes = 18;
  in.payload_bytes = 1408;
  in.packet_bytes = 1426;
  in.gsize = 1490;
  in.wait_percent = 1;
  in.session = 0x21;
  in.pool = 0x1122334455667788ULL;
  const uint8_t adapter[6] = {0x02, 0x4E, 0x43, 0, 0, 1}, camera[6] = {0x02, 0x4E, 0x43, 0, 1, 0x23};
  std::memcpy(in.adapter_mac, adapter, 6);
  std::memcpy(in.camera_mac, camera, 6);
  in.camera_ip = 0xA9FE4D02;  // 169.254.77.2
  in.local_ip = 0xA9FE4D01;   // 169.254.77.1
  in.camera_port = 59021;     // 0xE68D
  in.local_port = 40000;      // 0x9C40
  in.event = 0x99;
  return in;
}

TEST(DriverRecords, TheBindRecordByteForByte) {
  const DriverBindRecord r = FillBindRecord(Inputs());
  // Plain integers appear in little-endian host order (1504 = 0x05E0 as E0 05), addresses and
  // ports in network order (59021 as E6 8D). The reply's lengths are 20 + 8 + 30 = 58 for IPv4 and
  // 8 + 30 = 38 for UDP.
  const std::vector<uint8_t> expected = {
      0xE0, 0x05, 0, 0, 1, 0, 0, 0, 18, 0, 0, 0, 0x80, 0x05, 0, 0, 0x92, 0x05, 0, 0, 0xD2, 0x05, 0, 0,
      1, 0, 0, 0, 0x21, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
      0x02, 0x4E, 0x43, 0, 0, 1, 0x02, 0x4E, 0x43, 0, 1, 0x23, 0x08, 0x00, 0, 0,
      169, 254, 77, 2, 169, 254, 77, 1, 0xE6, 0x8D, 0x9C, 0x40,
      // reply template
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x4E, 0x43, 0, 0, 1, 0x08, 0x00,
      0x45, 0, 0, 58, 0, 0, 0, 0, 64, 17, 0x83, 0xB4, 169, 254, 77, 1, 255, 255, 255, 255,
      0x9C, 0x40, 0xE6, 0x8D, 0, 38, 0, 0,
      0, 0, 0x99, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(&r, sizeof r), expected);
}

TEST(DriverRecords, TheChecksumOfAnIpv4Header) {
  // With the checksum in place, the sum over the header comes to 0.
  const DriverBindRecord r = FillBindRecord(Inputs());
  // The other words fold to 0x7C4B; adding the stored 0x83B4 gives 0xFFFF, whose complement is 0.
  EXPECT_EQ(Ipv4HeaderChecksum(&r.reply.version_ihl), 0);
  // The checksum field is 0 here. The words add up to 0x2479C, which folds to 0x479C + 2 = 0x479E,
  // and the complement is 0xB861.
  const uint8_t rfc1071[20] = {0x45, 0, 0, 0x73, 0, 0, 0x40, 0, 0x40, 0x11, 0, 0, 0xC0, 0xA8, 0, 1, 0xC0, 0xA8, 0, 0xC7};
  EXPECT_EQ(Ipv4HeaderChecksum(rfc1071), 0xB861);
}

TEST(DriverRecords, TheLevel2BindRecordNamesEveryBuffer) {
  // The two data pointers lie 32 bytes apart, so swapped or repeated entries would fail the loop
  // below.
  std::vector<uint8_t> memory(64);
  FrontBuffer a, b;
  a.data = memory.data();
  b.data = memory.data() + 32;
  FrontBuffer* buffers[] = {&a, &b};
  const DriverBindRecord bind = FillBindRecord(Inputs());
  const std::vector<uint8_t> r = BuildLevel2Bind(bind, 0xABCD, 2081792, buffers);
  // An assertion, since the reads below use fixed offsets that would run past a shorter vector.
  ASSERT_EQ(r.size(), 200u + 64 * 2);
  EXPECT_EQ(std::memcmp(r.data(), &bind, 120), 0);
  uint64_t v = 0;
  std::memcpy(&v, &r[120], 8);
  EXPECT_EQ(v, 0xABCDu);
  uint32_t u = 0;
  std::memcpy(&u, &r[128], 4);
  EXPECT_EQ(u, 2081792u);
  std::memcpy(&u, &r[132], 4);
  EXPECT_EQ(u, 2u);
  for (size_t i = 0; i < 2; ++i) {
    std::memcpy(&v, &r[136 + 64 * i + 40], 8);
    EXPECT_EQ(v, reinterpret_cast<uintptr_t>(buffers[i]->data));
    std::memcpy(&v, &r[136 + 64 * i + 56], 8);
    EXPECT_EQ(v, reinterpret_cast<uintptr_t>(buffers[i]));
  }
  // The entries end at 136 + 128 = 264; the remaining 64 of the 328 bytes must stay zero.
  for (size_t i = 136 + 128; i < r.size(); ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(DriverLevelChoice, OptionAgainstTheDriversOffer) {
  struct Case {
    int32_t option;
    uint32_t offered;
    DriverLevel expected;
  };
  // Under option 0 the offer is the level itself; under a positive option it is only a lower
  // bound. A higher offer does not raise the level, so option 2 against offer 3 gives 2.
  const Case cases[] = {
      {-1, 2, {.use = false, .too_low = false, .drvapi = 1}},
      {0, 0, {.use = true, .too_low = false, .drvapi = 0}},  // level 0 takes the packet form
      {0, 2, {.use = true, .too_low = false, .drvapi = 2}},
      {2, 1, {.use = false, .too_low = true, .drvapi = 1}},  // "version too low": sockets
      {1, 2, {.use = true, .too_low = false, .drvapi = 1}},
      {2, 3, {.use = true, .too_low = false, .drvapi = 2}},
  };
  for (const Case& c : cases) {
    const DriverLevel l = ChooseDriverLevel(c.option, c.offered);
    EXPECT_EQ(l.use, c.expected.use) << c.option << " " << c.offered;
    EXPECT_EQ(l.too_low, c.expected.too_low) << c.option << " " << c.offered;
    EXPECT_EQ(l.drvapi, c.expected.drvapi) << c.option << " " << c.offered;
  }
}

// The fixture is its own assembly sink with empty callbacks, because the checks need a receiver
// only for its pool.
class DriverReportTest : public ::testing::Test, private AssemblySink {
 protected:
  DriverReportTest() {
    // The sizes must be computed before the receiver is built from them. EXPECT is used because
    // ASSERT returns from its function, which a constructor does not allow.
    EXPECT_EQ(ComputeStreamSizes(64, 64, RAW8, 0, 1424, 1408, sizes_), 0);
    receiver_ = std::make_unique<StreamReceiver>(sizes_, 16, 1408, 1, 0, static_cast<AssemblySink&>(*this));
  }
  // `num` is written as given and need not match the number of addresses, so a report can claim
  // more packets than it carries. The addresses start at 16, right after the head.
  std::vector<uint8_t> Report(uint32_t type, uint32_t num, const std::vector<uint64_t>& addresses) {
    std::vector<uint8_t> r(16 + 8 * addresses.size(), 0);
    DriverLevel1Head head{type, 0, 7, num};
    std::memcpy(r.data(), &head, sizeof head);
    for (size_t i = 0; i < addresses.size(); ++i) std::memcpy(&r[16 + 8 * i], &addresses[i], 8);
    return r;
  }
  // Buffers lie gsize bytes apart. The result is meaningful only once the test has set pool_base_,
  // which starts out null.
  uint64_t Packet(uint32_t i) const { return uintptr_t(pool_base_) + uint64_t(i) * sizes_.gsize; }
  void OnFrame(GPkt* const*, uint32_t) override {}
  void SendReply(std::span<const uint8_t>) override {}

  StreamSizes sizes_;
  std::unique_ptr<StreamReceiver> receiver_;
  const uint8_t* pool_base_ = nullptr;
};

TEST_F(DriverReportTest, Level1ReportsNamingMemoryOutsideThePoolAreDropped) {
  // Taking a buffer is how the test learns where the pool starts; it goes back at once, and only
  // its address is used afterwards.
  GPkt* first = receiver_->TakeBuffer();  // the pool's first buffer
  pool_base_ = reinterpret_cast<const uint8_t*>(first);
  receiver_->ReturnBuffer(first);
  const uint32_t maxnum = sizes_.maxnum;
  // The 32 bytes are the 16-byte head and two 8-byte addresses, exactly what num = 2 needs.
  EXPECT_EQ(CheckLevel1Frame(Report(1, 2, {Packet(0), Packet(5)}).data(), 32, maxnum, *receiver_).size(), 2u);
  struct Case {
    const char* name;
    std::vector<uint8_t> report;
  };
  // The first report really carries maxnum + 1 addresses, so its size suffices and only the maxnum
  // limit can refuse it. The second claims 3 packets where (32 - 16) / 8 = 2 fit. The third points
  // 8 bytes past a buffer's start, so lying within the pool's memory is not enough.
  const Case bad[] = {
      {"num above maxnum", Report(1, maxnum + 1, std::vector<uint64_t>(maxnum + 1, Packet(0)))},
      {"num beyond the record", Report(1, 3, {Packet(0), Packet(1)})},
      {"an address inside a buffer", Report(1, 1, {Packet(1) + 8})},
      {"an address past the pool", Report(1, 1, {Packet(4 * maxnum)})},
      {"a foreign address", Report(1, 1, {0x1000})},
      {"no packets", Report(1, 0, {})},
      {"not a frame", Report(0, 1, {Packet(0)})},
  };
  for (const Case& c : bad) {
    EXPECT_TRUE(CheckLevel1Frame(c.report.data(), c.report.size(), maxnum, *receiver_).empty()) << c.name;
  }
  // The report itself is 24 bytes long and well formed; only the stated size of 15 falls short of
  // the 16-byte head.
  EXPECT_TRUE(CheckLevel1Frame(Report(1, 1, {Packet(0)}).data(), 15, maxnum, *receiver_).empty())
      << "shorter than its head";
}

TEST(DriverReport, Level2ReportsNameABoundBufferWithinItsCapacity) {
  FrontBuffer a, b, stranger;
  a.capacity = b.capacity = stranger.capacity = 1000;
  FrontBuffer* bound[] = {&a, &b};
  // Length 1000 equals the capacity, the largest that passes; 1001 below is the first refused.
  DriverEventRecord e{1, 0, 3, 1000, reinterpret_cast<uintptr_t>(&b), 42};
  EXPECT_EQ(CheckLevel2Frame(e, bound), &b);
  e.length = 1001;
  EXPECT_EQ(CheckLevel2Frame(e, bound), nullptr);
  // Length 10 would fit the stranger's capacity too, so the refusal can come only from its absence
  // in `bound`.
  e.length = 10;
  e.buffer = reinterpret_cast<uintptr_t>(&stranger);
  EXPECT_EQ(CheckLevel2Frame(e, bound), nullptr);
}

}  // namespace
}  // namespace ostrel

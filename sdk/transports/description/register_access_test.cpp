/*
 * Checks register encoding, decoding, text reads and feature writes against an in-memory port that
 * records each write and can cut transfers short. The node-level tests build nodes by hand, while
 * the feature tests parse a small XML description and go through FeaturePort. Besides the returned
 * codes, they pin the exact bytes sent, and that refused calls write nothing and failed reads
 * leave the output alone.
 */
#include "description/register_access.h"

#include <gtest/gtest.h>

#include "catalogue/trace_capture.h"
#include "description/fake_port.h"
#include "description/tl_xml.h"

namespace ostrel {
namespace {

using testing::RegisterSpacePort;
using Bytes = std::vector<uint8_t>;

// The name "Reg" and the default address 0x100 reappear in the expected trace texts, so changing
// them breaks those checks.
TLNode Node(uint32_t length, uint32_t order, uint32_t address = 0x100) {
  TLNode n;
  n.name = "Reg";
  n.length = length;
  n.byte_order = order;
  n.address = address;
  return n;
}

// Each case gives the value already widened to 64 bits, so the table covers both the byte order
// and the bits lost or filled by the register's length.
TEST(RegisterAccess, WriteEncodingByLengthOrderAndMember) {
  struct Case {
    const char* what;
    uint32_t length, order;
    uint64_t value;  // as the member widens it
    Bytes sent;
  };
  const Case cases[] = {
      {"2 bytes big-endian", 2, kBigEndian, 0x1234, {0x12, 0x34}},
      {"2 bytes little-endian", 2, kLittleEndian, 0x1234, {0x34, 0x12}},
      {"4 bytes via the 8-bit member", 4, kLittleEndian, uint8_t(0xFF), {0xFF, 0, 0, 0}},
      {"8 bytes, signed -1", 8, kLittleEndian, uint64_t(int64_t(int32_t(-1))), Bytes(8, 0xFF)},
      {"1 byte keeps the low bits", 1, kBigEndian, 0x1FF, {0xFF}},
      {"8 bytes big-endian", 8, kBigEndian, 0x0102030405060708ULL, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    RegisterSpacePort port;
    EXPECT_EQ(WriteIntegral(port.Writer(), Node(c.length, c.order), c.value), S_OK) << c.what;
    // An ASSERT, because the checks after it index writes[0].
    ASSERT_EQ(port.writes.size(), 1u) << c.what;
    EXPECT_EQ(port.writes[0].address, 0x100u);
    EXPECT_EQ(port.writes[0].bytes, c.sent) << c.what;
  }
}

TEST(RegisterAccess, WriteTracesAndShortTransfers) {
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  RegisterSpacePort port;
  // The int32_t argument selects the signed overload. Minus one widens to 64 set bits, which the
  // trace prints unsigned as 2^64 - 1.
  EXPECT_EQ(WriteIntegral(port.Writer(), Node(8, kLittleEndian), int32_t(-1), 0), S_OK);
  EXPECT_TRUE(trace.Contains("WriteIntegral: Reg, ok, val = 18446744073709551615, addr = 0x00000100"));

  // The port now takes 2 of the 4 bytes and still reports success, so the failure must come from
  // the length comparison. Offset 8 on address 0x100 gives the traced 0x108.
  port.accept_at_most = 2;
  EXPECT_EQ(WriteIntegral(port.Writer(), Node(4, kLittleEndian), uint64_t(5), 8), HRESULT(0x800700EAu));
  EXPECT_TRUE(trace.Contains("outlen = 2, inlen = 4, val = 5, addr = 0x00000108"));

  const size_t before = port.writes.size();
  EXPECT_EQ(WriteIntegral(port.Writer(), Node(3, kLittleEndian), uint64_t(5)), E_INVALIDARG);
  EXPECT_EQ(port.writes.size(), before) << "a bad length never reaches the port";
}

TEST(RegisterAccess, ReadsDecodeTheLow32Bits) {
  TLXml xml("<RegisterDescription>"
            "<IntReg Name=\"Width\"><Address>0x10</Address><Length>8</Length></IntReg>"
            "<IntReg Name=\"Height\"><Address>0x20</Address><Length>8</Length>"
            "<Endianess>BigEndian</Endianess></IntReg>"
            "<IntReg Name=\"Gain\"><Address>0x30</Address><Length>2</Length>"
            "<Endianess>BigEndian</Endianess></IntReg>"
            "</RegisterDescription>",
            kDeviceFeatures);
  ASSERT_EQ(xml.status(), S_OK);
  RegisterSpacePort port;
  // Only the low half, 2, may come back from either byte order. "Width" names no endianness and is
  // expected to decode as little-endian.
  port.Store(0x10, {2, 0, 0, 0, 1, 0, 0, 0});  // 0x0000000100000002 little-endian
  port.Store(0x20, {0, 0, 0, 1, 0, 0, 0, 2});  // the same value big-endian
  port.Store(0x30, {0x12, 0x34});
  uint32_t v = 0;
  EXPECT_EQ(TLReadIntegral(port.Reader(), &xml, "Width", &v), S_OK);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(TLReadIntegral(port.Reader(), &xml, "Height", &v), S_OK);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(TLReadIntegral(port.Reader(), &xml, "Gain", &v), S_OK);
  EXPECT_EQ(v, 0x1234u);

  // A marker value: the three failing reads that follow must all leave it in place.
  v = 77;
  EXPECT_EQ(TLReadIntegral(port.Reader(), &xml, "Fan", &v), E_NOTIMPL);
  EXPECT_EQ(TLReadIntegral(port.Reader(), nullptr, "Width", &v), E_UNEXPECTED);
  // Four of eight bytes arrive. They would hold the low half in full, yet the read must fail
  // because the count differs from the node's length.
  port.deliver_at_most = 4;
  EXPECT_EQ(TLReadIntegral(port.Reader(), &xml, "Width", &v), HRESULT(0x800700EAu));
  EXPECT_EQ(v, 77u) << "a failed read leaves the output";
}

TEST(RegisterAccess, TextRegisters) {
  RegisterSpacePort port;
  port.Store(0x40, {'a', 'b', 'c'});
  std::string text;
  EXPECT_EQ(TLReadString(port.Reader(), text, 0x40, 16), S_OK);
  EXPECT_EQ(text, "abc");
  // With two bytes delivered the read still succeeds and the text shrinks to match, where an
  // integral read would fail.
  port.deliver_at_most = 2;
  EXPECT_EQ(TLReadString(port.Reader(), text, 0x40, 16), S_OK);
  EXPECT_EQ(text, "ab");
}

class FeatureWrites : public ::testing::Test {
 protected:
  // The description gives LowNoise no off value and no register a length; the tests rely on the
  // defaults, off as 0 and a length of 4 bytes.
  FeatureWrites()
      : xml_("<RegisterDescription>"
             "<IntReg Name=\"Gain\"><Address>0x10</Address></IntReg>"
             "<Boolean Name=\"LowNoise\"><Address>0x20</Address><OnValue>3</OnValue></Boolean>"
             "<Enumeration Name=\"PixelFormat\"><Address>0x30</Address>"
             "<EnumEntry Name=\"Mono8\"><Value>1</Value></EnumEntry>"
             "<EnumEntry Name=\"Mono12\"><Value>2</Value></EnumEntry></Enumeration>"
             "<Command Name=\"SoftwareTrigger\"><Address>0x40</Address><CommandValue>9</CommandValue></Command>"
             "</RegisterDescription>",
             kDeviceFeatures) {}

  // FeaturePort only borrows the description, so it must not outlive the fixture. With no module
  // set, writing PixelFormat yields a single write.
  FeaturePort Port() { return FeaturePort{&xml_, port_.Reader(), port_.Writer(), nullptr, {}}; }

  TLXml xml_;
  RegisterSpacePort port_;
};

TEST_F(FeatureWrites, KindsEntriesAndMissingFeatures) {
  const FeaturePort f = Port();
  // Gain exists but is an IntReg, so the kind check answers E_INVALIDARG, not the E_NOTIMPL of a
  // missing name.
  EXPECT_EQ(f.WriteBool("Gain", true), E_INVALIDARG);
  EXPECT_EQ(f.WriteBool("LowNoise", true), S_OK);
  EXPECT_EQ(port_.writes.back().bytes, (Bytes{3, 0, 0, 0}));
  EXPECT_EQ(f.WriteBool("LowNoise", false), S_OK);
  EXPECT_EQ(port_.writes.back().bytes, (Bytes{0, 0, 0, 0}));
  // Differs from the entry "Mono12" only in case, which must not match.
  EXPECT_EQ(f.WriteEnum("PixelFormat", "mono12"), E_INVALIDARG);
  EXPECT_EQ(f.WriteEnum("PixelFormat", "Mono12"), S_OK);
  EXPECT_EQ(port_.writes.back().bytes, (Bytes{2, 0, 0, 0}));
  EXPECT_EQ(f.WriteCommand("SoftwareTrigger"), S_OK);
  EXPECT_EQ(port_.writes.back().bytes, (Bytes{9, 0, 0, 0}));
  EXPECT_EQ(f.WriteCommand("Gain"), E_INVALIDARG);
  // Missing features must be refused before the port is used, so the count of writes may not
  // change.
  const size_t before = port_.writes.size();
  const uint8_t matrix[18] = {};
  EXPECT_EQ(f.WriteData("Matrix", matrix, 18), E_NOTIMPL);
  EXPECT_EQ(f.WriteIntegral32("Fan", 1), E_NOTIMPL);
  EXPECT_EQ(port_.writes.size(), before);
  // The cast picks one of the two ReadInt overloads; a bare nullptr would be ambiguous.
  EXPECT_EQ(f.ReadInt("Gain", static_cast<uint32_t*>(nullptr)), E_POINTER);
  const FeaturePort none{nullptr, port_.Reader(), port_.Writer(), nullptr, {}};
  EXPECT_EQ(none.WriteIntegral32("Gain", 1), E_UNEXPECTED);
}

}  // namespace
}  // namespace ostrel

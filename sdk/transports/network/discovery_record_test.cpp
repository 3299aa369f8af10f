/*
 * Encodes camera descriptions into reply bodies, damages them where a case asks for it, and checks
 * what the reader and the repair step make of them. Judge runs gige_unpack and then, only after a
 * successful read, fix_camera; the table tests go through RunCases, which edits the profile before
 * encoding and the bytes after it. Many cases also look for a trace line, so they depend on the
 * global g_private_flag having its level bit set. The last tests call MakeSid, ReadDiscoveryHead
 * and StreamPayloadSize directly.
 */
#include "network/discovery_record.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/trace_capture.h"
#include "netcamsim/camera_profile.h"
#include "network/gige_socket.h"

namespace ostrel {
namespace {

using netcamsim::DescriptionOffsets;
using netcamsim::DescriptionProfile;
using Bytes = std::vector<uint8_t>;

const sockaddr_in kSender = MakeAddress(0xA9FE4D02u, 59020);  // 169.254.77.2

// A false `used` does not say which step refused: look at `read` first, since fix_camera is not
// run after a failed read.
struct Verdict {
  bool read = false;   // gige_unpack
  bool used = false;   // fix_camera, run only when the read succeeded
  int hsize = 0;
  DiscoveryRecord record;
};

// Each call starts from a fresh record, as gige_unpack expects, and hands back the record after
// fix_camera, so a test sees the repaired values and not those on the wire. The adapter index
// shows up only in a sid that has to be made.
Verdict Judge(const Bytes& body, uint32_t adapter_index = 7) {
  Verdict v;
  v.read = gige_unpack(v.record, v.hsize, body.data(), body.size());
  if (v.read) v.used = fix_camera(v.record, kSender, adapter_index);
  return v;
}

Verdict Judge(const DescriptionProfile& p) { return Judge(netcamsim::EncodeDescription(p)); }

// Debug lines on for the lines the checks write.
class DiscoveryRecordTest : public ::testing::Test {
 protected:
  // Assigned, not or-ed in: the flag is global, and the bit set by SetPrivateFlag in one test must
  // not reach the next one in the same process.
  DiscoveryRecordTest() { g_private_flag = kFlagLevelNormal; }
  // Adds the bit under which fix_camera lets inconsistent records pass. The level bit is kept, as
  // the trace lines are still wanted.
  void SetPrivateFlag() { g_private_flag = kFlagLevelNormal | kFlagSlowDevice; }
  TraceCapture trace_;
};

TEST_F(DiscoveryRecordTest, AFullProfileReadsFieldForField) {
  DescriptionProfile p;
  p.further1 = {10, 0, 0, 9};
  p.ispoffset = {1, 2};  // dropped: flag bit 18 is clear
  p.res[0].timing_values = {5, 6, 7};
  p.res[1].bytes = {9, 8};
  p.extra_formats = {14};
  // Kind 1 selects the 18-byte stream header expected below; the profile's own default gives 16.
  p.header_kind = 1;
  const Verdict v = Judge(p);
  ASSERT_TRUE(v.read);
  ASSERT_TRUE(v.used);
  const DiscoveryRecord& r = v.record;
  EXPECT_EQ(v.hsize, 18);
  EXPECT_EQ(r.revision, 3);
  EXPECT_EQ(r.sid, "NC4K-000123");
  EXPECT_EQ(r.sn, "SN000123");
  EXPECT_EQ(r.name, "bench camera");
  EXPECT_EQ(r.pdate, "20240115");
  EXPECT_EQ(r.mac, p.mac);
  // Comes from kSender. The address inside the body is skipped by the reader.
  EXPECT_EQ(r.ip, "169.254.77.2");
  EXPECT_EQ(r.ip_config, 1);
  EXPECT_EQ(r.further1, "10.0.0.9");
  // An all-zero slot reads as empty text, not as 0.0.0.0.
  EXPECT_EQ(r.further2, "");
  EXPECT_EQ(r.flag, p.flag);
  EXPECT_EQ(r.flag2, 1u);
  // An exact comparison is right here because the reader copies the four bytes of the float
  // unchanged.
  EXPECT_EQ(r.xpixsz, 2.9f);
  EXPECT_EQ(r.bayer, 1);
  EXPECT_EQ(r.wbgain, p.wbgain);
  EXPECT_EQ(r.colormatrix, p.colormatrix);
  EXPECT_EQ(r.control_port, 59020);
  EXPECT_EQ(r.stream_port, 59021);
  EXPECT_EQ(r.flash, p.flash);
  EXPECT_EQ(r.eepromsize, 8192u);
  EXPECT_EQ(r.model, "NC4K");
  EXPECT_EQ(r.fwver, "1.2.3");
  EXPECT_EQ(r.hwver, "2.0");
  EXPECT_EQ(r.fpgaver, "7");
  EXPECT_EQ(r.mcuversion, "m1");
  EXPECT_EQ(r.roifactor, p.roifactor);
  EXPECT_EQ(r.roimin, p.roimin);
  EXPECT_TRUE(r.ispoffset.empty());
  EXPECT_EQ(r.triggertimeout, p.triggertimeout);
  EXPECT_EQ(r.extrabytes, 64);
  EXPECT_EQ(r.aeinterval, 2u);
  EXPECT_EQ(r.tsclock, 1000.0);
  EXPECT_EQ(r.frameinfo, (std::vector<FrameInfoItem>{{0, 4}, {2, 8}, {1, 16}}));
  ASSERT_EQ(r.res.size(), 2u);
  EXPECT_EQ(r.res[0].width, 3840);
  EXPECT_EQ(r.res[0].timing_values, (std::vector<uint32_t>{5, 6, 7}));
  EXPECT_EQ(r.res[1].numerator, 2);
  EXPECT_EQ(r.res[1].bytes, (Bytes{9, 8}));
  ASSERT_EQ(r.para.size(), 3u);
  EXPECT_EQ(r.para[1].id, 12u);
  EXPECT_EQ(r.para[1].max, 5000);
  EXPECT_EQ(r.multiroi, (std::vector<uint16_t>{4, 8, 8, 2, 2}));
  EXPECT_EQ(r.extra_formats, (Bytes{14}));
}

// The magic is the last thing in the body, so even a cut of a single byte has to fail. The loop
// starts at 0 to cover an empty body, where there is no revision byte to look at.
TEST_F(DiscoveryRecordTest, EveryCutOfTheBodyIsRefusedWithoutReadingPastIt) {
  const Bytes whole = netcamsim::EncodeDescription({});
  for (size_t n = 0; n < whole.size(); ++n) {
    // A copy of exactly n bytes, so ASan sees any read past the cut.
    const Bytes cut(whole.begin(), whole.begin() + long(n));
    DiscoveryRecord r;
    // Starts at -1 so that the check below proves gige_unpack writes 0 on a refusal as well.
    int hsize = -1;
    EXPECT_FALSE(gige_unpack(r, hsize, cut.data(), cut.size())) << n;
    EXPECT_EQ(hsize, 0);
  }
  // Shows that the refusals above came from the cuts and not from the default profile.
  EXPECT_TRUE(Judge(whole).used);
}

// One case: a change to the profile, then optionally to the encoded bytes.
struct Case {
  const char* what;
  // Either function may be left empty, which keeps the default profile or the encoded bytes as
  // they are.
  std::function<void(DescriptionProfile&)> profile;
  std::function<void(Bytes&, const DescriptionOffsets&)> bytes;
  bool read;
  bool used;
  const char* line;  // a line that must be written, or null
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A capture for each case, so that a line written by an earlier row cannot satisfy a later
    // one.
    TraceCapture trace;
    g_private_flag = g_private_flag | kFlagLevelNormal;
    DescriptionProfile p;
    if (c.profile) c.profile(p);
    // The offsets are taken from this very encoding: a profile change can alter the length of a
    // field and move all that follow it.
    DescriptionOffsets o;
    Bytes body = netcamsim::EncodeDescription(p, &o);
    if (c.bytes) c.bytes(body, o);
    const Verdict v = Judge(body);
    EXPECT_EQ(v.read, c.read) << c.what;
    EXPECT_EQ(v.used, c.used) << c.what;
    if (c.line) {
      EXPECT_TRUE(trace.Contains(c.line)) << c.what << ": no line " << c.line;
    }
  }
}

TEST_F(DiscoveryRecordTest, TheReaderRefusesDamagedFieldsAndIncompleteRecords) {
  auto res_count = [](size_t n) {
    return [n](DescriptionProfile& p) {
      p.res.assign(n, {.width = 640, .height = 480});
      p.res[0] = {.width = 1280, .height = 960};
    };
  };
  // Rows with a false read expect a false use too, because Judge stops there. The name lies
  // directly before the date, so o.pdate - 3 falls within the unset name's 8 bytes. Two 0xFF bytes
  // at o.para claim a block of 65535 bytes, far more than the body has. With 17 resolutions the
  // list itself reads well, which is why the trace shows res = 17; the limit of 16 in gige_unpack
  // then refuses the record.
  RunCases({
      {"unset text, all 0xFF", [](auto& p) { p.name = {"", 8, true}; }, {}, true, true, nullptr},
      {"unset text holding another byte", [](auto& p) { p.name = {"", 8, true}; },
       [](Bytes& b, const DescriptionOffsets& o) { b[o.pdate - 3] = 0x00; }, false, false,
       "gige_unpack: failed"},
      {"length above the capacity", {},
       [](Bytes& b, const DescriptionOffsets& o) { b[o.pdate + 1] = 9; }, false, false, nullptr},
      {"list block longer than the body", {},
       [](Bytes& b, const DescriptionOffsets& o) { b[o.para] = 0xFF; b[o.para + 1] = 0xFF; },
       false, false, nullptr},
      {"revision 0", {}, [](Bytes& b, const DescriptionOffsets&) { b[0] = 0; }, false, false, nullptr},
      {"revision 4", {}, [](Bytes& b, const DescriptionOffsets&) { b[0] = 4; }, false, false, nullptr},
      {"bad magic", [](auto& p) { p.magic = {'X', 'V'}; }, {}, false, false, "gige_unpack: bad magic"},
      {"no resolution", res_count(0), {}, false, false, "res = 0"},
      {"17 resolutions", res_count(17), {}, false, false, "res = 17"},
      {"16 resolutions", res_count(16), {}, true, true, "res = 16, hsize = 16"},
      {"header kind 2", [](auto& p) { p.header_kind = 2; }, {}, false, false, "hsize = 0"},
      {"empty model", [](auto& p) { p.model.text = ""; }, {}, false, false, nullptr},
      {"no parameter ranges", [](auto& p) { p.para.clear(); }, {}, false, false, nullptr},
  });
}

TEST_F(DiscoveryRecordTest, AListCountBeyondItsBlockTakesLaterBytesAndTheNextFieldStaysPut) {
  DescriptionOffsets o;
  Bytes body = netcamsim::EncodeDescription({}, &o);
  // The flash block holds three u32 values; a count of four reads the fourth from the
  // erase block that follows, which still reads from its own place.
  body[o.flash + 2] = 4;
  const Verdict v = Judge(body);
  ASSERT_TRUE(v.read);
  EXPECT_EQ(v.record.flash, (std::vector<uint32_t>{0x10000, 0x10000, 0x20000, 65536}));
  EXPECT_EQ(v.record.erase_block, 65536u);
  // A reader that moved on by the count instead of the block's length would be four bytes too far:
  // it would take this 8192 for the erase block and misread the fields after it.
  EXPECT_EQ(v.record.eepromsize, 8192u);
}

TEST_F(DiscoveryRecordTest, ARevisionOneRecordEndsAfterItsRanges) {
  DescriptionProfile p;
  p.revision = 1;
  p.res[1].bytes = {1, 2, 3};  // not on the wire before revision 2
  // Success also proves that the reader found the magic directly after the ranges; had it looked
  // for the later fields, it would have run into the magic.
  const Verdict v = Judge(p);
  ASSERT_TRUE(v.used);
  EXPECT_TRUE(v.record.multiroi.empty());
  EXPECT_EQ(v.record.mcuversion, "");
  EXPECT_TRUE(v.record.extra_formats.empty());
  EXPECT_TRUE(v.record.res[1].bytes.empty());
  // The same profile one revision up: the byte list that was left out before now travels, while
  // the extra formats still do not.
  p.revision = 2;
  p.extra_formats = {14};  // not on the wire before revision 3
  const Verdict two = Judge(p);
  ASSERT_TRUE(two.used);
  EXPECT_EQ(two.record.mcuversion, "m1");
  EXPECT_EQ(two.record.res[1].bytes, (Bytes{1, 2, 3}));
  EXPECT_TRUE(two.record.extra_formats.empty());
}

// Every row here reads well, so the verdict is fix_camera's alone. Each starts from a profile that
// passes. Several rows count on the default ranges being exposure, gain and speed in this order,
// since they change or erase them by position.
TEST_F(DiscoveryRecordTest, TheChecksRejectInconsistentDescriptions) {
  // Bit 4 marks a monochrome camera. The default bayer of 1 then contradicts it, which is repaired
  // and traced, not refused.
  auto mono = [](DescriptionProfile& p) { p.flag |= 1ULL << 4; };
  // Many rows sit at a limit. The default profile has two resolutions, so a defres of 2 is the
  // first index past the end. An exposure maximum of -1 counts as 4294967295, so 10 to -1 is a
  // valid range. Frameinfo id 1 at offset 12 runs into id 8 at 16, but at offset 8 it ends in
  // time. A flash length of 70000 is only traced and the camera is still used.
  RunCases({
      {"erase block 65636", [](auto& p) { p.erase_block = 65636; }, {}, true, false,
       "fix_camera: bad flash erase block size, 65636"},
      {"erase block 131072", [](auto& p) { p.erase_block = 131072; p.flash = {131072, 131072, 131072}; },
       {}, true, true, nullptr},
      {"date of 6 digits", [](auto& p) { p.pdate.text = "240115"; }, {}, true, true, nullptr},
      {"date with dashes", [](auto& p) { p.pdate = {"2024-01-15", 10}; }, {}, true, false,
       "fix_camera: bad product date"},
      {"date of 7 digits", [](auto& p) { p.pdate.text = "2024011"; }, {}, true, false, "bad product date"},
      {"date with a letter", [](auto& p) { p.pdate.text = "2024O115"; }, {}, true, false, "bad product date"},
      {"no sensor kind", [](auto& p) { p.flag &= ~1ULL; }, {}, true, false, "sensor flag missing"},
      {"two sensor kinds", [](auto& p) { p.flag |= 2; }, {}, true, false, "sensor flag conflict"},
      {"model with a space", [](auto& p) { p.model.text = "NC 4K"; }, {}, true, false, "bad model name"},
      {"model with DEL", [](auto& p) { p.model.text = "NC4K\x7f"; }, {}, true, false, "bad model name"},
      {"model with 0x80", [](auto& p) { p.model.text = "NC4K\x80"; }, {}, true, false, "bad model name"},
      {"oem with a space", [](auto& p) { p.oem.text = "O M"; }, {}, true, false, "bad oem name"},
      {"colour with bayer 4", [](auto& p) { p.bayer = 4; }, {}, true, false,
       "color camera use MONO bayer"},
      {"mono with bayer 1", mono, {}, true, true, "mono camera force bayer to MONO"},
      {"exposure min 0", [](auto& p) { p.para[0].min = 0; }, {}, true, false,
       "fix_camera: para range error, 0 <= 0"},
      {"gain min above max", [](auto& p) { p.para[1] = {12, 100, 50, 70}; }, {}, true, false,
       "fix_camera: para range error, 12, [100, 50], def = 70"},
      {"exposure above 2^31 compares unsigned", [](auto& p) { p.para[0] = {11, 10, -1, 20}; }, {},
       true, true, nullptr},
      {"overlapping frameinfo", [](auto& p) { p.frameinfo = {{1, 12}, {8, 16}}; }, {}, true, false,
       "fix_camera: bad frameinfo"},
      {"adjacent frameinfo", [](auto& p) { p.frameinfo = {{1, 8}, {8, 16}}; }, {}, true, true, nullptr},
      {"repeated frameinfo id", [](auto& p) { p.frameinfo = {{2, 8}, {2, 16}}; }, {}, true, false,
       "bad frameinfo"},
      {"tsclock 0 with a time stamp first", [](auto& p) { p.tsclock = 0; p.frameinfo = {{1, 8}}; },
       {}, true, false, "bad tsclock"},
      {"no gain parameter", [](auto& p) { p.para.erase(p.para.begin() + 1); }, {}, true, false,
       "missing EXPOGAIN"},
      {"no exposure parameter", [](auto& p) { p.para.erase(p.para.begin()); }, {}, true, false,
       "missing EXPOTIME"},
      {"no speed parameter", [](auto& p) { p.para.pop_back(); }, {}, true, false, "speed missing"},
      {"extrabytes 8193", [](auto& p) { p.extrabytes = 8193; }, {}, true, false,
       "extrabytes too big, 8193 > 8192"},
      {"first resolution binned", [](auto& p) { p.res[0].numerator = 2; }, {}, true, false, "bad res"},
      {"defres past the list", [](auto& p) { p.defres = 2; }, {}, true, false, "bad defres, 2"},
      {"I/O lines without external trigger", [](auto& p) { p.ioctrol = 2; }, {}, true, false,
       "bad ioctrol, 2"},
      {"two flash partitions", [](auto& p) { p.flash.pop_back(); }, {}, true, false,
       "mandatory flash (sensor, defect pixel, user)"},
      {"flash length off the erase block", [](auto& p) { p.flash[2] = 70000; }, {}, true, true,
       "flash length error, 70000"},
      {"aepercent without peaky", [](auto& p) { p.para.push_back({24, 0, 100, 50}); p.frameinfo.push_back({8, 24}); },
       {}, true, false, "frameinfo missing peaky"},
  });
}

TEST_F(DiscoveryRecordTest, RepairsStayInTheRecord) {
  DescriptionProfile p;
  // Too small an erase block is repaired to 65536, whereas 65636 in the table above is refused.
  p.erase_block = 4096;
  p.flag |= 1ULL << 4;  // monochrome, announcing a mosaic and a tone curve
  // The entries at offsets 0 and -2 are gone from the record afterwards; the other three keep
  // their order.
  p.frameinfo = {{0, 4}, {5, 0}, {2, 8}, {6, -2}, {1, 16}};
  p.defpixelformat = 12;  // bit 53 clear, not an extra format
  // Clears bits 45 to 48. The test later finds bit 45 set, so it was fix_camera that put it there.
  p.flag &= ~(0xFULL << 45);
  const Verdict v = Judge(p);
  ASSERT_TRUE(v.used);
  EXPECT_TRUE(trace_.Contains("fix_camera: bad flash erase block size, fix: 4096, 65536"));
  EXPECT_EQ(v.record.erase_block, 65536u);
  EXPECT_EQ(v.record.bayer, 4);
  EXPECT_EQ(v.record.flag2 & 1u, 0u);
  EXPECT_EQ(v.record.frameinfo, (std::vector<FrameInfoItem>{{0, 4}, {2, 8}, {1, 16}}));
  EXPECT_EQ(v.record.defpixelformat, 0);
  EXPECT_TRUE(trace_.Contains("fix_deffmt: bad default pixel format, force to 0"));
  EXPECT_NE(v.record.flag & (1ULL << 45), 0u);

  // The list reaches the reader only because the default profile is of revision 3.
  p.extra_formats = {12};  // now the camera offers it
  EXPECT_EQ(Judge(p).record.defpixelformat, 12);
}

TEST_F(DiscoveryRecordTest, ThePrivateFlagPassesInconsistentRecordsButNeverUnusableOnes) {
  // Has to come before Judge: without it the letter O in the date below is refused, as the table
  // above shows.
  SetPrivateFlag();
  DescriptionProfile p;
  p.pdate.text = "2024O115";
  p.erase_block = 4096;
  const Verdict v = Judge(p);
  EXPECT_TRUE(v.used);
  EXPECT_EQ(v.record.erase_block, 65536u);

  // The discovery goes on to fix_camera after a failed read under the private flag;
  // a record without resolutions or ranges, or with a foreign header, still goes.
  for (auto change : std::vector<std::function<void(DescriptionProfile&)>>{
           [](auto& q) { q.res.clear(); }, [](auto& q) { q.para.clear(); },
           [](auto& q) { q.header_kind = 2; }}) {
    // Judge cannot be used here, as it would stop after the failed read. The two steps are called
    // by hand, so that fix_camera gets the partly acceptable record and has to refuse it itself.
    DescriptionProfile q;
    change(q);
    const Bytes body = netcamsim::EncodeDescription(q);
    DiscoveryRecord r;
    int hsize = 0;
    EXPECT_FALSE(gige_unpack(r, hsize, body.data(), body.size()));
    EXPECT_FALSE(fix_camera(r, kSender, 7));
  }
  // A read cut short keeps its fresh values: still no resolution, still refused.
  DiscoveryRecord fresh;
  const Bytes body = netcamsim::EncodeDescription({});
  int hsize = 0;
  // Forty bytes end long before the resolutions, so the list in the record is still empty when
  // fix_camera looks at it.
  EXPECT_FALSE(gige_unpack(fresh, hsize, body.data(), 40));
  EXPECT_FALSE(fix_camera(fresh, kSender, 7));
  EXPECT_TRUE(trace_.Contains("fix_camera: unusable record, res = 0"));
}

TEST_F(DiscoveryRecordTest, MissingIdentitiesAreMadeFromTheMacAndTheAdapter) {
  // Hides the outer Case within this test. In the second row the zero MAC gives no serial number,
  // so the sid is just "~3". In the last row the given sid stays, yet the empty sn is still filled
  // from the MAC, with leading zeros kept.
  struct Case {
    std::string sid, sn;
    std::array<uint8_t, 6> mac;
    uint32_t index;
    std::string want_sid, want_sn;
  } cases[] = {
      {"", "", {0x02, 0x4E, 0x43, 0xAB, 0x01, 0xFF}, 5, "024e43ab01ff~5", "024e43ab01ff"},
      {"", "", {0, 0, 0, 0, 0, 0}, 3, "~3", ""},
      {"", "SN9", {1, 2, 3, 4, 5, 6}, 2, "SN9~2", "SN9"},
      {"given", "", {0, 0, 0, 0, 0, 1}, 2, "given", "000000000001"},
  };
  for (const Case& c : cases) {
    DiscoveryRecord r;
    r.sid = c.sid;
    r.sn = c.sn;
    r.mac = c.mac;
    MakeSid(r, kSender, c.index);
    EXPECT_EQ(r.sid, c.want_sid);
    EXPECT_EQ(r.sn, c.want_sn);
    EXPECT_EQ(r.ip, "169.254.77.2");
  }
  // The head alone reads the same identity fields as the whole record.
  const Bytes body = netcamsim::EncodeDescription({});
  DiscoveryRecord head;
  const long used = ReadDiscoveryHead(body.data(), body.size(), head);
  DescriptionOffsets o;
  // Encodes the same default profile again just for its offsets, which therefore fit the body
  // above.
  netcamsim::EncodeDescription({}, &o);
  // The MAC is the last field of the head, so the count ends right after its six bytes.
  EXPECT_EQ(used, long(o.mac + 6));
  EXPECT_EQ(head.sid, "NC4K-000123");
  // One byte short of the whole MAC. Only the result is checked, as head already holds the values
  // of the read before.
  EXPECT_EQ(ReadDiscoveryHead(body.data(), o.mac + 5, head), -1);
}

TEST(StreamPayload, TheLargestPacketTheAdaptersMtuHolds) {
  // The pairs of MTUs that differ by one mark the exact limits: 8800 + 18 + 28 = 8846 holds the
  // large payload and 8845 falls back to 4000; 4000 + 16 + 28 = 4044 holds the middle one and 4043
  // falls back to 1408. With the network bit an MTU of 9000 gives 8000 and not 8800.
  struct Case {
    uint32_t mtu;
    int hsize;
    bool network_bit;
    uint32_t payload;
  } cases[] = {
      {1500, 16, true, 1408},  {9000, 16, false, 8800}, {9000, 16, true, 8000},
      {8500, 18, false, 4000}, {8846, 18, false, 8800}, {8845, 18, false, 4000},
      {4044, 16, true, 4000},  {4043, 16, true, 1408},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StreamPayloadSize(c.mtu, c.hsize, c.network_bit ? 1ULL << 45 : 0), c.payload)
        << c.mtu << " " << c.hsize << " " << c.network_bit;
  }
}

}  // namespace
}  // namespace ostrel

/*
 * Checks how a camera description and its registers turn into a model record, with a simulated
 * camera in place of hardware. Describe() writes the description, loads its registers into a fake
 * port and builds a TLDevXml from the two; the tests then read status() and the resulting values.
 * Further tests call the parser with literal XML, or the format name, unzip and file helpers with
 * tables of cases. The file test needs a writable temporary directory.
 */
#include "description/tl_dev_xml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalogue/trace_capture.h"
#include "description/fake_port.h"
#include "pcisim/description_writer.h"
#include "zip/archive_builder.h"

namespace ostrel {
namespace {

using pcisim::CameraDescription;
using pcisim::FeatureElement;
using testing::RegisterSpacePort;

// Keeps the written text, the port and the parsed result together, so a test can still look at
// what the camera was given after it has been parsed. xml stays null until Describe() has run the
// tweak.
struct Described {
  pcisim::WrittenDescription written;
  RegisterSpacePort port;
  std::unique_ptr<TLDevXml> xml;
};

std::unique_ptr<Described> Describe(const CameraDescription& camera, std::function<void(Described&)> tweak = {}) {
  auto d = std::make_unique<Described>();
  d->written = pcisim::WriteDescription(camera);
  d->port.StoreAll(d->written.registers);
  // Runs after the registers are stored and before the parse, the one point where a test can edit
  // the text or make a register read fail and have the constructor see it.
  if (tweak) tweak(*d);
  d->xml = std::make_unique<TLDevXml>(d->written.xml, d->port.Reader());
  return d;
}

TEST(CameraDescription, PixelFormatsGiveCodesFlagsAndPattern) {
  struct Case {
    std::vector<std::string> formats;
    std::vector<uint8_t> codes;
    uint64_t flags;
    uint8_t pattern;
  };
  // In these rows an 8-bit format brings 0x80000000, 10 bits 0x1000, 12 bits 0x2000, 14 bits
  // 0x4000 and 16 bits 0x8000. A packed format sets its own high bit and not 0x2000, as the
  // BayerGB row shows. Mono rows add 0x10. The last row lists Mono10 twice and expects code 1
  // once.
  const Case cases[] = {
      {{"Mono8", "Mono12", "Mono12Packed"}, {0, 2, 12}, 0x10 | 0x80000000ULL | 0x2000 | 0x20000000000000ULL, 4},
      {{"BayerRG8", "BayerRG12"}, {0, 2}, 0x80000000ULL | 0x2000, 1},
      {{"BayerGB16", "BayerGB12Packed"}, {4, 12}, 0x8000 | 0x20000000000000ULL, 0},
      {{"Mono10", "Mono14", "Mono10"}, {1, 3}, 0x10 | 0x1000 | 0x4000, 4},
  };
  for (const Case& c : cases) {
    auto d = Describe({.pixel_formats = c.formats});
    ASSERT_EQ(d->xml->status(), S_OK) << c.formats[0];
    EXPECT_EQ(d->xml->formats(), c.codes) << c.formats[0];
    // The mask keeps the mono, packed and depth bits, so other capabilities of the simulated
    // camera do not disturb the comparison.
    EXPECT_EQ(d->xml->model().info.flag & (0x10 | 0x20000000000000ULL | 0x8000F000ULL), c.flags) << c.formats[0];
    EXPECT_EQ(d->xml->model().bayer, c.pattern) << c.formats[0];
    // The default format is the first usable one in document order, not the lowest or the deepest:
    // BayerGB16 listed first gives 4.
    EXPECT_EQ(d->xml->model().defpixelformat, c.codes[0]);
  }
}

TEST(CameraDescription, UnusableFormatsRefuseTheCamera) {
  // Neither name yields a raw format code, and a camera left with no format is refused as a whole.
  auto d = Describe({.pixel_formats = {"RGB8", "YUV422"}});
  EXPECT_EQ(d->xml->status(), E_INVALIDARG);
}

TEST(CameraDescription, IdentityAndModelValues) {
  CameraDescription camera;
  camera.conversion_gains = {"LCG", "HCG", "HDR"};
  camera.extra = {
      {.tag = "IntReg", .name = "HorizontalMultiROINumber", .address = 0x30000, .children = "<Max>4</Max>"},
      {.tag = "IntReg", .name = "VerticalMultiROINumber", .address = 0x30008, .children = "<Max>3</Max>"},
      {.tag = "IntReg", .name = "MultiROIInc", .address = 0x30010, .children = "<Value>32</Value>"},
      {.tag = "IntReg", .name = "Heat", .address = 0x30018, .children = "<Max>10</Max>"},
  };
  auto d = Describe(camera);
  ASSERT_EQ(d->xml->status(), S_OK);
  const ModelRecord& m = d->xml->model();
  EXPECT_EQ(d->xml->fpga_version(), "1.2.12345678");
  EXPECT_STREQ(m.info.name, "SimPCIe-C64");
  EXPECT_STREQ(m.cls, "SIMPCIE64");
  EXPECT_EQ(d->xml->device_id(), "SIM000001");
  EXPECT_EQ(m.restab[0].width, 64u);
  EXPECT_EQ(m.restab[0].height, 48u);
  EXPECT_EQ(m.info.flag & 0x8000004003000000ULL, 0x8000004003000000ULL);
  EXPECT_EQ(m.info.flag & 0x800000000ULL, 0x800000000ULL) << "HDR conversion gain entry";
  EXPECT_EQ(m.info.flag & 0x4000000ULL, 0x4000000ULL);
  EXPECT_EQ(m.info.flag & 0x8000000000ULL, 0x8000000000ULL) << "heater";
  EXPECT_EQ(m.info.flag & 0x1, 0x1u) << "a CMOS sensor";
  EXPECT_EQ(m.defexpo, 10000u) << "default outside the range";
  EXPECT_EQ(m.defgain, 100u) << "default outside the range is the minimum";
  // The two Max values multiplied: 4 horizontal by 3 vertical regions.
  EXPECT_EQ(m.roinum, 12u);
  // The Value of 32 replaces the initial 64, while the next two still equal the initial 16 and 4
  // of their members.
  EXPECT_EQ(d->xml->multi_roi_inc(), 32u);
  EXPECT_EQ(d->xml->sequencer_inc(), 16u);
  EXPECT_EQ(d->xml->io_inc(), 4u);
  EXPECT_EQ(m.info.maxspeed, 9u);
  EXPECT_EQ(m.info.preview, 1u);
  EXPECT_EQ(m.aedelay, 3u);
}

TEST(CameraDescription, SensorTypes) {
  struct Case {
    uint32_t current;
    uint64_t flags;
  };
  // Entries in writer order: 0 ProgressiveCMOS, 1 GlobalShutterCMOS.
  for (const Case& c : {Case{0, 0x1}, Case{1, 0x1000000001ULL}}) {
    CameraDescription camera;
    auto d = Describe(camera, [&](Described& s) {
      // The search text includes the closing Value, so the current value is replaced and not the
      // value of an entry. Entry 1 must set 0x1000000000 on top of the 0x1 that both sensor types
      // share.
      const std::string from = "<EnumEntry Name=\"GlobalShutterCMOS\"><Value>1</Value></EnumEntry><Value>0</Value>";
      const size_t at = s.written.xml.find(from);
      ASSERT_NE(at, std::string::npos);
      s.written.xml.replace(at, from.size(),
                            "<EnumEntry Name=\"GlobalShutterCMOS\"><Value>1</Value></EnumEntry><Value>" +
                                std::to_string(c.current) + "</Value>");
    });
    EXPECT_EQ(d->xml->model().info.flag & 0x1000000007ULL, c.flags) << c.current;
  }
}

TEST(CameraDescription, BinningNamesDoNotDependOnTheTrace) {
  g_private_flag = 0;
  auto d = Describe({.binning = {"1x1", "2x2", "4x4"}});
  ASSERT_EQ(d->xml->status(), S_OK);
  // The names come back in entry order, so index 2 is the third entry.
  ASSERT_EQ(d->xml->binning_names().size(), 3u);
  EXPECT_EQ(*d->xml->binning_names()[2], "4x4");
  ASSERT_EQ(d->xml->binning_mode_names().size(), 1u);
  EXPECT_EQ(*d->xml->binning_mode_names()[0], "Skip");
}

TEST(CameraDescription, FailedReadsRefuseTheCamera) {
  // The model text cannot be read: an empty name refuses, not a name of zeros.
  auto d = Describe({}, [](Described& s) { s.port.fail_reads_at = s.written.AddressOf("DeviceModelName"); });
  EXPECT_EQ(d->xml->status(), E_INVALIDARG);
  EXPECT_TRUE(d->xml->model_name().empty());

  // Unlike the unreadable name above, a failed sensor size read hands the port's own code through
  // unchanged. The code has its top bit set, so it is negative as an HRESULT and the camera is
  // refused.
  auto w = Describe({}, [](Described& s) {
    s.port.fail_reads_at = s.written.AddressOf("SensorWidth");
    s.port.fail_code = HRESULT(0x8001011Fu);
  });
  EXPECT_EQ(w->xml->status(), HRESULT(0x8001011Fu));
}

TEST(CameraDescription, ATextRegisterLongerThan64KiBIsRefused) {
  CameraDescription camera;
  auto d = Describe(camera, [](Described& s) {
    const std::string from = "<Address>0x" ;
    const size_t model = s.written.xml.find("Name=\"DeviceModelName\"");
    // The search starts at the model name's element so that its own length is changed; the 19
    // replaced characters are exactly the old Length element. The parser refuses only a zero
    // length for text, so 70000 gets past it and must be stopped when the text is read.
    const size_t length = s.written.xml.find("<Length>64</Length>", model);
    s.written.xml.replace(length, 19, "<Length>70000</Length>");
  });
  EXPECT_EQ(d->xml->status(), E_INVALIDARG);
  RegisterSpacePort port;
  std::string text = "x";
  EXPECT_EQ(TLReadString(port.Reader(), text, 0, 70000), E_INVALIDARG);
  // The length is checked before the port is touched, so an oversized request costs no register
  // read.
  EXPECT_EQ(port.reads, 0u);
}

TEST(CameraDescription, WithoutClsNameOrSensorSize) {
  // The XML itself is valid here and Width is a known feature; it is the absent ClsName that gives
  // E_NOTIMPL, a different code from the zero sensor width below.
  TLDevXml no_cls("<RegisterDescription><IntReg Name=\"Width\"><Address>4</Address></IntReg></RegisterDescription>",
                  RegisterSpacePort().Reader());
  EXPECT_EQ(no_cls.status(), E_NOTIMPL);
  auto zero = Describe({.sensor_width = 0});
  EXPECT_EQ(zero->xml->status(), E_INVALIDARG);
}

TEST(CameraDescription, FeatureMaskBits) {
  TLXml xml("<RegisterDescription>"
            "<Boolean Name=\"TailLight\"><Address>4</Address></Boolean>"
            "<IntReg Name=\"Uptime\"><Address>8</Address></IntReg>"
            "<Boolean Name=\"SequencerMode\"><Address>12</Address></Boolean>"
            "<Boolean Name=\"UARTEnable\"><Address>16</Address></Boolean>"
            "<IntReg Name=\"Sharpen\"><Address>20</Address></IntReg>"
            "</RegisterDescription>",
            kDeviceFeatures);
  // Five features, five bits. No port is involved: the presence of a node decides, not the value
  // in its register.
  EXPECT_EQ(FeatureMask(xml), 0x10u | 0x4000000u | 0x10000000u | 0x20000000u | 0x8u);
}

TEST(CameraDescription, PixelFormatNames) {
  struct Case {
    uint8_t code, pattern;
    const char* name;  // null: none
  };
  // Codes 15 and 18 give names without a pattern prefix. An unknown pattern (5) or an unknown code
  // (5, 13) gives no name.
  const Case cases[] = {
      {2, 1, "BayerRG12"}, {12, 1, "BayerRG12Packed"}, {0, 4, "Mono8"},   {12, 4, "Mono12Packed"},
      {4, 3, "BayerGR16"}, {15, 0, "HDR10HL"},         {18, 4, "HDR14HL"}, {0, 5, nullptr},
      {5, 4, nullptr},     {13, 1, nullptr},
  };
  for (const Case& c : cases) {
    const auto name = PixelFormatName(c.code, c.pattern);
    if (c.name == nullptr) {
      EXPECT_FALSE(name.has_value()) << int(c.code) << "/" << int(c.pattern);
    } else {
      EXPECT_EQ(name.value_or(""), c.name);
    }
  }
}

TEST(CameraDescription, UnzipRefusesBrokenArchives) {
  using zip::testing::ArchiveEntry;
  const std::string xml(5000, 'x');
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;
    bool ok;
  };
  // Only the first entry counts, so an empty one fails even though a good one follows. The third
  // row holds 5000 bytes but declares 17 MiB.
  const Case cases[] = {
      {"a whole archive", {ArchiveEntry{.data = xml}}, true},
      {"first entry empty", {ArchiveEntry{.data = ""}, ArchiveEntry{.data = xml}}, false},
      {"declares 17 MiB", {ArchiveEntry{.data = xml, .declared_size = 17u << 20}}, false},
      {"CRC mismatch", {ArchiveEntry{.data = xml, .declared_crc = 7}}, false},
  };
  for (const Case& c : cases) {
    // The old content shows that a refused archive clears the output instead of leaving it
    // untouched.
    std::string out = "stale";
    EXPECT_EQ(unzip(zip::testing::BuildArchive(c.entries), out), c.ok) << c.what;
    EXPECT_EQ(out, c.ok ? xml : "") << c.what;
  }
}

// A description file named by a device: only a plain file of a bounded size is read;
// a pipe (which would block), a device file, a folder or a huge file give nothing.
TEST(DescriptionFile, OnlyAPlainFileOfBoundedSizeIsRead) {
  const char* base = std::getenv("OSTREL_TEST_TMP");
  // The process id keeps test runs that happen at the same time apart; the remove below clears
  // what an earlier run with the same id left behind.
  const std::filesystem::path dir = std::filesystem::path(base != nullptr && *base ? base : "/tmp") /
                                    ("description_file." + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string plain = (dir / "camera.xml").string();
  std::ofstream(plain, std::ios::binary) << "<RegisterDescription/>";
  const std::string fifo = (dir / "pipe.xml").string();
  // Opening a pipe for reading normally waits for a writer, and none exists here, so a plain
  // blocking open would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = (dir / "huge.xml").string();
  {
    std::ofstream(huge, std::ios::binary) << "<";
    std::filesystem::resize_file(huge, kMaxDescriptionFile + 1);  // sparse
  }
  const std::string at_limit = (dir / "limit.xml").string();
  {
    std::ofstream(at_limit, std::ios::binary) << "<";
    std::filesystem::resize_file(at_limit, kMaxDescriptionFile);
  }
  struct Case {
    std::string path;
    size_t size;
  };
  // 22 is the length of the text written to camera.xml. The limit is inclusive: 67108864 bytes are
  // read, one byte more gives nothing.
  const Case cases[] = {
      {plain, 22}, {fifo, 0}, {huge, 0}, {at_limit, size_t(kMaxDescriptionFile)}, {"/dev/zero", 0},
      {dir.string(), 0}, {(dir / "missing.xml").string(), 0},
  };
  for (const Case& c : cases) {
    std::string text = "stale";
    ReadFileText(c.path.c_str(), text);
    EXPECT_EQ(text.size(), c.size) << c.path;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ostrel

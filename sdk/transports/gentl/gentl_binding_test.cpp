// The binding below the manager: result-code mapping, producer kinds, and fetching a
// description through a port URL of the simulated producer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/log/trace_log.h"
#include "gentl/gentl_test_support.h"
#include "gentl/getxml.h"
#include "zip/archive_builder.h"

namespace ostrel {
namespace {

using testing::BoundProducer;
using testing::GentlScratch;
using testing::ProducerCopy;

// Besides the mapped codes, the rows cover both ends of the range and gaps such as -1012 and
// -1018, which must fall back to 0x80004005. Results are compared as uint32_t so that the expected
// values can be written as plain hexadecimal.
TEST(MapGenTLError, EveryRowOfTheTable) {
  const struct {
    GC_ERROR code;
    uint32_t hr;
  } rows[] = {
      {0, 0},           {1, 1},           {0x7FFFFFFF, 0x7FFFFFFF}, {-1022, 0x800700AA}, {-1004, 0x800700AA},
      {-1021, 0x8007000E}, {-1020, 0x8007000E}, {-1019, 0x80070057}, {-1017, 0x80070057}, {-1016, 0x80070057},
      {-1015, 0x80070057}, {-1013, 0x80070057}, {-1009, 0x80070057}, {-1007, 0x80070057}, {-1006, 0x80070057},
      {-1014, 0x8000000A}, {-1008, 0x8000000A}, {-1011, 0x8001011F}, {-1010, 0x8007001F}, {-1005, 0x80070005},
      {-1003, 0x80004001}, {-1002, 0x8000FFFF}, {-1001, 0x80004005}, {-1012, 0x80004005}, {-1018, 0x80004005},
      {-1023, 0x80004005}, {-1024, 0x80004005}, {-1, 0x80004005},    {-1000, 0x80004005}, {INT32_MIN, 0x80004005},
  };
  for (const auto& r : rows) EXPECT_EQ(uint32_t(MapGenTLError(r.code)), r.hr) << r.code;
}

TEST(ProducerKind, TheFileNameDecides) {
  const struct {
    const char* path;
    bool active_silicon, itk;
  } cases[] = {
      {"/opt/x/TLActiveSilicon.cti", true, false},
      {"/opt/x/tlactivesiliconcxp.cti", true, false},
      {"TLACTIVESILICON", true, false},
      {"/opt/x/MyTLActiveSilicon.cti", false, false},
      {"/opt/TLActiveSilicon/producer.cti", false, false},
      {"/opt/x/TLActiveSilico", false, false},
      {"/opt/x/ItkGenTL.cti", false, true},
      {"/opt/x/itk.cti", false, true},
      {"/opt/Itk/gentl.cti", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsActiveSiliconProducer(c.path), c.active_silicon) << c.path;
    EXPECT_EQ(IsItkProducer(c.path), c.itk) << c.path;
  }
}

TEST(FileUrlPath, SchemeQueryAndEscapes) {
  const struct {
    const char* url;
    const char* path;
  } cases[] = {
      {"file:///tmp/a%20b.xml", "/tmp/a b.xml"},
      {"file:///tmp/a.zip?SchemaVersion=1.0.0", "/tmp/a.zip"},
      {"file:relative.xml", "relative.xml"},
      {"file:/tmp/x%2", "/tmp/x\x02"},
      {"file:/tmp/x%zz%20", "/tmp/x%zz%20"},
      {"file:/tmp/x%00%20", "/tmp/x%00%20"},
      {"file:/tmp/%41%42", "/tmp/AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUrlPath(c.url), c.path) << c.url;
}

TEST(DumpFileName, OnlyAPlainBaseName) {
  EXPECT_EQ(DumpFileName("camera.zip"), "camera.zip");
  // Names that are empty, mean a directory or contain a slash give nullopt, so a name taken from a
  // URL cannot lead out of the dump folder.
  for (const char* refused : {"", ".", "..", "../x", "/etc/passwd", "a/b.zip"})
    EXPECT_EQ(DumpFileName(refused), std::nullopt) << refused;
}

// getxml against a device of the simulated producer whose URL and memory a case sets.
class GetXml : public ::testing::Test {
 protected:
  GetXml() : producer_(ProducerCopy("getxml.cti")) {
    producer_.sim.AddInterface("if0", "CXP");
  }
  // The dump test changes this process-wide flag; restoring it here keeps the change from reaching
  // later tests, even when an assertion ends the test early.
  ~GetXml() override { g_private_flag = saved_flag_; }
  // A device serving `url` with `bytes` at `address`; answers what getxml fetches.
  std::string Fetch(const std::string& url, uint64_t address = 0, const std::vector<uint8_t>& bytes = {},
                    const std::string& dump_folder = {}) {
    producer_.sim.AddBareDevice("if0", "dev", url);
    if (!bytes.empty()) producer_.sim.WriteMemory("dev", 0, address, bytes);
    // EXPECT is used because a fatal ASSERT returns without a value, which a function returning a
    // string cannot do.
    EXPECT_TRUE(producer_.Open("dev"));
    // Clears whatever opening the device logged, so Reads() shows only the port reads that getxml
    // makes.
    producer_.sim.ClearLog();
    return getxml(producer_.f, producer_.port, dump_folder);
  }
  std::vector<std::string> Reads() const { return producer_.sim.Calls("GCReadPort"); }

  BoundProducer producer_;
  uint32_t saved_flag_ = g_private_flag.load();
};

// An array rather than a pointer, so sizeof gives its size including the terminator. The text
// itself has 22 characters, which is the hexadecimal 16 in the URLs below.
constexpr char kText[] = "<RegisterDescription/>";

TEST_F(GetXml, LocalUrlInCapitalsReadsAndUnzips) {
  std::vector<uint8_t> archive = zip::testing::BuildArchive("desc.xml", kText);
  // Guards the resize below, which would cut off the end of a larger archive instead of padding
  // it.
  ASSERT_LE(archive.size(), 0x2F0u);
  archive.resize(0x2F0, 0);  // what follows the archive in the device's memory
  // Address and length in the URL are hexadecimal without a prefix: 1000 is 0x1000 and 2F0 is 752
  // bytes, fetched in a single read. The archive must still open with zero bytes after its end.
  EXPECT_EQ(Fetch("LOCAL:desc.zip;1000;2F0", 0x1000, archive), kText);
  EXPECT_EQ(Reads(), (std::vector<std::string>{"GCReadPort address=0x1000 size=752"}));
}

TEST_F(GetXml, UnzippedLocalFilesAreTakenAsRead) {
  const std::vector<uint8_t> bytes(kText, kText + sizeof kText - 1);
  EXPECT_EQ(Fetch("local:desc.xml;20;16", 0x20, bytes), kText);
}

TEST_F(GetXml, ShortOrForeignUrlsGiveNothing) {
  // The cases are a missing length, an address with stray characters, a zero length, a capital
  // FILE scheme, an unsupported scheme and an empty URL. Unlike LOCAL, FILE is not accepted in
  // capitals. Each must be refused from the text alone, before the port is touched.
  for (const char* url : {"local:desc.zip;1000", "local:desc.zip;10zz;20", "local:desc.zip;1000;0", "FILE:///tmp/x",
                          "http://camera/desc.zip", ""}) {
    EXPECT_EQ(Fetch(url), "") << url;
    EXPECT_TRUE(Reads().empty()) << url;
  }
}

TEST_F(GetXml, ALengthAboveTheBoundIsRefusedBeforeAnyRead) {
  // The length is hexadecimal too. It comes from the device, so it has to be checked before it
  // decides how much is read.
  EXPECT_EQ(Fetch("local:desc.zip;0;1100000"), "");  // 17 MiB
  EXPECT_TRUE(Reads().empty());
}

TEST_F(GetXml, AFailedOrBrokenReadGivesNothing) {
  producer_.sim.Fail("GCReadPort", 0, GC_ERR_IO);
  EXPECT_EQ(Fetch("local:desc.xml;0;10"), "");
  // Code 0 stands for success and replaces the failure set above, so the second fetch gets its 64
  // bytes and fails at unpacking instead.
  producer_.sim.Fail("GCReadPort", 0, 0);
  EXPECT_EQ(Fetch("local:desc.zip;0;40", 0, std::vector<uint8_t>(0x40, 0x55)), "") << "no archive";
}

TEST_F(GetXml, AnOverstatedUrlSizeIsReadOnlyAsFarAsAsked) {
  producer_.sim.Oversize(true);
  const std::vector<uint8_t> bytes(kText, kText + sizeof kText - 1);
  EXPECT_EQ(Fetch("local:desc.xml;20;16", 0x20, bytes), kText);
  // "local:" takes 6 characters, so the cut at 511 keeps 505 of the 600 letters and loses both
  // semicolons with their numbers. The URL then has no address or length and is refused.
  const std::string long_url = "local:" + std::string(600, 'a') + ";20;16";
  EXPECT_EQ(Fetch(long_url, 0x20, bytes), "") << "cut at 511 characters: no address and length";
}

TEST_F(GetXml, FileUrlsReadTheFileWithEscapesDecoded) {
  const std::string dir = GentlScratch("file url");
  std::ofstream(dir + "/my desc.xml", std::ios::binary) << kText;
  const std::vector<uint8_t> archive = zip::testing::BuildArchive("inner.xml", kText);
  std::ofstream(dir + "/zipped.zip", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                             std::streamsize(archive.size()));
  // The directory name contains a space on purpose; it must be escaped in the URL and decoded
  // again before the file can be opened.
  std::string escaped = dir;
  escaped.replace(escaped.find(' '), 1, "%20");
  EXPECT_EQ(Fetch("file://" + escaped + "/my%20desc.xml?SchemaVersion=1.1"), kText);
  // The archive member is called inner.xml, unlike the archive itself, so the text is found
  // without the two names matching.
  EXPECT_EQ(Fetch("file://" + escaped + "/zipped.zip"), kText);
  EXPECT_EQ(Fetch("file://" + escaped + "/missing.xml"), "");
}

TEST_F(GetXml, TheDumpIsSavedUnderTheBaseNameOnly) {
  g_private_flag = kFlagDumpGenTL;
  const std::string root = GentlScratch("dump");
  const std::string folder = root + "/library";
  // Removes what an earlier run left behind; the file count at the end is right only if the folder
  // starts empty.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> bytes(kText, kText + sizeof kText - 1);
  EXPECT_EQ(Fetch("local:saved.xml;20;16", 0x20, bytes, folder), kText);
  std::ifstream saved(folder + "/saved.xml", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), kText);

  // Neither name may be used for a dump, yet the fetch still returns the text: saving is a side
  // effect whose refusal must not lose the description.
  for (const char* url : {"local:../x;20;16", "local:.;20;16"}) {
    EXPECT_EQ(Fetch(url, 0x20, bytes, folder), kText) << url;
  }
  // The folder lies one level below root, so "../x" would land exactly here.
  EXPECT_FALSE(std::filesystem::exists(root + "/x")) << "written outside the library's folder";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  // Only saved.xml may be present; the two refused names must not have left a file under some
  // other name either.
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace ostrel

/*
 * Feeds damaged files to the open functions and impossible requests to the save function, and
 * checks that each fails with null or 0, an error text and no leftovers. The damaged files are
 * made by saving good ones and then halving them or overwriting their size fields, so the rest of
 * each file stays plausible. A last test makes a save fail halfway in a child process, to show
 * that the file already there survives.
 */
#include "rastio/rastio_test_support.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

// Under AddressSanitizer any allocation above 64 MiB aborts the test: a damaged header
// must never make Rastio allocate what it claims before the bytes are there.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64"; }

namespace {

using namespace rastio_test;

// The small block goes into every fixture, so a failed open also has a block it could wrongly hand
// out where the format keeps one. EXPECT is used because the ASSERT macros cannot return from a
// function with a result.
Bytes SavedFile(const std::filesystem::path& dir, const char* name, uint16_t bitCount, uint32_t tftForm = 0) {
  const std::string path = (dir / name).string();
  DibPtr pic = MakePicture(40, 30, bitCount, false, 8);
  ImageInfo save{};
  save.tftForm = tftForm;
  std::vector<uint8_t> block(64, 3);
  save.measurementBlock = block.data();
  save.measurementSize = uint32_t(block.size());
  rastio::SetFieldText(save.cameraModel, "Model");
  EXPECT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;
  return ReadFile(path);
}

// Overwrites four bytes in place, highest byte first, so b must already reach at + 4. 100000 is
// 0x000186A0 and is written as 00 01 86 A0; PutLe32 writes the same bytes in reverse.
void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
void PutLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A minimal uncompressed grey TIFF whose directory claims width x height.
Bytes TiffClaiming(uint32_t width, uint32_t height) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Entries are tag, type and value in ascending tag order, as TIFF requires. Type 4 is a 32-bit
  // value and type 3 a 16-bit one; in little-endian order a short value sits in the first two of
  // the four value bytes, so writing 32 bits suits both.
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},   {259, 3, 1},   {262, 3, 1},
                 {273, 4, 200},   {277, 3, 1},      {278, 4, height}, {279, 4, 16}};
  rastio::AppendLe16(b, uint16_t(std::size(entries)));
  for (const auto& e : entries) {
    rastio::AppendLe16(b, e.tag);
    rastio::AppendLe16(b, e.type);
    rastio::AppendLe32(b, 1);
    rastio::AppendLe32(b, e.value);
  }
  rastio::AppendLe32(b, 0);
  // The directory ends at 8 + 2 + 9 * 12 + 4 = 122. The strip is declared at 200 with 16 bytes, so
  // 216 bytes make the file complete except for the picture size it claims.
  b.resize(216, 0x80);
  return b;
}

struct ErrorCase {
  const char* name;
  Bytes bytes;
  const char* ext;
};

std::vector<ErrorCase> DamagedFiles() {
  const auto dir = ScratchDir("errors_fixtures");
  std::vector<ErrorCase> cases;
  // Takes its argument by value, so the resize shortens a copy.
  auto half = [](Bytes b) {
    b.resize(b.size() / 2);
    return b;
  };
  cases.push_back({"truncated jpeg", half(SavedFile(dir, "a.jpg", 24)), "jpg"});
  cases.push_back({"truncated png", half(SavedFile(dir, "a.png", 24)), "png"});
  cases.push_back({"truncated tiff", half(SavedFile(dir, "a.tif", 24)), "tif"});
  cases.push_back({"truncated bmp", half(SavedFile(dir, "a.bmp", 24)), "bmp"});
  cases.push_back({"truncated tft plain", half(SavedFile(dir, "p.tft", 24, 0)), "tft"});
  cases.push_back({"truncated tft packed", half(SavedFile(dir, "k.tft", 24, 1)), "tft"});
  cases.push_back({"truncated tft jpeg", half(SavedFile(dir, "j.tft", 24, 2)), "tft"});

  Bytes png = SavedFile(dir, "b.png", 24);
  // The PNG width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
  // at 16; the height is at 20. 100000 x 100000 is 10^10 pixels, above the default limit of 2^31.
  PutBe32(png, 16, 100000);
  PutBe32(png, 20, 100000);
  cases.push_back({"png claiming 100000 x 100000", png, "png"});
  // A text chunk right after IHDR that claims 700 MB of a file of a few hundred bytes.
  Bytes overrun = SavedFile(dir, "c.png", 24);
  const Bytes text = {0x2B, 0, 0, 0x9B, 'z', 'T', 'X', 't', 'R', 'a', 'w', 0, 0, 0x78, 0xDA};
  // Offset 33 is the end of IHDR: 8 bytes of signature plus 4 length, 4 type, 13 data and 4
  // checksum.
  overrun.insert(overrun.begin() + 33, text.begin(), text.end());
  cases.push_back({"png chunk claiming more than the file", overrun, "png"});
  Bytes bmp = SavedFile(dir, "b.bmp", 24);
  // The BMP width comes after the 14-byte file header and the 4-byte header size, at 18, and the
  // height at 22. The plain TFT form below starts like a BMP, so the same offsets serve there.
  PutLe32(bmp, 18, 100000);
  PutLe32(bmp, 22, 100000);
  cases.push_back({"bmp claiming 100000 x 100000", bmp, "bmp"});
  cases.push_back({"tiff claiming 100000 x 100000", TiffClaiming(100000, 100000), "tif"});
  Bytes tft = SavedFile(dir, "b.tft", 24, 0);
  PutLe32(tft, 18, 100000);
  PutLe32(tft, 22, 100000);
  cases.push_back({"tft claiming 100000 x 100000", tft, "tft"});
  Bytes jpeg = SavedFile(dir, "b.jpg", 24);
  // Starts after the two-byte start marker. From the marker at i, two length bytes and one
  // precision byte precede the height at i + 5 and the width at i + 7, and the bound i + 8 keeps
  // the last write inside the file.
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // baseline frame header: 16-bit sizes
      jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = 0xFF;
      break;
    }
  }
  cases.push_back({"jpeg claiming 65535 x 65535", jpeg, "jpg"});
  const std::string fits = "SIMPLE  =                    T / not a picture Rastio reads";
  cases.push_back({"unknown extension", Bytes(fits.begin(), fits.end()), "fits"});
  // The data pointer of an empty vector may be null, so the memory variant of this case can pass
  // null with size 0 and still expects an error text.
  cases.push_back({"empty file", Bytes(), "png"});
  return cases;
}

TEST(OpenErrors, DamagedFilesGiveNullAndAnErrorText) {
  const auto dir = ScratchDir("errors_open");
  for (const ErrorCase& c : DamagedFiles()) {
    const auto path = dir / (std::string("damaged.") + c.ext);
    WriteFile(path, c.bytes);
    for (bool fromMemory : {false, true}) {
      OwnedInfo info;
      info.info.measurementSize = 1;
      BITMAPINFOHEADER* dib = fromMemory ? Rastio_OpenMemory(c.bytes.data(), c.bytes.size(), &info.info)
                                         : Rastio_Open(path.c_str(), &info.info);
      EXPECT_EQ(dib, nullptr) << c.name << (fromMemory ? " (memory)" : " (file)");
      // Does nothing when the open failed as expected, and avoids a leak when it did not.
      Rastio_Free(dib);
      EXPECT_GT(std::strlen(info.info.errorText), 0u) << c.name;
      EXPECT_EQ(info.info.measurementBlock, nullptr) << c.name;
    }
  }
}

TEST(OpenErrors, AMissingFileNamesTheProblem) {
  OwnedInfo info;
  EXPECT_EQ(Rastio_Open("/nonexistent-folder/picture.png", &info.info), nullptr);
  // This is the system's text for a path that does not exist, so the cause has to reach the
  // caller. The two calls below pass a null info and must fail without writing a text.
  EXPECT_NE(std::string(info.info.errorText).find("No such file"), std::string::npos) << info.info.errorText;
  EXPECT_EQ(Rastio_Open(nullptr, nullptr), nullptr);
  EXPECT_EQ(Rastio_OpenMemory(nullptr, 10, nullptr), nullptr);
}

TEST(SaveErrors, RefusedSavesLeaveNoFile) {
  const auto dir = ScratchDir("errors_save");
  DibPtr pic24 = MakePicture(8, 8, 24);
  DibPtr pic32 = MakePicture(8, 8, 32);
  // JPEG ends at 65,500 pixels a side: the encoder's own error path.
  DibPtr tooWide = MakePicture(65501, 1, 24, false, 1);
  struct Case {
    const char* what;
    const char* name;
    const BITMAPINFOHEADER* dib;
    uint32_t format;
    uint32_t tftForm;
  };
  // Copies the header alone, without pixels behind it, so the save must refuse the bit count
  // before it reads any pixel.
  BITMAPINFOHEADER broken = *pic24;
  broken.biBitCount = 17;
  // Format 0 lets the extension decide. The two entries with a number use a .png name, so they
  // show that the number wins over a usable extension.
  const Case cases[] = {
      {"unknown extension", "x.fits", pic24.get(), 0, 0},
      {"camera raw", "x.cr2", pic24.get(), 0, 0},
      {"raw format number", "x.png", pic24.get(), RASTIO_FMT_CAMERA_RAW, 0},
      {"format number without a record", "w.png", pic24.get(), 7, 0},
      {"32-bit TFT", "x.tft", pic32.get(), 0, 1},
      {"TFT form 3", "y.tft", pic24.get(), 0, 3},
      {"no picture", "x.png", nullptr, 0, 0},
      {"bad header", "z.png", &broken, 0, 0},
      {"missing folder", "no-folder/x.png", pic24.get(), 0, 0},
      {"JPEG wider than 65,500", "wide.jpg", tooWide.get(), 0, 0},
  };
  for (const Case& c : cases) {
    ImageInfo info{};
    info.SetFormatNumber(c.format);
    info.tftForm = c.tftForm;
    const auto path = dir / c.name;
    EXPECT_EQ(Rastio_Save(path.c_str(), c.dib, &info), 0) << c.what;
    EXPECT_GT(std::strlen(info.errorText), 0u) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Saving over a file in a process that cannot write that much: the save fails and the
// previous file keeps its bytes.
TEST(AtomicSave, AFailedSaveKeepsThePreviousFile) {
  const auto dir = ScratchDir("errors_atomic");
  const auto path = dir / "keep.png";
  DibPtr small = MakePicture(8, 8, 24);
  ASSERT_NE(Rastio_Save(path.c_str(), small.get(), nullptr), 0);
  const Bytes before = ReadFile(path);
  DibPtr big = MakePicture(300, 200, 48);  // encodes far above the limit below

  // The file size limit holds for the whole process, so it is set in a child and the test runner
  // keeps its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    ImageInfo info{};
    const int saved = Rastio_Save(path.c_str(), big.get(), &info);
    // _exit ends the child without running the parent's exit handlers or flushing its copied
    // output buffers. Status 0 means that the save failed and left a text.
    _exit(saved == 0 && std::strlen(info.errorText) > 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail with an error text";
  EXPECT_EQ(ReadFile(path), before);
  size_t files = 0;
  // Each comparison adds 1 for an entry other than the target, so a temporary file under any name
  // is counted.
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.path() != path;
  EXPECT_EQ(files, 0u) << "no temporary file remains";

  // Without the limit the same save replaces the file.
  ASSERT_NE(Rastio_Save(path.c_str(), big.get(), nullptr), 0);
  EXPECT_NE(ReadFile(path), before);
}

}  // namespace

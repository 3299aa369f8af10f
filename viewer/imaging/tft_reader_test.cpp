/*
 * Feeds TFT files built in memory to the reader and checks the picture, the message and the exact
 * sequence of calls on the view. The files come either from tft::Write or from small writers below
 * that lay out the bytes themselves, so a mistake shared by tft::Write and the reader still shows.
 * RecordingSink stands in for the view, and Open joins it to a file and returns everything the run
 * left behind. The image memory budget is shared by the whole process, so a test that lowers it
 * has to put it back.
 */
#include "imaging/tft_reader.h"

#include "imaging/dib_fixtures.h"
#include "imaging/memory_budget.h"
#include "imaging/picture_readers.h"
#include "rastio/tft_format.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// Records every call the reader makes, in order, and keeps what it was given.
class RecordingSink : public TftViewSink {
 public:
  // Compared as a whole list, so an extra, missing or swapped call fails a test.
  std::vector<std::string> calls;
  Dib dib;
  Bytes block;
  // Set by the two file forms only; a packed block arrives as a buffer and leaves this at 0.
  uint64_t blockOffset = 0;
  // The answer LoadFromBuffer gives; 0.5 is large enough for the reader to pass it on to
  // SetResolution.
  double containerResolution = 0.5;
  double resolution = 0;
  // None of the forms 0 to 2, so a missing SetTftForm call cannot look like a plain file.
  uint32_t form = 99;

  void SetTftForm(uint32_t f) override {
    form = f;
    calls.push_back("form");
  }
  void ClearImageInfo() override { calls.push_back("clear"); }
  TftZoom CalcFitZoom(int w, int h) override {
    calls.push_back("fit " + std::to_string(w) + "x" + std::to_string(h));
    // A fixed ratio unrelated to the size, so "zoom 1/3" in the log proves that SetZoom got this
    // very answer.
    return {1, 3};
  }
  void SetZoom(TftZoom z) override {
    calls.push_back("zoom " + std::to_string(z.numerator) + "/" + std::to_string(z.denominator));
  }
  void TakeDib(Dib d) override {
    dib = std::move(d);
    calls.push_back("dib");
  }
  void UpdateImageLayout(uint32_t flags) override { calls.push_back("layout " + std::to_string(flags)); }
  void LoadFromCFile(ByteSource& file, uint64_t offset) override {
    ReadRest(file, offset);
    calls.push_back("cfile");
  }
  void LoadFromFile(ByteSource& file, uint64_t offset) override {
    ReadRest(file, offset);
    calls.push_back("stream");
  }
  double LoadFromBuffer(const uint8_t* data, size_t size) override {
    block.assign(data, data + size);
    calls.push_back("buffer");
    return containerResolution;
  }
  void SetResolution(double r) override {
    resolution = r;
    calls.push_back("resolution");
  }

 private:
  // Takes everything from the offset to the end of the file as the block, so an offset that is off
  // by one changes the bytes as well as blockOffset.
  void ReadRest(ByteSource& file, uint64_t offset) {
    blockOffset = offset;
    const uint64_t size = *file.Size();
    block.resize(size_t(size - offset));
    // ASSERT_TRUE returns from the function when it fails, which is possible only in a function
    // returning void.
    ASSERT_TRUE(file.ReadExactly(offset, block.data(), block.size()));
  }
};

// The width of 13 makes rows need padding at each depth used here: at 24 bits 39 bytes become 40,
// at 8 bits 13 become 16. Only depths up to 8 bits have a colour table to fill.
Dib Picture(int bitCount) {
  Dib d = fixtures::Blank(13, 7, bitCount);
  fixtures::Noise(d, 7);
  if (bitCount <= 8) fixtures::GreyRamp(d);
  return d;
}

// Nine bytes that the reader passes through without looking inside; the sink just stores them.
const Bytes kBlock = {'M', 'E', 'A', 'S', 1, 2, 3, 4, 5};

Bytes Written(const Dib& d, tft::Form form, const Bytes& block = kBlock) {
  return tft::Write(&d.header(), form, 100, block);
}

// An independent writer of the plain form: file header, info header, table, rows, block.
Bytes PlainByHand(const Dib& d, const Bytes& block, int32_t sizeFieldExtra = 0) {
  Bytes out = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The Dib starts with its 40-byte info header, so this leaves the colour table and the rows.
  const uint32_t bitmap = uint32_t(d.size() - 40);
  // The size field covers the bitmap and leaves out the block: 13 x 7 at 24 bits gives 54 + 280 =
  // 334. sizeFieldExtra moves it away from that value for the tests of the size check.
  const uint32_t field = 54 + bitmap + uint32_t(sizeFieldExtra);
  std::memcpy(&out[2], &field, 4);
  // The rows start behind both headers and the colour table, at 54 for 24 bits and at 54 + 1024 =
  // 1078 for 8 bits.
  const uint32_t offset = 54 + DibPaletteBytes(d);
  std::memcpy(&out[10], &offset, 4);
  out.insert(out.end(), d.data(), d.data() + d.size());
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

Bytes Bzip2(const Bytes& in) {
  // bzlib asks for room for the input plus 1% plus 600 bytes, which is enough even for data that
  // does not shrink.
  Bytes out(in.size() + in.size() / 100 + 600);
  // Goes in as the room in the buffer and comes back as the compressed length, to which the buffer
  // is then cut.
  unsigned n = unsigned(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &n,
                                     const_cast<char*>(reinterpret_cast<const char*>(in.data())),
                                     unsigned(in.size()), 9, 0, 0),
            BZ_OK);
  out.resize(n);
  return out;
}

// An independent packed writer: the plain bitmap part, then (optionally) length + block.
Bytes PackedByHand(const Dib& d, const Bytes* block) {
  Bytes content = PlainByHand(d, {});
  // A null block ends the stream right after the rows, while an empty one still writes a length of
  // 0; the reader meets these as two different cases.
  if (block) {
    const uint32_t n = uint32_t(block->size());
    content.insert(content.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    content.insert(content.end(), block->begin(), block->end());
  }
  return Bzip2(content);
}

// Compares header, colour table and rows together, and two empty Dibs do not count as the same
// picture.
bool SamePicture(const Dib& a, const Dib& b) {
  return a && b && a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

struct Opened {
  bool ok;
  std::string message;
  RecordingSink sink;
};

Opened Open(const Bytes& file, Edition edition = Edition::kStandard) {
  Opened o;
  MemoryByteSource src(file);
  o.ok = OpenTftFile(o.sink, src, o.message, edition);
  return o;
}

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("OSTREL_TEST_TMP");
  std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(p);
  return (p / name).string();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// opened right after.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Pins the call order of each form: plain files do not clear the ImageInfo, packed ones end with
// the buffer and its resolution, and JPEG ones end with the stream.
TEST(TftReader, EveryFormAndBitCountOpensWithItsBlockInTheViewsOrder) {
  struct Case {
    int bits;
    tft::Form form;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> plain = {"form", "fit 13x7", "zoom 1/3", "dib", "layout 255", "cfile"};
  const std::vector<std::string> packed = {"form", "clear", "fit 13x7", "zoom 1/3", "dib", "layout 255",
                                           "buffer", "resolution"};
  const std::vector<std::string> jpeg = {"form", "clear", "fit 13x7", "zoom 1/3", "dib", "layout 255", "stream"};
  const Case cases[] = {{1, tft::Form::Plain, plain},   {4, tft::Form::Plain, plain},
                        {8, tft::Form::Plain, plain},   {24, tft::Form::Plain, plain},
                        {1, tft::Form::Packed, packed}, {8, tft::Form::Packed, packed},
                        {24, tft::Form::Packed, packed}, {24, tft::Form::Jpeg, jpeg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, form " + std::to_string(int(c.form)));
    const Dib picture = Picture(c.bits);
    Opened o = Open(Written(picture, c.form));
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(o.sink.calls, c.calls);
    EXPECT_EQ(o.sink.form, uint32_t(c.form));
    EXPECT_EQ(o.sink.block, kBlock);
    // JPEG does not keep the exact pixels, so only the size can be compared.
    if (c.form == tft::Form::Jpeg) {
      EXPECT_EQ(o.sink.dib.width(), 13u);
      EXPECT_EQ(o.sink.dib.height(), 7u);
    } else {
      EXPECT_TRUE(SamePicture(o.sink.dib, picture));
    }
    if (c.form == tft::Form::Packed) {
      EXPECT_EQ(o.sink.resolution, 0.5);
    }
  }
}

TEST(TftReader, FilesOfAnIndependentWriterOpenTheSame) {
  const Dib picture = Picture(8);
  Opened plain = Open(PlainByHand(picture, kBlock));
  ASSERT_TRUE(plain.ok) << plain.message;
  EXPECT_TRUE(SamePicture(plain.sink.dib, picture));
  EXPECT_EQ(plain.sink.block, kBlock);
  // Two headers, 256 colour entries of 4 bytes, and 7 rows of 13 bytes padded to 16: 54 + 1024 +
  // 112 = 1190.
  EXPECT_EQ(plain.sink.blockOffset, 54u + 1024u + 16u * 7u);

  Opened packed = Open(PackedByHand(picture, &kBlock));
  ASSERT_TRUE(packed.ok) << packed.message;
  EXPECT_TRUE(SamePicture(packed.sink.dib, picture));
  EXPECT_EQ(packed.sink.block, kBlock);
}

// The first file fails the read of the 4 length bytes and the second gives n = 0. Both must still
// open with their picture, without a LoadFromBuffer call.
TEST(TftReader, PackedBlockThatIsMissingEmptyOrTinyIsSkipped) {
  const Dib picture = Picture(24);
  const Bytes empty;
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {{"ends after the rows", PackedByHand(picture, nullptr)},
                        {"length 0", PackedByHand(picture, &empty)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o = Open(c.file);
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_TRUE(SamePicture(o.sink.dib, picture));
    EXPECT_EQ(std::count(o.sink.calls.begin(), o.sink.calls.end(), "buffer"), 0);
  }
  // A resolution below 2^-52 from the container is not taken.
  Opened tiny;
  // Set before the file is opened, which is why this case does not go through Open and its fresh
  // sink.
  tiny.sink.containerResolution = 1e-17;
  MemoryByteSource src(Written(picture, tft::Form::Packed));
  ASSERT_TRUE(OpenTftFile(tiny.sink, src, tiny.message));
  // Still the initial 0: the reader compared 1e-17 with about 2.2e-16 and did not call
  // SetResolution.
  EXPECT_EQ(tiny.sink.resolution, 0);
}

TEST(TftReader, AstronomyEditionSkipsPackedAndJpegBlocksButNotPlainOnes) {
  const Dib picture = Picture(24);
  for (tft::Form form : {tft::Form::Plain, tft::Form::Packed, tft::Form::Jpeg}) {
    SCOPED_TRACE(int(form));
    Opened o = Open(Written(picture, form), Edition::kAstronomy);
    ASSERT_TRUE(o.ok) << o.message;
    if (form == tft::Form::Plain) {
      EXPECT_EQ(o.sink.calls.back(), "cfile");
      EXPECT_EQ(o.sink.block, kBlock);
    } else {
      // The last call is the layout update, so the picture was handed over in full and only the
      // block was left out.
      EXPECT_EQ(o.sink.calls.back(), "layout 255");
      EXPECT_TRUE(o.sink.block.empty());
    }
  }
}

Bytes WithBitCount(Bytes plainContent, uint16_t bits) {
  // The bit count sits 14 bytes into the info header, which follows the 14-byte file header. This
  // works on plain content only, so a packed case has to be patched before Bzip2.
  std::memcpy(&plainContent[14 + 14], &bits, 2);
  return plainContent;
}

// The empty call list matters as much as the message: a file must be refused before the view is
// touched, or the view would be left half changed.
TEST(TftReader, RefusedFilesGiveTheirMessageAndNoPicture) {
  const Dib picture = Picture(24);
  const Bytes plain32 = WithBitCount(PlainByHand(picture, {}), 32);
  Bytes reserved = PlainByHand(picture, {});
  // Byte 6 is the first reserved byte. With it set the file is no longer taken as plain, so the
  // failure comes from the bzip2 attempt.
  reserved[6] = 1;
  Bytes badHeader = PlainByHand(picture, {});
  badHeader[14 + 12] = 2;  // planes
  Bytes truncated = PlainByHand(picture, {});
  // The size field still counts the full bitmap, but the last row is one byte short.
  truncated.resize(truncated.size() - 1);
  // A good packed file in spite of the name; its first half becomes the damaged bzip2 case.
  Bytes notBm = Written(picture, tft::Form::Packed);
  // A packed stream whose content does not start "BM".
  Bytes content = PlainByHand(picture, {});
  // The bzip2 stream around this content is intact, so the refusal comes from the bitmap part
  // inside it.
  content[0] = 'X';
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"size field counts the block", PlainByHand(picture, kBlock, int32_t(kBlock.size())), "Invalid file size"},
      {"32-bit plain", plain32, "BitCount not supported"},
      {"32-bit packed", Bzip2(plain32), "BitCount not supported"},
      {"reserved field set: tried as bzip2", reserved, "Failed to read file"},
      {"planes 2", badHeader, "Bad BITMAPINFOHEADER"},
      {"rows cut short", truncated, "Failed to read file"},
      {"packed content not BM", Bzip2(content), "Bad syntax"},
      {"shorter than 14 bytes", Bytes{'B', 'M', 0}, "Failed to read file"},
      {"damaged bzip2", Bytes(notBm.begin(), notBm.begin() + ptrdiff_t(notBm.size() / 2)), "Failed to read file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o = Open(c.file);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, c.message);
    EXPECT_TRUE(o.sink.calls.empty());
  }
  // 32-bit JPEG files do not exist; a JPEG that does not decode fails without a message.
  Bytes badJpeg(tft::kJpegMagic, tft::kJpegMagic + 10);
  // Matches the four bytes that follow, so the length fits the file and it is the decoding that
  // fails.
  const uint32_t p = 4;
  badJpeg.insert(badJpeg.end(), reinterpret_cast<const uint8_t*>(&p), reinterpret_cast<const uint8_t*>(&p) + 4);
  badJpeg.insert(badJpeg.end(), {1, 2, 3, 4});
  Opened o = Open(badJpeg);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "");
  EXPECT_TRUE(o.sink.calls.empty());
}

TEST(TftReader, HugeHeadersFailBeforeAllocating) {
  // 60,000 x 60,000 at 24 bits: neither the plain nor the packed form allocates it.
  BITMAPINFOHEADER h = dib_layout::MakeHeader(60000, 60000, 24);
  // The size field holds its largest value, 4294967295, yet the rows would need 180000 x 60000 =
  // 10.8 billion bytes. The file ends after the headers.
  Bytes file = {'B', 'M', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 54, 0, 0, 0};
  file.insert(file.end(), reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + 40);
  for (const Bytes& f : {file, Bzip2(file)}) {
    Opened o = Open(f);
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.message.empty());
    EXPECT_TRUE(o.sink.calls.empty());
  }
  // A picture within the size field but above the budget: "Low memory" from both forms.
  const Dib picture = Picture(24);
  // The rows alone take 7 x 40 = 280 bytes, well over 100.
  SetImageMemoryBudget(100);
  for (tft::Form form : {tft::Form::Plain, tft::Form::Packed}) {
    Opened o = Open(Written(picture, form));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, "Low memory");
  }
  // Later tests in the same process load pictures again, so the lowered budget must not outlast
  // this one. The checks above are EXPECTs, which do not return early and skip this line.
  SetImageMemoryBudget(0);
}

// The two entry points word a failed open differently: OpenTftFile gives the number, ReadTftPacked
// the system's text.
TEST(TftReader, FilesByPathReportSystemErrors) {
  RecordingSink sink;
  std::string message;
  EXPECT_FALSE(OpenTftFile(sink, TempPath("no-such-file.tft"), message));
  EXPECT_EQ(message, "Error code: 2");
  EXPECT_FALSE(ReadTftPacked(sink, TempPath("no-such-file.tft"), message));
  EXPECT_EQ(message, std::strerror(ENOENT));

  const Dib picture = Picture(4);
  const std::string path = TempPath("plain.tft");
  WriteFile(path, Written(picture, tft::Form::Plain));
  EXPECT_TRUE(OpenTftFile(sink, path, message)) << message;
  EXPECT_TRUE(SamePicture(sink.dib, picture));
  EXPECT_EQ(sink.block, kBlock);
}

// Holds the view-less ReadDibFile to the same result as the reader. JPEG can be compared byte for
// byte here because both sides decode the same file.
TEST(PictureReaders, ReadDibFileGivesTheReadersPictureForEveryForm) {
  const Dib picture = Picture(24);
  for (tft::Form form : {tft::Form::Plain, tft::Form::Packed, tft::Form::Jpeg}) {
    SCOPED_TRACE(int(form));
    const Bytes file = Written(picture, form);
    Opened viewed = Open(file);
    ASSERT_TRUE(viewed.ok);
    MemoryByteSource src(file);
    const Dib read = ReadDibFile(src);
    EXPECT_TRUE(SamePicture(read, viewed.sink.dib));
  }
  MemoryByteSource bmp32(WithBitCount(PlainByHand(picture, {}), 32));
  EXPECT_FALSE(ReadDibFile(bmp32));
  // A bitmap file of another program whose size field is 0 still previews.
  MemoryByteSource sizeless(PlainByHand(picture, {}, -int32_t(picture.size() + 14)));
  // With 320 bytes of Dib the field works out as 54 + 280 - 334 = 0.
  EXPECT_TRUE(SamePicture(ReadDibFile(sizeless), picture));
  EXPECT_FALSE(ReadDibFile(TempPath("missing.bmp")));
}

TEST(PictureReaders, EmbeddedJpegLengthMustBeInsideTheFile) {
  const Bytes file = Written(Picture(24), tft::Form::Jpeg);
  uint32_t p;
  std::memcpy(&p, &file[10], 4);
  MemoryByteSource src(file);
  EXPECT_TRUE(ReadEmbeddedJpeg(src, 14, p, 0));
  EXPECT_FALSE(ReadEmbeddedJpeg(src, 14, 0, 0));
  // 14 bytes precede the JPEG, so size - 13 reaches exactly one byte past the end of the file.
  EXPECT_FALSE(ReadEmbeddedJpeg(src, 14, uint32_t(file.size() - 13), 0));
  // Added to 14 in 32 bits this would wrap to 13 and seem to fit, so the bound has to hold for
  // wider sums too.
  EXPECT_FALSE(ReadEmbeddedJpeg(src, 14, 0xFFFFFFFF, 0));
}

}  // namespace
}  // namespace kestrix

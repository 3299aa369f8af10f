/*
 * Checks the TFT reader and writer against each other and against files damaged by hand. Most
 * cases start from what tft::Write or WriteBmp produces, change a few bytes or cut the end, and
 * compare the reader's message or pixels. Bzip2Of packs contents that tft::Write would not produce
 * itself.
 */
#include "rastio/tft_format.h"

#include "rastio/bmp_codec.h"
#include "rastio/rastio_test_support.h"

#include <bzlib.h>

namespace {

using namespace rastio_test;

Bytes Bzip2Of(const Bytes& in) {
  unsigned size = unsigned(in.size() + in.size() / 100 + 600);
  Bytes out(size);
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                     const_cast<char*>(reinterpret_cast<const char*>(in.data())), unsigned(in.size()),
                                     9, 0, 0),
            BZ_OK);
  out.resize(size);
  return out;
}

// An empty result means the file was read without error; an exception other than tft::Error
// escapes and fails the test.
std::string MessageOf(const Bytes& file) {
  try {
    tft::Read(file, true);
  } catch (const tft::Error& e) {
    return e.what();
  }
  return "";
}

TEST(TftForms, DetectedFromTheFirstFourteenBytes) {
  DibPtr pic = MakePicture(5, 4, 24, false, 1);
  const struct {
    tft::Form written;
  } cases[] = {{tft::Form::Plain}, {tft::Form::Packed}, {tft::Form::Jpeg}};
  for (const auto& c : cases) {
    const Bytes file = tft::Write(pic.get(), c.written, 80, {});
    EXPECT_EQ(tft::DetectForm(file), c.written);
    EXPECT_EQ(tft::Read(file, true).form, c.written);
  }
  Bytes reserved = tft::Write(pic.get(), tft::Form::Plain, 0, {});
  reserved[6] = 1;  // "BM" with a non-zero reserved field is tried as bzip2
  EXPECT_EQ(tft::DetectForm(reserved), tft::Form::Packed);
  // A bzip2 stream starts with "BZ", so the decompressor refuses "BM" at once.
  EXPECT_EQ(MessageOf(reserved), tft::kFailedToRead);
}

TEST(TftForms, TheReadersMessagesNameEachFault) {
  DibPtr pic24 = MakePicture(5, 4, 24, false, 1);
  DibPtr pic32 = MakePicture(5, 4, 32, false, 1);
  const Bytes plain = tft::Write(pic24.get(), tft::Form::Plain, 0, {});

  Bytes sizeCountsBlock = tft::Write(pic24.get(), tft::Form::Plain, 0, Bytes(10, 1));
  const uint32_t withBlock = uint32_t(sizeCountsBlock.size());
  // The size field now says 128 instead of 118, the 54 header bytes plus 4 rows of 16.
  std::memcpy(sizeCountsBlock.data() + 2, &withBlock, 4);

  Bytes bmp32 = rastio::WriteBmp(pic24.get());  // a 32-bit bitmap part, written by hand
  {
    BITMAPINFOHEADER h = dib_layout::HeaderOf(bmp32.data() + 14);
    // Only the bit count changes. The size field no longer fits either, but the reader checks the
    // bit count first, so that message wins.
    h.biBitCount = 32;
    std::memcpy(bmp32.data() + 14, &h, sizeof h);
  }
  Bytes badHeader = plain;
  badHeader[14] = 12;  // biSize
  Bytes notBm = plain;
  notBm[0] = 'X';
  // Unpacked, this file would be taken for a bzip2 stream and fail to read; only inside a real
  // stream does the missing "BM" reach the syntax check.
  const Bytes packedNotBm = Bzip2Of(notBm);
  const Bytes packedWhole = Bzip2Of(plain);
  // A bzip2 stream ends in a trailer of about 10 bytes, so cutting 20 reaches into the compressed
  // data.
  const Bytes packedTruncated(packedWhole.begin(), packedWhole.end() - 20);
  Bytes plainTruncated(plain.begin(), plain.end() - 3);

  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"size field counts the block", sizeCountsBlock, tft::kInvalidFileSize},
      {"32-bit plain", bmp32, tft::kBitCountNotSupported},
      {"32-bit packed", Bzip2Of(bmp32), tft::kBitCountNotSupported},
      {"header size 12", badHeader, tft::kBadHeader},
      {"packed content without BM", packedNotBm, tft::kBadSyntax},
      {"packed stream cut short", packedTruncated, tft::kFailedToRead},
      {"plain rows cut short", plainTruncated, tft::kFailedToRead},
      {"fewer than 14 bytes", Bytes{'B', 'M', 0}, tft::kFailedToRead},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.file), c.message) << c.what;
  // The writer refuses 32 bits, which is why the 32-bit file above is patched together from a
  // 24-bit one.
  EXPECT_THROW(tft::Write(pic32.get(), tft::Form::Packed, 0, {}), rastio::Failure);
}

TEST(TftForms, PackedFilesWithoutABlockOpenWithNone) {
  DibPtr pic = MakePicture(5, 4, 8, false, 1);
  const Bytes bitmapPart = rastio::WriteBmp(pic.get());
  Bytes lengthZero = bitmapPart;
  rastio::AppendLe32(lengthZero, 0);
  Bytes shortBlock = bitmapPart;
  rastio::AppendLe32(shortBlock, 100);
  // The length promises 100 bytes and 10 follow: the block is dropped, the picture kept.
  shortBlock.insert(shortBlock.end(), 10, 7);
  for (const Bytes* content : std::initializer_list<const Bytes*>{&bitmapPart, &lengthZero, &shortBlock}) {
    const tft::File f = tft::Read(Bzip2Of(*content), true);
    ASSERT_TRUE(f.dib);
    EXPECT_FALSE(f.block.has_value());
    EXPECT_EQ(DifferentPixels(pic.get(), f.dib.get()), 0u);
  }
}

TEST(TftForms, AStreamSourceReadsLikeMemory) {
  DibPtr pic = MakePicture(7, 3, 4, false, 1);
  Bytes packed = tft::Write(pic.get(), tft::Form::Packed, 0, Bytes{1, 2, 3});
  std::FILE* f = fmemopen(packed.data(), packed.size(), "rb");
  ASSERT_NE(f, nullptr);
  tft::FileSource file(f);
  tft::Bzip2Source content(file);
  // FileSource and Bzip2Source do not know their remaining bytes, so this runs the reader without
  // its check on them.
  DibPtr dib = tft::ReadBitmapPart(content);
  uint8_t length[4];
  // The source must stand exactly behind the rows now, so the next four bytes are the block
  // length.
  content.ReadExactly(length, 4);
  EXPECT_EQ(rastio::ReadLe32(length), 3u);
  // `content` and `file` are still alive here, but neither destructor touches the stream.
  std::fclose(f);
  EXPECT_EQ(DifferentPixels(pic.get(), dib.get()), 0u);
}

}  // namespace

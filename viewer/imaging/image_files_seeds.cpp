// Writes the seed corpora of the file-reader fuzz targets from the same writers the
// tests use (run by hand: image_files_seeds <source>/fuzz/corpus).
#include "imaging/dib_fixtures.h"
#include "imaging/fits_files.h"
#include "imaging/metadata_store.h"
#include "imaging/raw_save_options.h"
#include "profile_store.h"
#include "rastio/tft_format.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Creates the target folder on demand and replaces a seed of the same name, so the tool can be run
// again over an existing corpus.
void Put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Builds a small SER capture of 8 by 9 pixels: a 178-byte header, the frames, then 8 trailer bytes
// per frame. With 12 bits and 2 frames that is 178 + 2 * 144 + 16 = 482 bytes.
Bytes SerFile(uint32_t colourId, uint32_t bits, uint32_t frames, uint32_t byteOrder) {
  Bytes out(178, 0);
  std::memcpy(out.data(), "LUCAM-RECORDER", 14);
  // Six consecutive 32-bit fields from byte 18 on, so their order here is the file's order; width
  // 8 lands at byte 26 and height 9 at byte 30.
  const uint32_t fields[] = {colourId, byteOrder, 8, 9, bits, frames};
  std::memcpy(out.data() + 18, fields, sizeof fields);
  // Depths above 8 bits take two bytes per sample, so 12-bit and 16-bit frames are the same size.
  const size_t frame = 8 * 9 * (bits > 8 ? 2 : 1);
  for (size_t i = 0; i < frame * frames; ++i) out.push_back(uint8_t(i * 7));
  for (uint32_t i = 0; i < frames * 8; ++i) out.push_back(uint8_t(i));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: image_files_seeds <fuzz corpus folder>\n");
    return 2;
  }
  const fs::path root = argv[1];
  using namespace kestrix;
  const Bytes block = {'M', 'E', 'A', 'S', 1, 2, 3};
  for (int bits : {1, 8, 24}) {
    Dib d = fixtures::Blank(7, 5, bits);
    fixtures::Noise(d, uint32_t(bits));
    if (bits <= 8) fixtures::GreyRamp(d);
    for (tft::Form form : {tft::Form::Plain, tft::Form::Packed, tft::Form::Jpeg}) {
      // JPEG is written for 24-bit pictures only, which leaves seven TFT seeds: two for 1 bit, two
      // for 8 bits and three for 24.
      if (form == tft::Form::Jpeg && bits != 24) continue;
      Put(root / "tft_reader_fuzz", "b" + std::to_string(bits) + "_f" + std::to_string(int(form)),
          tft::Write(&d.header(), form, 80, block));
    }
    Put(root / "packed_dib_fuzz", "b" + std::to_string(bits), Bytes(d.data(), d.data() + d.size()));
  }
  Put(root / "ser_reader_fuzz", "mono8", SerFile(0, 8, 3, 0));
  Put(root / "ser_reader_fuzz", "bayer12", SerFile(8, 12, 2, 0));
  Put(root / "ser_reader_fuzz", "bayer16_swapped", SerFile(11, 16, 2, 1));

  const fs::path tmp = fs::temp_directory_path() / "image_files_seeds";
  fs::create_directories(tmp);
  // The savers write to a path, so each picture goes through a temporary file whose bytes are then
  // stored as the seed. A nonzero result from the saver skips that seed.
  const auto fits = [&](const std::string& name, auto save) {
    const fs::path p = tmp / (name + ".fits");
    if (save(p.string()) != 0) return;
    std::ifstream in(p, std::ios::binary);
    Put(root / "fits_reader_fuzz", name, Bytes(std::istreambuf_iterator<char>(in), {}));
  };
  const Dib colour = fixtures::Rgb24Filled(8, 6, 1, 2, 3);
  Dib deep = fixtures::Blank(8, 6, 36);
  fixtures::Noise(deep, 3);
  fits("rgb24", [&](const std::string& p) { return SaveFitsImage(p, colour, {}, false); });
  fits("deep36_rice", [&](const std::string& p) { return SaveFitsImage(p, deep, {2, 0}, false); });
  // A 40-byte header followed by 8 * 7 samples of two bytes, as 12-bit samples are kept in 16
  // bits.
  Bytes raw(40 + 8 * 7 * 2, 9);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 8;
  h.biHeight = 7;
  h.biBitCount = 12;
  h.biCompression = 0x42474752;  // "RGGB"
  // The header must sit in front of the samples in the same buffer, because SaveFitsBayer is
  // handed the header and no separate sample buffer.
  std::memcpy(raw.data(), &h, 40);
  fits("bayer12", [&](const std::string& p) {
    return SaveFitsBayer(p, *reinterpret_cast<const BITMAPINFOHEADER*>(raw.data()), {0, 0});
  });
  fs::remove_all(tmp);

  MetadataStore store(Edition::kAstronomy);
  store.BuildFieldTable();
  store.SetFieldValue("observer", "a;b=c$d");
  store.AddFitsKeyword("SITE", "dome", "str", true);
  store.AddFitsKeyword("N", "12", "int", false);
  MemoryProfileStore profile;
  store.SaveFields(profile);
  store.SaveFitsKeywords(profile);
  // Both results are dereferenced directly, so the two saves above have to come first and fill
  // these entries.
  Put(root / "metadata_profile_fuzz", "save", *profile.GetProfileBinary("Metadata", "save"));
  Put(root / "metadata_profile_fuzz", "save2", *profile.GetProfileBinary("Metadata", "save2"));

  // The degree sign is spelt as its two UTF-8 bytes, and the literal is split after it because a
  // hex escape would otherwise swallow the digits that follow.
  const char* coordinates[] = {"12.5", "12.5S", "1E", "W10.30.00", "N45\xC2\xBA" "30'00\"", "45.30.00N", "-10.30.00",
                               "45\xC2\xBA" "30.00'S"};
  int i = 0;
  for (const char* c : coordinates) Put(root / "coordinate_fuzz", "c" + std::to_string(i++), Text(c));

  Put(root / "raw_layout_fuzz", "default", SerializeRawLayout(DefaultRawLayout()));
  Put(root / "raw_layout_fuzz", "reordered", SerializeRawLayout({{{3, 1}, {0, 4}, {2, 4}, {1, 2}, {5, 0}, {4, 4}}}));
  return 0;
}

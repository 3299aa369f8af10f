/*
 * Checks how a picture gets from the save commands to a file: which extension is chosen, which
 * writer is called, what the user is asked and what is remembered. The code under test takes its
 * writers, prompts and settings through road structs, so the fakes here fill those structs with
 * lambdas that record each call and return a preset answer. A test sets the answers, runs one save
 * or dialog, then compares the return code, the path passed by reference and the recorded calls.
 * Nothing is written to disk, so paths such as /d/a.bmp need not exist.
 */
#include "view/save_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "rastio/rastio.h"

namespace kestrix {
namespace {

// The rows fix an order: the saved extension if asked for, then the current one, then a fallback
// by block size. With 65,001 bytes, saved "jpg" is over the JPEG limit and current "bmp" carries
// no block, so the answer is ".tif"; with 1,000 bytes and "bmp" twice it is ".jpg". The astronomy
// flag turns the large fallback into ".png". Settings come without a dot, the answer has one.
TEST(ChooseMeasurementExtension, TakesTheFirstCarrierAndFallsBackWithoutDroppingTheBlock) {
  struct Case {
    const char* name;
    uint32_t size;
    bool useSaved, astronomy;
    const char* saved;
    const char* current;
    const char* want;
  };
  const Case cases[] = {
      {"saved format carries it", 100, true, false, "tif", "bmp", ".tif"},
      {"saved not asked: the current one", 100, false, false, "tif", "png", ".png"},
      {"saved cannot, current can", 100, true, false, "bmp", "tif", ".tif"},
      {"a TFT name always carries it", 100000, true, false, "tft", "bmp", ".tft"},
      {"JPEG holds 65,000 bytes", 65000, true, false, "jpg", "bmp", ".jpg"},
      {"but not 65,001", 65001, true, false, "jpg", "bmp", ".tif"},
      {"no carrier, a small block: JPEG", 1000, true, false, "bmp", "bmp", ".jpg"},
      {"no carrier, 70,000 bytes: TIFF", 70000, true, false, "bmp", "bmp", ".tif"},
      {"no carrier in the astronomy edition", 70000, true, true, "bmp", "bmp", ".png"},
      {"empty settings", 10, true, false, "", "", ".jpg"},
  };
  for (const Case& c : cases) {
    // Filled by position: edition flag, saved extension, current extension. The two strings have
    // the same type, so swapping them would compile and quietly test the wrong order.
    const MeasurementExtensionChoice choice{c.astronomy, c.saved, c.current};
    EXPECT_EQ(ChooseMeasurementExtension(c.size, c.useSaved, choice), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// A save road that records what was written and asked.
struct FakeRoad {
  // The two writers report success in opposite ways: the image writer fails with 0, while the FITS
  // writer succeeds with 0 and fails with a status such as 104. The defaults make every writer
  // succeed.
  int saveAnswer = 1;
  int fitsAnswer = 0;
  // In the tables below 1 means save anyway, 2 cancel and 3 choose another format. The default 0
  // lets the save go on as well.
  int reminderAnswer = 0;
  bool rawAnswer = true;
  std::vector<std::string> saved, fits, raws, warnings;
  std::vector<RawSaveOptions> rawLayouts;
  std::vector<uint32_t> reminded;
  // Starts at a value no test passes as an exposure, so an expected 0.0 also proves that the FITS
  // writer was called.
  double fitsExposure = -1;
  bool fitsBayer = false;

  // The lambdas capture this, so the FakeRoad must outlive the road made from it and must not be
  // moved or copied in its place. Answers are read when a lambda runs, so they may be set before
  // or after this call.
  SaveDibRoad Road() {
    SaveDibRoad road;
    road.extensions = {false, "tif", "bmp"};
    road.saveImage = [this](const std::string& path, const Dib&, ImageInfo* info) {
      saved.push_back(path);
      // The error text is filled in just for a failure, as a library would report it, and the null
      // check lets callers save without a record.
      if (saveAnswer == 0 && info != nullptr) std::snprintf(info->errorText, sizeof info->errorText, "disk full");
      return saveAnswer;
    };
    road.saveFits = [this](const std::string& path, const Dib&, bool bayer, const CaptureInfo&, double exposure,
                           const FitsSaveOptions&) {
      fits.push_back(path);
      fitsBayer = bayer;
      fitsExposure = exposure;
      return fitsAnswer;
    };
    road.saveRaw = [this](const std::string& path, const Dib&, const ImageInfo&, const RawSaveOptions& layout) {
      raws.push_back(path);
      rawLayouts.push_back(layout);
      return rawAnswer;
    };
    road.reminder = [this](uint32_t size) {
      reminded.push_back(size);
      return reminderAnswer;
    };
    road.warn = [this](const std::string& text) { warnings.push_back(text); };
    road.text = [](const char* key) {
      // The failure message has a %s for the path and the quick save message has none, so the
      // recorded warning shows which key was looked up. Every other key gives the quick save text.
      return std::string(key) == "ids_savefilefail2" ? std::string("cannot save %s") : std::string("quick save failed");
    };
    return road;
  }
};

// Owns the bytes that info points to. A copied Block would still point into the first one's
// vector, so build it in place and keep it alive through the save. Size 0 gives a null pointer and
// a zero size, which stands for a picture without a block.
struct Block {
  std::vector<uint8_t> bytes;
  ImageInfo info{};
  explicit Block(uint32_t size) : bytes(size, 7) {
    info.measurementBlock = size ? bytes.data() : nullptr;
    info.measurementSize = size;
  }
};

// Each row follows one save through three questions: can the format carry the block, does the
// reminder stop the save, and does the writer succeed. A block that is left out still counts as
// success, but answers kSavedPicture instead of kSavedWithBlock.
TEST(SaveDibToFile, AnswersItsCodesByFormatBlockAndReminder) {
  struct Case {
    const char* name;
    const char* path;
    uint32_t block;
    int saveAnswer;
    bool remind;
    int reminderAnswer;
    int want;
    bool writes;
    bool reminds;
    bool warns;
  };
  // The row without the reminder still presets answer 3. If the reminder were asked by mistake,
  // the save would stop with kSaveChooseAgain and the row would fail.
  const Case cases[] = {
      {"no block", "/d/a.bmp", 0, 1, true, 0, kSavedPicture, true, false, false},
      {"a block the format carries", "/d/a.tif", 500, 1, true, 0, kSavedWithBlock, true, false, false},
      {"JPEG carries 65,000 bytes", "/d/a.jpg", 65000, 1, true, 0, kSavedWithBlock, true, false, false},
      {"but not 65,001", "/d/a.jpg", 65001, 1, true, 0, kSavedPicture, true, true, false},
      {"TFT by its format flag", "/d/a.tft", 500, 1, true, 0, kSavedWithBlock, true, false, false},
      {"BMP: choose another", "/d/a.bmp", 500, 1, true, 3, kSaveChooseAgain, false, true, false},
      {"BMP: cancel", "/d/a.bmp", 500, 1, true, 2, kSaveCancelled, false, true, false},
      {"BMP: save anyway", "/d/a.bmp", 500, 1, true, 1, kSavedPicture, true, true, false},
      {"BMP without the reminder", "/d/a.bmp", 500, 1, false, 3, kSavedPicture, true, false, false},
      {"the writer fails", "/d/a.png", 0, 0, true, 0, kSaveFailed, true, false, true},
      {"the writer fails with a block", "/d/a.tif", 500, 0, true, 0, kSaveFailed, true, false, true},
  };
  for (const Case& c : cases) {
    FakeRoad fake;
    fake.saveAnswer = c.saveAnswer;
    fake.reminderAnswer = c.reminderAnswer;
    SaveDibRoad road = fake.Road();
    road.remindSaveNotSft = c.remind;
    Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
    Block block(c.block);
    std::string path = c.path;
    EXPECT_EQ(SaveDibToFile(path, picture, &block.info, {}, road), c.want) << c.name;
    EXPECT_EQ(fake.saved.size(), c.writes ? 1u : 0u) << c.name;
    // The reminder must receive the full block size, once. For 65,001 bytes in a JPEG the list is
    // {65001}; for 65,000 it stays empty.
    EXPECT_EQ(fake.reminded, c.reminds ? std::vector<uint32_t>{c.block} : std::vector<uint32_t>{}) << c.name;
    EXPECT_EQ(fake.warnings.size(), c.warns ? 1u : 0u) << c.name;
    // The path is an in-out argument. A plain save must leave it alone, also when it is cancelled
    // or fails.
    EXPECT_EQ(path, c.path) << c.name;
  }
}

// One fake collects all three failures, so the order of the warnings matters. The saves are one
// without a block, one with a 10-byte block and one automatic.
TEST(SaveDibToFile, FailureTextsNameThePathOrTheQuickSave) {
  FakeRoad fake;
  fake.saveAnswer = 0;
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  Block none(0);
  std::string path = "/d/a.png";
  SaveDibToFile(path, picture, &none.info, {}, fake.Road());
  Block block(10);
  path = "/d/b.tif";
  SaveDibToFile(path, picture, &block.info, {}, fake.Road());
  path = "/d/c.png";
  // The automatic save passes no record at all, so this also covers a null info on the failure
  // path.
  SaveDibToFile(path, picture, nullptr, {.automatic = true}, fake.Road());
  // The library's text follows the plain save's message only.
  EXPECT_EQ(fake.warnings, (std::vector<std::string>{"cannot save /d/a.png\r\ndisk full", "cannot save /d/b.tif",
                                                     "quick save failed"}));
}

TEST(SaveDibToFile, FitsPathsGoToTheFitsWritersWithTheExposure) {
  struct Case {
    const char* path;
    Edition edition;
    bool fits;
  };
  // ".fits" counts as FITS in the standard edition, while ".fit" does so just in the astronomy
  // edition; there the capital ".FIT" shows that case is ignored.
  const Case cases[] = {{"/d/a.fits", Edition::kStandard, true},
                        {"/d/a.fit", Edition::kStandard, false},
                        {"/d/a.FIT", Edition::kAstronomy, true}};
  for (const Case& c : cases) {
    FakeRoad fake;
    SaveDibRoad road = fake.Road();
    road.edition = c.edition;
    Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
    ImageInfo info{};
    // The exposure is a fraction: 250 / 1000 must reach the writer as 0.25 seconds' worth of
    // value, not as an integer division that gives 0.
    info.exposureNumerator = 250;
    info.exposureDenominator = 1000;
    std::string path = c.path;
    EXPECT_EQ(SaveDibToFile(path, picture, &info, {.exposureFromCapture = true, .bayerFits = true}, road),
              kSavedPicture)
        << c.path;
    EXPECT_EQ(fake.fits.size(), c.fits ? 1u : 0u) << c.path;
    EXPECT_EQ(fake.saved.size(), c.fits ? 0u : 1u) << c.path;
    if (c.fits) {
      EXPECT_DOUBLE_EQ(fake.fitsExposure, 0.25);
      EXPECT_TRUE(fake.fitsBayer);
    }
  }
  FakeRoad fake;
  // Any non-zero status would do here; what matters is that it becomes kSaveFailed and a warning
  // without library text. The options are left at their defaults, so the 250 / 1000 in the record
  // must be ignored.
  fake.fitsAnswer = 104;
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  ImageInfo info{};
  info.exposureNumerator = 250;
  info.exposureDenominator = 1000;
  std::string path = "/d/a.fits";
  EXPECT_EQ(SaveDibToFile(path, picture, &info, {}, fake.Road()), kSaveFailed);
  EXPECT_DOUBLE_EQ(fake.fitsExposure, 0.0) << "the exposure only when asked";
  EXPECT_EQ(fake.warnings, std::vector<std::string>{"cannot save /d/a.fits"});
}

// The raw writer needs three things together: a raw picture, the standard edition and an extension
// other than DNG or FITS. Each row that goes elsewhere breaks one of them. The extension itself
// need not be ".raw", as the ".bin" row shows.
TEST(SaveDibToFile, RawPicturesGoToTheRawWriterUnlessDngFitsOrAstronomy) {
  struct Case {
    const char* path;
    Edition edition;
    bool rawPicture;
    bool rawAnswer;
    int want;
    const char* writer;  // "raw", "image", "fits" or "" (none)
  };
  const Case cases[] = {
      {"/d/a.raw", Edition::kStandard, true, true, kSavedPicture, "raw"},
      {"/d/a.bin", Edition::kStandard, true, true, kSavedPicture, "raw"},
      {"/d/a.DNG", Edition::kStandard, true, true, kSavedPicture, "image"},
      {"/d/a.fits", Edition::kStandard, true, true, kSavedPicture, "fits"},
      {"/d/a.raw", Edition::kAstronomy, true, true, kSavedPicture, "image"},
      {"/d/a.raw", Edition::kStandard, false, true, kSavedPicture, "image"},
      {"/d/a.raw", Edition::kStandard, true, false, kSaveFailed, "raw"},
  };
  for (const Case& c : cases) {
    FakeRoad fake;
    fake.rawAnswer = c.rawAnswer;
    SaveDibRoad road = fake.Road();
    road.edition = c.edition;
    // Recognisable values, checked again below, to show that the road's own layout reaches the raw
    // writer.
    road.raw.byteOrder = 1;
    road.raw.layout[0] = {uint8_t(RawHeaderKind::Width), 2};
    Dib picture = fixtures::Grey8Filled(4, 4, 1);
    // This header value is what makes the grey fixture a raw picture for the save; without it the
    // same ".raw" path goes to the image writer.
    if (c.rawPicture) picture.header().biCompression = 1;
    // Zeroed so that a filled-in colour count would show. Ordinary 8-bit pictures get 256 on
    // saving, but a raw frame has to keep its 0.
    picture.header().biClrUsed = 0;
    // A raw file carries no block: it is left out without the reminder.
    Block block(500);
    std::string path = c.path;
    EXPECT_EQ(SaveDibToFile(path, picture, &block.info, {}, road), c.want) << c.path;
    // Names the first writer found in a fixed order, so it could hide a second call; the sum of
    // the three lists below rules that out.
    const std::string writer = !fake.raws.empty() ? "raw" : !fake.saved.empty() ? "image" : !fake.fits.empty() ? "fits" : "";
    EXPECT_EQ(writer, c.writer) << c.path;
    EXPECT_EQ(fake.raws.size() + fake.saved.size() + fake.fits.size(), 1u) << c.path;
    if (!fake.rawLayouts.empty()) {
      EXPECT_EQ(fake.rawLayouts[0].byteOrder, 1) << "the road's layout is written";
      EXPECT_EQ(fake.rawLayouts[0].layout[0], (RawHeaderEntry{uint8_t(RawHeaderKind::Width), 2}));
      EXPECT_TRUE(fake.reminded.empty()) << c.path;
    }
    if (writer == "raw") {
      EXPECT_EQ(picture.header().biClrUsed, 0u) << "the raw frame's header is left as it was";
    }
    // The path is written out because the one failing row saves to /d/a.raw. A new failing row
    // with another path needs this text changed.
    EXPECT_EQ(fake.warnings, c.want == kSaveFailed ? std::vector<std::string>{"cannot save /d/a.raw"}
                                                   : std::vector<std::string>{})
        << c.path;
  }
}

// An automatic save completes the name itself and hands the result back through the path. An
// existing extension wins over the current format, and the dot in the folder "a.b" must not be
// taken for one.
TEST(SaveDibToFile, AutomaticNamesGetAnExtensionThatCarriesTheBlock) {
  struct Case {
    const char* name;
    const char* path;
    const char* current;
    bool autoBmp;
    bool keepName;
    uint32_t block;
    const char* want;
  };
  const Case cases[] = {
      {"the save format's extension", "/d/0001", "png", false, false, 0, "/d/0001.png"},
      {"BMP kept for a block when asked", "/d/0001", "bmp", true, false, 500, "/d/0001.bmp"},
      {"BMP replaced for a small block: JPEG", "/d/0001", "bmp", false, false, 500, "/d/0001.jpg"},
      {"a large block with no carrier", "/d/0001", "webp", false, false, 70000, "/d/0001.tif"},
      {"a name kept as it is", "/d/0001", "png", false, true, 0, "/d/0001"},
      {"a name with its extension", "/d/a.b/0001.jpg", "png", false, false, 0, "/d/a.b/0001.jpg"},
  };
  for (const Case& c : cases) {
    FakeRoad fake;
    SaveDibRoad road = fake.Road();
    // The saved extension is "bmp", which carries no block, so it cannot rescue a row. With
    // current "bmp" and 500 bytes the size rule gives ".jpg"; with "webp" and 70,000 bytes it
    // gives ".tif".
    road.extensions = {false, "bmp", c.current};
    road.autoBmp = c.autoBmp;
    Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
    Block block(c.block);
    std::string path = c.path;
    SaveDibToFile(path, picture, &block.info, {.keepName = c.keepName, .automatic = true}, road);
    EXPECT_EQ(path, c.want) << c.name;
    // The writer must get the same completed name that the caller sees, or later steps would look
    // for the wrong file.
    EXPECT_EQ(fake.saved, std::vector<std::string>{c.want}) << c.name;
  }
  // A palette picture without a colour count gets its full count.
  FakeRoad fake;
  Dib grey = fixtures::Grey8Filled(4, 4, 9);
  // An 8-bit header may hold 0 colours to mean the full palette. The save writes the count out in
  // the caller's own header: 1 << 8 = 256.
  grey.header().biClrUsed = 0;
  std::string path = "/d/g.png";
  SaveDibToFile(path, grey, nullptr, {}, fake.Road());
  EXPECT_EQ(grey.header().biClrUsed, 256u);
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// The folder comes from the old path and the rest from the two entries, joined with exactly one
// dot. "a" and "png" give "a.png", "a." and ".tif" give "a.tif", and "a.PNG" with "png" stays as
// typed because the ending matches without regard to case.
TEST(ConfirmQuickSaveName, TheEnteredNameAndExtensionWithOneDot) {
  struct Case {
    const char* name;
    const char* entryName;
    const char* entryExtension;
    const char* want;
  };
  const Case cases[] = {
      {"unchanged", "0001", ".jpg", "/q/0001.jpg"},
      {"a new name", "slide 4", ".jpg", "/q/slide 4.jpg"},
      {"an extension typed without its dot", "a", "png", "/q/a.png"},
      {"the name already ends in it", "a.png", ".png", "/q/a.png"},
      {"in another case", "a.PNG", "png", "/q/a.PNG"},
      {"a trailing dot is not doubled", "a.", ".tif", "/q/a.tif"},
      {"no extension", "plain", "", "/q/plain"},
  };
  for (const Case& c : cases) {
    std::string path = "/q/0001.jpg";
    // Stays empty unless the prompt runs, so it proves the call and keeps what the prompt was
    // offered: the name without folder, and the extension with its dot.
    std::optional<QuickSaveName> shown;
    const QuickSaveRenameAsk ask = [&](const QuickSaveName& s) {
      shown = s;
      return std::optional<QuickSaveName>(QuickSaveName{c.entryName, c.entryExtension});
    };
    ASSERT_TRUE(ConfirmQuickSaveName(path, true, ask)) << c.name;
    EXPECT_EQ(path, c.want) << c.name;
    ASSERT_TRUE(shown) << c.name;
    EXPECT_EQ(shown->name, "0001");
    EXPECT_EQ(shown->extension, ".jpg");
  }
  std::string path = "/q/0001.jpg";
  // An empty answer is a cancel and gives false. With the setting off the same empty answer is
  // harmless, since the prompt is not called and the result is true.
  EXPECT_FALSE(ConfirmQuickSaveName(path, true, [](const QuickSaveName&) { return std::optional<QuickSaveName>(); }));
  EXPECT_EQ(path, "/q/0001.jpg") << "a cancel leaves the path";
  bool asked = false;
  EXPECT_TRUE(ConfirmQuickSaveName(path, false, [&](const QuickSaveName&) {
    asked = true;
    return std::optional<QuickSaveName>();
  }));
  EXPECT_FALSE(asked) << "the setting off shows nothing";
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

std::vector<std::string> FilterNames(const std::vector<SaveAsFilter>& filters) {
  std::vector<std::string> names;
  for (const SaveAsFilter& f : filters) names.push_back(f.name);
  return names;
}

// The order of the list is part of the contract, as the dialog shows it in this order, so most
// checks go by position and not just by presence.
TEST(SaveAsFilters, TheWritableFormatsThenTheEditionsOwnThenAllSupportedAndAllFiles) {
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  const std::vector<SaveAsFilter> standard = SaveAsFilters(Edition::kStandard, picture, 0, "All supported", "All files");
  EXPECT_EQ(FilterNames(standard),
            (std::vector<std::string>{"BMP (*.bmp;*.dib)", "JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)", "PNG (*.png)",
                                      "TIFF (*.tif;*.tiff)", "WebP (*.webp)", "DNG (*.dng)", "TFT (*.tft)",
                                      "All supported", "All files"}));
  EXPECT_EQ(standard[1].patterns, "*.jpg;*.jpeg;*.jpe;*.jfif");
  // Entry 7 follows the seven formats at 0 to 6 and joins their patterns in the same order. A
  // format added to the list shifts this index.
  EXPECT_EQ(standard[7].patterns,
            "*.bmp;*.dib;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff;*.webp;*.dng;*.tft");
  EXPECT_EQ(standard.back(), (SaveAsFilter{"All files", "*.*"}));

  // A block JPEG cannot hold takes JPEG off the list.
  const std::vector<std::string> big = FilterNames(SaveAsFilters(Edition::kStandard, picture, 65001, "A", "F"));
  EXPECT_EQ(std::count(big.begin(), big.end(), "JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)"), 0);
  EXPECT_EQ(FilterNames(SaveAsFilters(Edition::kStandard, picture, 65000, "A", "F")).size(), standard.size());

  // The astronomy edition: no TFT, FITS before all supported, which lists it.
  const std::vector<SaveAsFilter> astro = SaveAsFilters(Edition::kAstronomy, picture, 0, "A", "F");
  const std::vector<std::string> astroNames = FilterNames(astro);
  EXPECT_EQ(std::count(astroNames.begin(), astroNames.end(), "TFT (*.tft)"), 0);
  // The size is unsigned, so without this stop a list of two entries would turn size() - 3 into a
  // huge index.
  ASSERT_GE(astro.size(), 3u);
  EXPECT_EQ(astro[astro.size() - 3], (SaveAsFilter{"FITS (*.fit;*.fits)", "*.fit;*.fits"}));
  EXPECT_TRUE(astro[astro.size() - 2].patterns.ends_with(";*.fit;*.fits"));

  // A raw frame in the standard edition: RAW, and no all-supported entry.
  Dib raw = fixtures::Grey8Filled(4, 4, 1);
  raw.header().biCompression = 1;
  const std::vector<SaveAsFilter> rawFilters = SaveAsFilters(Edition::kStandard, raw, 0, "A", "F");
  ASSERT_GE(rawFilters.size(), 2u);
  // This is the place where the all-supported entry stands in the other lists; here RAW comes
  // directly before all files.
  EXPECT_EQ(rawFilters[rawFilters.size() - 2], (SaveAsFilter{"RAW (*.raw)", "*.raw"}));
  const std::vector<std::string> rawNames = FilterNames(rawFilters);
  EXPECT_EQ(std::count(rawNames.begin(), rawNames.end(), "A"), 0);
}

// Two fill bytes show the origin of every byte in the record: 0xAB was copied from the dialog,
// 0x11 was kept.
TEST(CopySaveAsChoices, TakesTheDialogsBytesAndKeepsTheRest) {
  ImageInfo chosen;
  std::memset(&chosen, 0xAB, sizeof chosen);
  ImageInfo record;
  std::memset(&record, 0x11, sizeof record);
  CopySaveAsChoices(record, chosen);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  std::vector<int> copied;
  for (int at = 0; at < int(sizeof record); ++at)
    if (bytes[at] == 0xAB) copied.push_back(at);
  std::vector<int> want;
  // Half-open byte ranges: {0, 10} is bytes 0 to 9, byte 10 is kept, and {11, 15} is 11 to 14. The
  // last two ranges touch at 1760. In all 10 + 4 + 36 + 4 = 54 bytes are copied. Moving a field of
  // ImageInfo means revising these offsets.
  for (const auto& [from, to] : {std::pair{0, 10}, {11, 15}, {1724, 1760}, {1760, 1764}})
    for (int at = from; at < to; ++at) want.push_back(at);
  EXPECT_EQ(copied, want) << "the format, its options, the TFT words and the library's two more";
}

// A Save As dialog that records what it was shown and answers a choice.
struct FakeSaveAs {
  // Empty until the dialog is asked, and replaced at each ask, so it holds the latest request. An
  // empty answer below stands for a cancel.
  std::optional<SaveAsRequest> shown;
  std::optional<SaveAsChoice> answer;
  std::vector<std::pair<std::string, std::string>> remembered;
  SaveAsDialogRoad Road(Edition edition = Edition::kStandard) {
    SaveAsDialogRoad road;
    road.edition = edition;
    road.extensions = {false, "tif", "bmp"};
    // A list of words, of which the first serves as the raw extension; the default on the next
    // line steps in when the setting is empty.
    road.rawSaveSetting = "raw dng";
    road.defaultRawExtension = "dng";
    road.allSupportedText = "All supported";
    road.allFilesText = "All files";
    road.ask = [this](const SaveAsRequest& r) {
      shown = r;
      return answer;
    };
    road.rememberExtension = [this](const char* key, const std::string& ext) { remembered.emplace_back(key, ext); };
    return road;
  }
};

// The first loop leaves the answer empty, so each run is a cancel and just the suggestion is
// tested. For "a.bmp" with a 100-byte block the saved "tif" replaces the extension, giving
// "a.tif". The part after it accepts a choice.
TEST(RunSaveAsDialog, SuggestsANameThatCarriesTheBlockAndTakesTheChoice) {
  struct Case {
    const char* name;
    const char* path;
    uint32_t block;
    const char* suggested;
    const char* defaultExtension;
  };
  const Case cases[] = {
      {"a carrier keeps its name", "/d/a.png", 100, "a.png", ""},
      {"a BMP with a block takes the saved carrier", "/d/a.bmp", 100, "a.tif", "tif"},
      {"a DNG without a block loses its extension", "/d/shot.dng", 0, "shot", ""},
      {"without a block any name stays", "/d/a.bmp", 0, "a.bmp", ""},
      {"no name stays empty", "", 100, "", "tif"},
  };
  for (const Case& c : cases) {
    FakeSaveAs fake;
    Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
    Block block(c.block);
    std::string path = c.path;
    EXPECT_EQ(RunSaveAsDialog(picture, path, &block.info, fake.Road()), 0) << c.name;
    ASSERT_TRUE(fake.shown) << c.name;
    EXPECT_EQ(fake.shown->suggestedName, c.suggested) << c.name;
    EXPECT_EQ(fake.shown->defaultExtension, c.defaultExtension) << c.name;
    EXPECT_EQ(fake.shown->bitsPerChannel, 8) << c.name;
    EXPECT_EQ(path, c.path) << c.name << ": a cancel keeps the path";
  }

  FakeSaveAs fake;
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  SaveAsChoice choice;
  choice.path = "/e/B.TFT";
  choice.options.SetFormatNumber(RASTIO_FMT_TFT);
  choice.options.tftForm = 2;
  choice.options.tftRatio = 70;
  fake.answer = choice;
  ImageInfo record{};
  // A capture value that the dialog does not own; it must survive when the chosen options are
  // copied into the record.
  record.exposureNumerator = 5;
  std::string path = "/d/a.png";
  SaveAsChoice taken;
  ASSERT_EQ(RunSaveAsDialog(picture, path, &record, fake.Road(), &taken), 1);
  EXPECT_EQ(path, "/e/B.TFT");
  EXPECT_EQ(fake.shown->folder, "/d");
  EXPECT_EQ(record.FormatNumber(), RASTIO_FMT_TFT);
  EXPECT_EQ(record.tftForm, 2u);
  EXPECT_EQ(record.tftRatio, 70u);
  EXPECT_EQ(record.exposureNumerator, 5u) << "the capture's fields stay";
  EXPECT_EQ(taken.options.tftForm, 2u);
  EXPECT_TRUE(fake.remembered.empty()) << "a TFT choice is remembered nowhere";

  // The extension is remembered in lower case, so ".JPG" gives "jpg". DNG and RAW go under their
  // own key, which keeps a raw save from changing the format for ordinary pictures. The null
  // record shows that a choice can be taken without one.
  for (const auto& [chosen, key, ext] : {std::tuple{"/e/x.JPG", "save", "jpg"}, {"/e/x.dng", "rawsave", "dng"},
                                         {"/e/x.raw", "rawsave", "raw"}}) {
    FakeSaveAs f;
    f.answer = SaveAsChoice{.path = chosen};
    std::string p = "/d/a.png";
    ASSERT_EQ(RunSaveAsDialog(picture, p, nullptr, f.Road()), 1);
    EXPECT_EQ(f.remembered, (std::vector<std::pair<std::string, std::string>>{{key, ext}})) << chosen;
  }
}

// The depth shown is per channel: a raw 12-bit frame gives 12, and a 48-bit picture gives 48 / 3 =
// 16. None of the runs has an answer, so the path stays the same and can be used again.
TEST(RunSaveAsDialog, RawAndDeepPicturesAskForTheirSampleDepthAndRawExtension) {
  FakeSaveAs fake;
  Dib raw = fixtures::Grey8Filled(4, 4, 1);
  raw.header().biCompression = 1;
  // Just the header changes; the buffer is still that of the 8-bit fixture. Do not hand this
  // picture to code that reads its samples.
  raw.header().biBitCount = 12;
  std::string path = "/d/frame";
  RunSaveAsDialog(raw, path, nullptr, fake.Road());
  ASSERT_TRUE(fake.shown);
  EXPECT_EQ(fake.shown->bitsPerChannel, 12);
  EXPECT_EQ(fake.shown->defaultExtension, "raw") << "the first word of titleext rawsave";

  SaveAsDialogRoad unset = fake.Road();
  unset.rawSaveSetting.clear();
  RunSaveAsDialog(raw, path, nullptr, unset);
  EXPECT_EQ(fake.shown->defaultExtension, "dng");

  Dib deep = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  deep.header().biBitCount = 48;
  RunSaveAsDialog(deep, path, nullptr, fake.Road());
  EXPECT_EQ(fake.shown->bitsPerChannel, 16);
}

}  // namespace
}  // namespace kestrix

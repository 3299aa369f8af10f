/*
 * Checks the enabling rule as a table of inputs, and the saves against a real view in a real
 * frame. A fixture gives the view services whose road writes true files into a temporary folder
 * through the image library, while the dialog and the reminder are replaced by queues of scripted
 * answers. A test sets the answers and the modified flags first, runs a save, then compares the
 * recorded paths, warnings and requests, the file's bytes, and the view's flags, path and title.
 * The recordings add up within a test, so counts include its earlier saves.
 */
#include "view/view_save.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "auto_save_path.h"
#include "capture/raw_still_writer.h"
#include "foundation/message_box_sink.h"
#include "imaging/fits_files.h"
#include "imaging/fits_oracle.h"
#include "imaging/dib_fixtures.h"
#include "rastio/rastio.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

TEST(SaveCommandEnabled, FollowsTheKindEditionFileAndFlags) {
  struct Case {
    const char* name;
    int command;
    SaveCommandInputs in;
    bool want;
  };
  const auto image = [](std::string path, bool pictureModified, bool measurementsModified) {
    SaveCommandInputs in;
    in.picture = true;
    in.hasFile = !path.empty();
    in.path = std::move(path);
    in.pictureModified = pictureModified;
    in.measurementsModified = measurementsModified;
    return in;
  };
  const auto with = [](SaveCommandInputs in, auto change) {
    change(in);
    return in;
  };
  const auto astro = [](SaveCommandInputs& in) { in.edition = Edition::kAstronomy; };
  // Both values are needed: the size decides whether a file name carries the block, and the object
  // flag turns off quick save for a file that does not.
  const auto block = [](SaveCommandInputs& in) {
    in.measurementSize = 500;
    in.containerHasObject = true;
  };
  // Several cases come in pairs that differ in one input. With changed measurements and an
  // unchanged picture, a.png carries the 500 bytes and ends at `anyModified`, true; a.bmp does not
  // and ends at `pictureModified`, false.
  const Case cases[] = {
      {"Save: an unchanged picture", kCmdSave, image("/d/a.png", false, false), false},
      {"Save: a changed picture", kCmdSave, image("/d/a.png", true, false), true},
      {"Save: changed measurements a PNG carries", kCmdSave, with(image("/d/a.png", false, true), block), true},
      {"Save: changed measurements a BMP drops", kCmdSave, with(image("/d/a.bmp", false, true), block), false},
      {"Save: a BMP whose picture changed", kCmdSave, with(image("/d/a.bmp", true, true), block), true},
      {"Save: a database record", kCmdSave,
       with(image("/d/a.bmp", false, true), [&](SaveCommandInputs& in) {
         block(in);
         in.databaseRecord = true;
       }), true},
      {"Save: camera raw is never written back", kCmdSave,
       with(image("/d/a.cr2", true, false), [](SaveCommandInputs& in) { in.formatNumber = kUnsavableFormat; }), false},
      {"Save: astronomy FITS file", kCmdSave, with(image("/d/a.FIT", true, false), astro), false},
      {"Save: astronomy PNG file", kCmdSave, with(image("/d/a.png", true, false), astro), true},
      {"Save: astronomy counts no measurements", kCmdSave, with(image("/d/a.png", false, true), astro), false},
      {"Save: no picture", kCmdSave, with(image("/d/a.png", true, false), [](auto& in) { in.picture = false; }), false},
      {"Save As: any picture", kCmdSaveAs, image("/d/a.png", false, false), true},
      {"Save As: no picture", kCmdSaveAs, with(image("", false, false), [](auto& in) { in.picture = false; }), false},
      {"Quick: no file, modified", kCmdQuickSave, image("", true, false), true},
      {"Quick: no file, measurements changed", kCmdQuickSave, image("", false, true), true},
      {"Quick: no file, unchanged", kCmdQuickSave, image("", false, false), false},
      {"Quick: a file that drops the objects", kCmdQuickSave, with(image("/d/a.bmp", true, true), block), false},
      {"Quick: a file that carries them", kCmdQuickSave, with(image("/d/a.tif", false, true), block), true},
      {"Quick: camera raw", kCmdQuickSave,
       with(image("/d/a.cr2", true, false), [](auto& in) { in.formatNumber = kUnsavableFormat; }), false},
      {"Quick: astronomy, picture changed", kCmdQuickSave, with(image("/d/a.fit", true, false), astro), true},
      {"Quick: astronomy, measurements only", kCmdQuickSave, with(image("/d/a.fit", false, true), astro), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveCommandEnabled(c.command, c.in), c.want) << c.name;

  // All four pairs of source and capture on both live kinds. For source false and capture true,
  // Save and Save As are off and quick save is on.
  for (const unsigned kind : {kVideoKind, kPlaybackKind}) {
    for (const auto& [source, capture] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
      SaveCommandInputs in;
      in.kind = kind;
      in.liveHasSource = source;
      in.liveCanCapture = capture;
      EXPECT_EQ(SaveCommandEnabled(kCmdSave, in), source && capture);
      EXPECT_EQ(SaveCommandEnabled(kCmdSaveAs, in), source && capture);
      EXPECT_EQ(SaveCommandEnabled(kCmdQuickSave, in), capture) << "quick save asks only CanCapture";
    }
  }
  // Picture, file and both flags would enable all three commands on an image view, so the false
  // comes from the kind alone.
  SaveCommandInputs ser = image("/d/a.ser", true, true);
  ser.kind = kSerKind;
  for (const int command : {kCmdSave, kCmdSaveAs, kCmdQuickSave}) EXPECT_EQ(SaveCommandEnabled(command, ser), false);
  EXPECT_FALSE(SaveCommandEnabled(57601, ser).has_value()) << "not a save command";
}

class RecordingBoxes final : public MessageBoxSink {
 public:
  std::vector<QString> texts;
  void Show(QWidget*, const QString& text, MessageIcon) override { texts.push_back(text); }
};

// A layer container standing in for the view's: its serialised form is `objects`
// bytes of 0x5A with the objects, 40 bytes of 0xCA for the calibration alone.
struct FakeContainer {
  int layers = 0;
  int objects = 0;
  uint32_t objectBytes = 300;
  // The callbacks keep `this`, so the container must outlive the view it returns. `objectBytes` is
  // read when the size is asked for. The two fill values tell afterwards whether the block in a
  // file came with the objects or without.
  MeasurementContainerView View() const {
    MeasurementContainerView v;
    v.layerCount = layers;
    v.objectCount = objects;
    v.resolution = 0;
    v.serializedSize = [this](bool withObjects) { return withObjects ? objectBytes : 40u; };
    v.serialize = [](bool withObjects, std::span<uint8_t> block) {
      std::memset(block.data(), withObjects ? 0x5A : 0xCA, block.size());
      return true;
    };
    return v;
  }
};

// Holds one frame with its view, the services behind it and the recordings. Tests reach the view
// through `view()`, which follows the current frame after `Make` has replaced it.
class ViewSaveTest : public testing::Test {
 protected:
  void SetUp() override { Make(Edition::kStandard); }
  // Builds everything again for an edition; SetUp has already done so for the standard one. The
  // frame is given the address of `services`, so the old frame goes before the services are reset.
  void Make(Edition edition) {
    frame.reset();
    ASSERT_TRUE(dir.isValid());
    SetMessageBoxSink(&boxes);
    services = ViewServices{};
    services.edition = edition;
    // This callback and the road read the fixture when a save calls them, so a test can change
    // `container` or the answers after the frame exists.
    services.capture.container = [this](const CScopeView*) { return container.View(); };
    services.capture.calibrationBlock = [](double) { return std::vector<uint8_t>(40, 0xCA); };
    namer = std::make_unique<AutoSaveNamer>(
        AutoSaveSettings{.edition = edition, .base_folder = Folder("auto"), .prefix = "", .picture_ext = "png", .name_style = 6});
    services.saving.road = [this](CScopeView*) { return Road(); };
    frame = std::make_unique<CScopeFrame>(kImageKind, nullptr, &services);
    frame->show();
  }
  void TearDown() override {
    frame.reset();
    SetMessageBoxSink(nullptr);
  }

  // Called on every save that asks for its road, so the edition is the one set by the last `Make`.
  // Image writing is real; the reminder, warnings and dialog only record and answer.
  ViewSaveRoad Road() {
    ViewSaveRoad road;
    SaveDibRoad& writer = road.quick.road;
    writer.edition = services.edition;
    writer.extensions = {services.edition == Edition::kAstronomy, "tif", "png"};
    // The path is noted before the write, so `written` counts attempts, failed ones included.
    writer.saveImage = [this](const std::string& path, const Dib& picture, ImageInfo* info) {
      written.push_back(path);
      return Rastio_Save(path.c_str(), &picture.header(), info);
    };
    // Answers come off the queue in order and an empty queue answers 1. In these tests 1 saves
    // anyway, 2 cancels and 3 picks another file.
    writer.reminder = [this](uint32_t size) {
      reminded.push_back(size);
      const int answer = reminderAnswers.empty() ? 1 : reminderAnswers.front();
      if (!reminderAnswers.empty()) reminderAnswers.pop_front();
      return answer;
    };
    writer.warn = [this](const std::string& text) { warnings.push_back(text); };
    writer.text = [](const char* key) { return std::string(key); };
    road.quick.documents = Folder("documents");
    road.quick.productFolder = "Kestrix";
    road.quick.buildPath = [this](const AutoSaveRequest& r) -> std::optional<std::string> {
      const AutoSavePath p = namer->BuildAutoSavePath(r);
      return p.ok ? std::optional<std::string>(p.path) : std::nullopt;
    };
    road.saveAs.edition = services.edition;
    road.saveAs.extensions = writer.extensions;
    // The request is recorded before the queue is looked at, so a cancelled dialog can be checked
    // too. An empty queue means cancel.
    road.saveAs.ask = [this](const SaveAsRequest& r) -> std::optional<SaveAsChoice> {
      asked.push_back(r);
      if (choices.empty()) return std::nullopt;
      SaveAsChoice c = choices.front();
      choices.pop_front();
      return c;
    };
    road.recent = [this](const std::string& path) { recent.push_back(path); };
    return road;
  }
  std::string Folder(const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  std::string File(const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  SaveAsChoice Choice(const std::string& path, uint32_t format = 0) {
    SaveAsChoice c;
    c.path = path;
    c.options.SetFormatNumber(format);
    return c;
  }
  // A picture file written by the library, opened in the view.
  void OpenWritten(const std::string& path, uint32_t format = 0) {
    Dib picture = fixtures::Rgb24Filled(8, 6, 10, 20, 30);
    ImageInfo info{};
    info.SetFormatNumber(format);
    ASSERT_NE(Rastio_Save(path.c_str(), &picture.header(), &info), 0);
    ASSERT_EQ(view().OnOpenPath(QString::fromStdString(path)), 1);
  }
  // Leaves a picture without a file and with its modified flag set, so a save has to find a name
  // first.
  void Capture() {
    view().AttachImage(fixtures::Rgb24Filled(8, 6, 10, 20, 30), {}, 1, 1, QString(), true, 0);
  }
  // The measurement block a file carries (empty: none).
  static std::vector<uint8_t> BlockIn(const std::string& path, ImageInfo* opened = nullptr) {
    ImageInfo info{};
    info.measurementSize = 1;
    BITMAPINFOHEADER* picture = Rastio_Open(path.c_str(), &info);
    Rastio_Free(picture);
    std::vector<uint8_t> block;
    if (info.measurementBlock != nullptr) {
      const auto* bytes = static_cast<const uint8_t*>(info.measurementBlock);
      block.assign(bytes, bytes + info.measurementSize);
      Rastio_Free(info.measurementBlock);
    }
    // Cleared before the record is handed out, because the block was freed above and the caller
    // would otherwise get a dangling pointer.
    info.measurementBlock = nullptr;
    if (opened != nullptr) *opened = info;
    return block;
  }
  bool PictureModified() { return (view().Flags() & CScopeView::kPictureModified) != 0; }
  bool MeasurementsModified() { return (view().Flags() & CScopeView::kMeasurementsModified) != 0; }
  void MarkModified(bool picture, bool measurements) {
    view().SetFlag(CScopeView::kPictureModified, picture);
    view().SetFlag(CScopeView::kMeasurementsModified, measurements);
    view().UpdateTitle();
  }
  CScopeView& view() { return *frame->View(); }

  QTemporaryDir dir;
  RecordingBoxes boxes;
  ViewServices services;
  FakeContainer container;
  std::unique_ptr<AutoSaveNamer> namer;
  std::unique_ptr<CScopeFrame> frame;
  std::deque<SaveAsChoice> choices;
  std::deque<int> reminderAnswers;
  std::vector<SaveAsRequest> asked;
  std::vector<uint32_t> reminded;
  std::vector<std::string> written, warnings, recent;
};

// Save finds that a 300-byte block does not fit a BMP and hands over to Save As. The first dialog
// round meets answer 3 and starts again, the second meets 1 and writes the picture without the
// block. That gives two requests and two reminders but one written path.
TEST_F(ViewSaveTest, ABmpWithLayersRemindsChoosesAgainAndSavesThePictureAlone) {
  OpenWritten(File("a.bmp"));
  container = {.layers = 1, .objects = 2};
  MarkModified(true, true);
  choices = {Choice(File("a.bmp")), Choice(File("a.bmp"))};
  reminderAnswers = {3, 1};  // pick another, then save anyway
  EXPECT_TRUE(view().Save()) << "a BMP cannot carry the objects: Save runs Save As";
  EXPECT_EQ(asked.size(), 2u) << "choose another reopened the dialog";
  EXPECT_EQ(asked[0].suggestedName, "a.tif") << "the name that carries the block";
  EXPECT_EQ(reminded, (std::vector<uint32_t>{300, 300}));
  EXPECT_EQ(written, std::vector<std::string>{File("a.bmp")});
  EXPECT_FALSE(PictureModified());
  EXPECT_TRUE(MeasurementsModified()) << "the objects were not written";
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("a.bmp*"));

  reminderAnswers = {2};
  choices = {Choice(File("a.bmp"))};
  MarkModified(true, true);
  EXPECT_FALSE(view().SaveAs()) << "cancel in the reminder";
  EXPECT_TRUE(PictureModified());
}

// Only the measurements are marked, so the command is enabled because TFT can carry the block, and
// Save passes the check that sends a BMP to Save As. The 300 bytes of 0x5A read back are the form
// with objects.
TEST_F(ViewSaveTest, ATftFileWithLayersIsSavedInPlaceWithItsObjects) {
  OpenWritten(File("a.tft"), RASTIO_FMT_TFT);
  container = {.layers = 1, .objects = 1};
  MarkModified(false, true);
  ASSERT_TRUE(SaveCommandEnabled(view(), kCmdSave).value());
  EXPECT_TRUE(view().Save());
  EXPECT_TRUE(asked.empty()) << "no Save As";
  EXPECT_EQ(BlockIn(File("a.tft")), std::vector<uint8_t>(300, 0x5A));
  EXPECT_FALSE(MeasurementsModified());
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("a.tft"));
}

// Save and Quick Save as commands follow the view when they run, whatever state their
// button still shows: a saved picture is not written again.
TEST_F(ViewSaveTest, SaveCommandsOfASavedPictureWriteNothingUntilItChanges) {
  OpenWritten(File("a.png"));
  MarkModified(true, false);
  // The first run clears the picture flag, so the runs in the loop meet a disabled command:
  // RunSaveCommand answers true and calls no save.
  ASSERT_TRUE(RunSaveCommand(view(), kCmdSave));
  ASSERT_EQ(written, std::vector<std::string>{File("a.png")});
  for (const int command : {kCmdSave, kCmdQuickSave}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(RunSaveCommand(view(), command)) << "still the view's command";
    EXPECT_EQ(written.size(), 1u) << "the unchanged picture was written again";
  }
  MarkModified(true, false);
  EXPECT_TRUE(RunSaveCommand(view(), kCmdQuickSave));
  EXPECT_EQ(written.size(), 2u) << "a changed picture quick-saves";
  EXPECT_FALSE(RunSaveCommand(view(), 30895)) << "not a save command";
}

TEST_F(ViewSaveTest, SaveAsOfAViewWithAFileKeepsItsPathAndTitle) {
  OpenWritten(File("a.png"));
  MarkModified(true, false);
  choices = {Choice(File("b.png"))};
  EXPECT_TRUE(view().SaveAs());
  EXPECT_TRUE(fs::exists(File("b.png")));
  EXPECT_EQ(view().Path().toStdString(), File("a.png"));
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("a.png"));
  EXPECT_EQ(recent, std::vector<std::string>{File("b.png")});
  EXPECT_EQ(asked.at(0).suggestedName, "a.png");

  MarkModified(true, false);
  EXPECT_FALSE(view().SaveAs()) << "cancelled";
  EXPECT_TRUE(PictureModified()) << "a cancel changes nothing";
}

// Follows form 2 through the code: the dialog puts it in the record, the view takes c.tft as its
// file, SaveAs stores the form because the path now matches, and Save puts it into its own record.
// Reading the file back shows 2 both times.
TEST_F(ViewSaveTest, SaveAsToTftKeepsTheWrittenFormForTheNextSave) {
  Capture();
  ASSERT_EQ(frame->windowTitle(), view().Name() + QLatin1Char('*'));
  SaveAsChoice tft = Choice(File("c.tft"), RASTIO_FMT_TFT);
  tft.options.tftForm = 2;
  tft.options.tftRatio = 80;
  choices = {tft};
  ASSERT_TRUE(view().SaveAs());
  EXPECT_EQ(view().Path().toStdString(), File("c.tft")) << "a captured picture takes the file";
  EXPECT_TRUE(view().HasFile());
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("c.tft"));
  ImageInfo opened{};
  BlockIn(File("c.tft"), &opened);
  ASSERT_EQ(opened.tftForm, 2u);

  MarkModified(true, false);
  ASSERT_TRUE(view().Save());
  EXPECT_EQ(asked.size(), 1u) << "Save writes the file it has";
  BlockIn(File("c.tft"), &opened);
  EXPECT_EQ(opened.tftForm, 2u) << "not rewritten in another form";
}

// A capture has no file, so QuickSave goes to AutomaticSave. The fixture created no folder, and
// the picture ends up in documents/Kestrix, made from the road's `documents` and `productFolder`.
TEST_F(ViewSaveTest, QuickSaveWithoutAFolderWritesIntoTheDocumentsProductFolder) {
  Capture();
  ASSERT_TRUE(SaveCommandEnabled(view(), kCmdQuickSave).value());
  EXPECT_TRUE(view().QuickSave());
  ASSERT_EQ(written.size(), 1u);
  const fs::path saved = written[0];
  EXPECT_EQ(saved.parent_path(), fs::path(Folder("documents")) / "Kestrix");
  EXPECT_GT(fs::file_size(saved), 0u);
  EXPECT_EQ(view().Path().toStdString(), written[0]) << "the view takes the file";
  EXPECT_FALSE(PictureModified());
  EXPECT_EQ(recent, written);
}

// QuickSave is called directly and not as a command. The first round clears the picture flag, yet
// the second still writes, and it has to find a name different from the first. Time and size are
// taken beforehand to show that m31.png is not touched.
TEST_F(ViewSaveTest, AstronomyQuickSaveOfAnOpenedFileNeverOverwritesIt) {
  Make(Edition::kAstronomy);
  OpenWritten(File("m31.png"));
  const auto before = fs::last_write_time(File("m31.png"));
  const uintmax_t size = fs::file_size(File("m31.png"));
  MarkModified(true, false);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(view().QuickSave());
  ASSERT_EQ(written.size(), 2u);
  EXPECT_NE(written[0], written[1]);
  for (const std::string& path : written) EXPECT_NE(path, File("m31.png"));
  EXPECT_EQ(fs::last_write_time(File("m31.png")), before);
  EXPECT_EQ(fs::file_size(File("m31.png")), size);
  EXPECT_EQ(view().Path().toStdString(), File("m31.png")) << "the view keeps its own file";
}

// The command would be refused here, so the test calls QuickSave itself, which measures 70000
// bytes, finds that the BMP cannot take them and goes to AutomaticSave. A size kept in 16 bits
// would come back as 4464 and fail the comparison of the block.
TEST_F(ViewSaveTest, AQuickSaveThatCannotCarryTheObjectsGoesUnderAnAutomaticName) {
  OpenWritten(File("a.bmp"));
  container = {.layers = 1, .objects = 1, .objectBytes = 70000};
  MarkModified(true, true);
  EXPECT_FALSE(SaveCommandEnabled(view(), kCmdQuickSave).value()) << "a BMP cannot carry the objects";
  EXPECT_TRUE(view().QuickSave());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(fs::path(written[0]).extension(), ".png") << "the quick-save format carries it";
  EXPECT_TRUE(warnings.empty()) << warnings[0];
  EXPECT_TRUE(reminded.empty());
  ImageInfo opened{};
  EXPECT_EQ(BlockIn(written[0], &opened), std::vector<uint8_t>(70000, 0x5A));
  EXPECT_EQ(opened.FormatNumber(), RASTIO_FMT_PNG) << "written as its name says, not as the BMP it came from";
  EXPECT_FALSE(MeasurementsModified());
  EXPECT_EQ(view().Path().toStdString(), File("a.bmp"));
}

// The folder does not exist, so the library's write fails. SaveAs leaves before it clears flags,
// takes the path or adds to the recent list.
TEST_F(ViewSaveTest, AFailedSaveShowsItsMessageAndKeepsTheFlags) {
  Capture();
  choices = {Choice(File("missing/folder/x.png"))};
  EXPECT_FALSE(view().SaveAs());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("ids_savefilefail2", 0), 0u) << warnings[0];
  EXPECT_TRUE(PictureModified());
  EXPECT_FALSE(view().HasFile());
  EXPECT_TRUE(recent.empty());
}

TEST_F(ViewSaveTest, AstronomySaveAsToFitWritesWithTheDialogsFitsOptions) {
  Make(Edition::kAstronomy);
  std::vector<FitsSaveOptions> given;
  // Set after `Make`, which would have reset it. It builds on Road(), so the recordings go on
  // working, and adds a FITS writer that notes its options and returns 0 for success.
  services.saving.road = [&](CScopeView*) {
    ViewSaveRoad road = Road();
    road.quick.road.saveFits = [&](const std::string& path, const Dib& picture, bool, const CaptureInfo&, double,
                                   const FitsSaveOptions& options) {
      given.push_back(options);
      written.push_back(path);
      return SaveFitsImage(path, picture, options, false, nullptr) == 0 ? 0 : 1;
    };
    return road;
  };
  OpenWritten(File("m42.png"));
  SaveAsChoice fits = Choice(File("m42.fit"), 65);
  fits.options.SetFormatNumber(65);
  fits.fits = {1, 0};  // GZIP tiles, samples as they are
  choices = {fits};
  ASSERT_TRUE(view().SaveAs());
  EXPECT_EQ(asked.at(0).suggestedName, "m42.png");
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].compression, 1);
  EXPECT_EQ(given[0].stretch, 0);
  std::ifstream file(File("m42.fit"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("ZCMPTYPE= 'GZIP_1"), std::string::npos) << "the file is compressed as chosen";
  fits_test::ExpectVerified({File("m42.fit")});

  // A FITS file's own name is not suggested again in the astronomy edition.
  choices = {};
  // Makes the FITS file the view's own without opening it. The queue is empty, so the dialog is
  // cancelled, but its request was recorded and shows the empty name.
  view().TakeSavedPath(QString::fromStdString(File("m42.fit")));
  EXPECT_FALSE(view().SaveAs());
  EXPECT_EQ(asked.back().suggestedName, "");
}

TEST_F(ViewSaveTest, ACapturedPictureCarriesItsCalibrationAlone) {
  Capture();
  view().SetResolution(2.5e5);
  choices = {Choice(File("cal.png"))};
  ASSERT_TRUE(view().SaveAs());
  EXPECT_EQ(BlockIn(File("cal.png")), std::vector<uint8_t>(40, 0xCA));
}

// A raw picture in the view goes to the program's raw writer: Save As with the layout
// the dialog hands back, Save with the application's; the file holds the header fields
// and the samples as laid out, and a write that cannot happen keeps the view as it was.
TEST_F(ViewSaveTest, ARawPictureIsWrittenAsTheProgramsRawFileByBothLayouts) {
  RawSaveOptions application = DefaultRawSaveOptions();  // no header, stretched, little-endian
  // `application` is read at each save, and WriteRawPicture stands beside the library's writer, so
  // an empty `written` later shows that the raw samples went only to the raw writer.
  services.saving.road = [&](CScopeView*) {
    ViewSaveRoad road = Road();
    road.quick.road.saveRaw = WriteRawPicture;
    road.quick.road.raw = application;
    return road;
  };
  // A 4 x 2 frame of 12-bit samples, "RGGB".
  constexpr uint16_t kSamples[8] = {0x0ABC, 0x0001, 0x0FFF, 0x0800, 0x0123, 0x0000, 0x0456, 0x07FE};
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 4;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 12;
  std::memcpy(&h.biCompression, "RGGB", 4);
  // The header is followed directly by 8 samples of two bytes each, 16 bytes in all. The name
  // hides the fixture's frame inside this test; `view()` still uses the fixture's.
  Dib frame = Dib::allocate(sizeof h + sizeof kSamples);
  ASSERT_TRUE(frame);
  std::memcpy(frame.data(), &h, sizeof h);
  std::memcpy(frame.data() + sizeof h, kSamples, sizeof kSamples);
  ASSERT_NE(view().AttachImage(std::move(frame), {}, 1, 1, QString(), true, 0), nullptr);
  const auto bytesOf = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };

  // Save As: width and height in two bytes, the format code, the depth in four, big-endian.
  RawSaveOptions chosen{};
  chosen.zeroPadding = 1;
  chosen.byteOrder = 1;
  chosen.layout = {RawHeaderEntry{uint8_t(RawHeaderKind::Width), 2}, {uint8_t(RawHeaderKind::Height), 2},
                   {uint8_t(RawHeaderKind::Bayer), 4}, {uint8_t(RawHeaderKind::Bitdepth), 4}};
  SaveAsChoice raw = Choice(File("still.raw"));
  // The options travel through the dialog's choice as plain bytes. SaveAs copies them into the
  // writer's options, and a static_assert there keeps the two sizes equal.
  std::memcpy(raw.rawLayout.data(), &chosen, sizeof chosen);
  choices = {raw};
  ASSERT_TRUE(view().SaveAs());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].bitsPerChannel, 12);
  EXPECT_EQ(asked[0].filters.at(asked[0].filters.size() - 2), (SaveAsFilter{"RAW (*.raw)", "*.raw"}));
  // Twelve header bytes: width 4 and height 2 in two bytes each, the four letters, then depth 12
  // as 00 00 00 0C.
  std::vector<uint8_t> want = {0x00, 0x04, 0x00, 0x02, 'R', 'G', 'G', 'B', 0x00, 0x00, 0x00, 0x0C};
  for (const uint16_t v : kSamples) {
    // Twelve bits move to the top of sixteen: 0x0ABC becomes 0xABC0, stored high byte first as AB
    // C0.
    const uint16_t stretched = uint16_t(v << 4);
    want.push_back(uint8_t(stretched >> 8));
    want.push_back(uint8_t(stretched));
  }
  EXPECT_EQ(bytesOf(File("still.raw")), want);
  EXPECT_TRUE(written.empty()) << "the image-file library wrote nothing";
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(view().HasFile());
  EXPECT_EQ(view().Path().toStdString(), File("still.raw"));
  EXPECT_FALSE(PictureModified());
  EXPECT_EQ(recent, std::vector<std::string>{File("still.raw")});

  // Save of the same file: the application's layout, samples alone, little-endian.
  MarkModified(true, false);
  // Save takes its layout from the road, so the one chosen in the dialog does not stick. The file
  // drops from 28 bytes to 16, which shows that the whole file is replaced.
  ASSERT_TRUE(view().Save());
  want.clear();
  for (const uint16_t v : kSamples) {
    const uint16_t stretched = uint16_t(v << 4);
    want.push_back(uint8_t(stretched));
    want.push_back(uint8_t(stretched >> 8));
  }
  EXPECT_EQ(bytesOf(File("still.raw")), want);
  EXPECT_FALSE(PictureModified());

  // A folder that does not exist: the message, no file, the flags and the path kept.
  MarkModified(true, false);
  choices = {Choice(File("missing/still.raw"))};
  EXPECT_FALSE(view().SaveAs());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("ids_savefilefail2", 0), 0u) << warnings[0];
  EXPECT_FALSE(fs::exists(File("missing")));
  EXPECT_TRUE(PictureModified());
  EXPECT_EQ(view().Path().toStdString(), File("still.raw"));
  EXPECT_EQ(bytesOf(File("still.raw")), want) << "the file saved before is untouched";

  // A quick save under an automatic name takes the raw extension and the raw writer,
  // never a picture format's name over raw samples.
  namer = std::make_unique<AutoSaveNamer>(AutoSaveSettings{
      .edition = Edition::kStandard, .base_folder = Folder("auto"), .prefix = "", .picture_ext = "png", .raw_ext = "raw", .name_style = 6});
  // The first Dib was moved into the view, so a second one is built. Attaching it leaves the view
  // without a file again; otherwise QuickSave would write still.raw in place.
  Dib again = Dib::allocate(sizeof h + sizeof kSamples);
  ASSERT_TRUE(again);
  std::memcpy(again.data(), &h, sizeof h);
  std::memcpy(again.data() + sizeof h, kSamples, sizeof kSamples);
  ASSERT_NE(view().AttachImage(std::move(again), {}, 1, 1, QString(), true, 0), nullptr);
  recent.clear();
  ASSERT_TRUE(view().QuickSave());
  // Save does not add to the recent list, so one entry shows that the quick save went through
  // AutomaticSave.
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(fs::path(recent[0]).extension(), ".raw");
  // `want` still holds the little-endian samples of the Save above, as both use the application's
  // layout.
  EXPECT_EQ(bytesOf(recent[0]), want);
  EXPECT_TRUE(written.empty()) << "the image-file library wrote nothing";
}

}  // namespace
}  // namespace kestrix

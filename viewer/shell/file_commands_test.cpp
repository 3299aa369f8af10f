// The commands on open images (Batch Save, EDF, Stitch, HDR, Mosaic), the small
// application commands and the measurement notifications, over fake views registered
// in the open-image list and fake dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>
#include <tuple>

#include "app_commands.h"
#include "app_services.h"
#include "auto_save_path.h"
#include "batch_save_command.h"
#include "frame_save_prompt.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "measurement_notify.h"
#include "open_documents.h"
#include "open_image_commands.h"
#include "open_image_views.h"
#include "picture_frame_fixture.h"
#include "process_commands.h"
#include "prompt_save_dlg.h"
#include "profile_store.h"
#include "recording_message_sink.h"
#include "save_prompts.h"

namespace kestrix {
namespace {

// An open image view as the commands see it; it records what reaches it.
class FakeImageView : public QWidget,
                      public SavableView,
                      public ProcessableView,
                      public MeasurementListener,
                      public CachedPictureView {
 public:
  // A default Dib makes a view without a picture; HasPicture and Picture follow that state.
  FakeImageView(QString title, Dib picture, double resolution = 0, bool captured = false)
      : title_(std::move(title)), picture_(std::move(picture)), lpp_(resolution), captured_(captured) {}
  // SavableView
  bool HasPicture() const override { return bool(picture_); }
  bool PictureModified() const override { return modified; }
  bool MeasurementModified() const override { return false; }
  bool OpenedFromFile() const override { return !file.empty(); }
  bool HasLayers() const override { return false; }
  bool HasCalibration() const override { return false; }
  std::string FilePath() const override { return file; }
  std::string UserTitle() const override { return {}; }
  uint32_t AutoNumber() const override { return 3; }
  std::optional<win::LocalTime> PictureTime() const override { return std::nullopt; }
  uint32_t MeasurementDataSize() const override { return 0; }
  bool DeepColour() const override { return false; }
  void Activate() override {}
  bool SaveDocument() override { return false; }
  // An empty path means saving over the view's own file and is logged as "itself". Clearing
  // modified imitates a successful save, on which the state of Batch Save depends.
  bool SaveToFile(const std::string& path, const uint8_t*) override {
    saved_to.push_back(path.empty() ? "itself" : path);
    modified = false;
    return true;
  }
  // ProcessableView
  QString Title() const override { return title_; }
  const Dib* Picture() const override { return picture_ ? &picture_ : nullptr; }
  double Resolution() const override { return lpp_; }
  bool Captured() const override { return captured_; }
  // MeasurementListener, CachedPictureView
  void OnMeasurementChange(int event) override { events.push_back(event); }
  void DropImageCaches() override { ++cache_drops; }

  bool modified = false;
  std::string file;
  std::vector<std::string> saved_to;
  std::vector<int> events;
  int cache_drops = 0;

 private:
  QString title_;
  Dib picture_;
  double lpp_;
  bool captured_;
};

// A child frame that keeps the picture it was given.
class FakeFrame : public QWidget, public PictureKeeper {
 public:
  FakeFrame(QString frame_class, int resource) : frame_class(std::move(frame_class)), resource(resource) {}
  const QString frame_class;
  const int resource;

 protected:
  // TakePicture sees the event first and keeps the picture a message brings; what it does not take
  // goes the normal way to QWidget.
  bool event(QEvent* e) override { return TakePicture(e) || QWidget::event(e); }
};

// Records the private messages a widget receives.
class MessageLog : public QObject {
 public:
  // The filter sees an event before the watched object does. Qt drops the filter when the log is
  // destroyed, so a log on the stack needs no removal.
  explicit MessageLog(QObject* watched, std::vector<int> types) : types_(std::move(types)) { watched->installEventFilter(this); }
  std::vector<std::pair<int, uint64_t>> got;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The cast relies on the listed types being sent as FrameMessage; an ordinary event type in
    // the list would make it invalid.
    if (std::find(types_.begin(), types_.end(), int(e->type())) != types_.end())
      got.emplace_back(int(e->type()), static_cast<FrameMessage*>(e)->wparam);
    return false;
  }

 private:
  std::vector<int> types_;
};

// Automatic names by counter in a private folder.
AutoSaveSettings CounterNamesIn(const QTemporaryDir& dir) {
  AutoSaveSettings settings;
  settings.base_folder = dir.path().toStdString();
  // With this style the number 40 becomes 0040.tif and 3 becomes 0003.tif in the tests below.
  settings.name_style = 6;
  return settings;
}

// Holds a real main frame with faked surroundings: the factory notes the child frames the commands
// ask for, Add puts views in the open-image list, and the sink catches message boxes. A test sets
// up the views, triggers a command or calls its handler, flushes where messages are posted, and
// reads made_ and sink_.
class FileCommands : public ::testing::Test {
 protected:
  FileCommands() : frame_(Branding{}, QStringLiteral("en"), {}) {
    // Called when the frame needs a child frame; the frame class and resource are kept so tests
    // can tell which window a command opened.
    frame_.SetChildFrameFactory([this](const QString& frame_class, int resource) -> QWidget* {
      auto* f = new FakeFrame(frame_class, resource);
      made_.push_back(f);
      return f;
    });
  }
  FakeImageView& Add(int bits, double lpp = 0, bool captured = false, const char* title = nullptr) {
    // The width grows with the number of views (4, 5, 6 and so on), which lets a test recognise a
    // picture by its width after it has been copied. Zero bits stands for a view without a
    // picture.
    Dib picture = bits ? fixtures::Blank(4 + int(views_.size()), 2, bits) : Dib();
    const QString name = title ? QString::fromLatin1(title) : QStringLiteral("/p/%1.tif").arg(views_.size());
    views_.push_back(std::make_unique<FakeImageView>(name, std::move(picture), lpp, captured));
    list_.RegisterView(views_.back().get(), kImageViewType);
    return *views_.back();
  }
  void ClearViews() {
    // Taken off the list before they are destroyed, or the list would point at dead views.
    for (auto& v : views_) list_.UnregisterView(v.get());
    views_.clear();
  }
  void Flush() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  CMainFrame frame_;
  // Declared before views_, so the views are destroyed first while list_ still exists.
  OpenImageViews list_;
  std::vector<std::unique_ptr<FakeImageView>> views_;
  std::vector<FakeFrame*> made_;
  RecordingMessageSink sink_;
};

// Opening makes a frame for a chosen file that exists, and pasting makes one from a picture on the
// clipboard; the paste command is enabled by the clipboard's content.
TEST_F(FileCommands, OpenImageAndPasteAsNewFile) {
  QTemporaryDir dir;
  const QString present = dir.filePath(QStringLiteral("a.png"));
  QFile f(present);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // An empty file is enough here, as the fake frame does not decode it and existing is what sets
  // it apart from the missing one.
  f.close();
  const QString missing = dir.filePath(QStringLiteral("gone.png"));
  int dialogs = 0;
  QStringList chosen;
  OpenImageCommands commands(&frame_, [&](QWidget* owner) {
    EXPECT_EQ(owner, &frame_);
    ++dialogs;
    return chosen;
  });
  const QList<QAction*> file = frame_.FileMenu()->actions();
  ASSERT_GE(file.size(), 2);
  EXPECT_EQ(file[0], frame_.Action(kOpenImageCmd));
  EXPECT_EQ(file[1], frame_.Action(kPasteAsNewFileCmd));

  frame_.Action(kOpenImageCmd)->trigger();  // cancelled
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(made_.empty());
  chosen = {present, missing};
  frame_.Action(kOpenImageCmd)->trigger();
  ASSERT_EQ(made_.size(), 1u) << "the missing file makes no frame";
  EXPECT_EQ(made_[0]->frame_class, "CImageFrame");
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_TRUE(sink_.shown[0].text.endsWith(QLatin1Char('\n') + missing)) << sink_.shown[0].text.toStdString();

  QClipboard* clipboard = QGuiApplication::clipboard();
  // Text is no picture, so the action is off; it must follow the clipboard without a signal from
  // the test.
  clipboard->setText(QStringLiteral("words"));
  EXPECT_FALSE(frame_.Action(kPasteAsNewFileCmd)->isEnabled());
  QImage image(3, 2, QImage::Format_RGB888);
  image.fill(QColor(10, 20, 30));
  QByteArray bmp;
  QBuffer buffer(&bmp);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP"));
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/bmp"), bmp);
  // The clipboard takes ownership of the data, which is why it is not deleted here.
  clipboard->setMimeData(data);
  EXPECT_TRUE(frame_.Action(kPasteAsNewFileCmd)->isEnabled());
  frame_.Action(kPasteAsNewFileCmd)->trigger();
  // Index 1, since the opened file made frame 0. The width of 3 and the 24 bits are those of the
  // RGB888 image.
  ASSERT_EQ(made_.size(), 2u);
  ASSERT_TRUE(made_[1]->picture);
  EXPECT_EQ(made_[1]->picture.width(), 3);
  EXPECT_EQ(made_[1]->picture.bitCount(), 24);
  clipboard->clear();
  EXPECT_FALSE(frame_.Action(kPasteAsNewFileCmd)->isEnabled());
}

// The action is enabled while a listed view with a picture is modified; running it saves views
// that have a file in place and gives the others numbered names in the chosen folder.
TEST_F(FileCommands, BatchSaveFollowsTheModifiedViews) {
  QTemporaryDir dir;
  AutoSaveNamer namer(CounterNamesIn(dir));
  int dialogs = 0;
  std::optional<BatchSaveChoice> choice;
  new BatchSaveCommand(&frame_, Edition::kStandard, &list_, &namer, [&] {
    ++dialogs;
    return choice;
  });
  QAction* action = frame_.Action(kBatchSaveCmd);
  ASSERT_TRUE(frame_.FileMenu());
  EXPECT_TRUE(frame_.FileMenu()->actions().contains(action));
  // A plain widget offers no SavableView, so the command has to pass over it.
  QWidget not_savable;
  list_.RegisterView(&not_savable, kImageViewType);
  FakeImageView& own = Add(24);
  own.file = (dir.path() + QStringLiteral("/own.tif")).toStdString();
  FakeImageView& captured = Add(24);
  Add(0).modified = true;  // no picture: never offered

  emit frame_.CommandStatesDue();
  EXPECT_FALSE(action->isEnabled()) << "nothing modified";
  own.modified = captured.modified = true;
  emit frame_.CommandStatesDue();
  EXPECT_TRUE(action->isEnabled());

  action->trigger();  // the dialog is cancelled: nothing is saved
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(own.saved_to.empty() && captured.saved_to.empty());
  EXPECT_TRUE(action->isEnabled());

  // Numbering starts at the 40 given here, not at the view's AutoNumber of 3.
  choice = BatchSaveChoice{dir.path().toStdString(), true, 40};
  action->trigger();
  EXPECT_EQ(own.saved_to, std::vector<std::string>{"itself"});
  EXPECT_EQ(captured.saved_to, std::vector<std::string>{dir.path().toStdString() + "/0040.tif"});
  // The test emits no signal after the saves, so the refresh belongs to the command's own run.
  EXPECT_FALSE(action->isEnabled()) << "all saved";
}

// The prompt looks for views inside the given frames, not in the open-image list: none of these
// views is registered.
TEST_F(FileCommands, ClosingSeveralFramesAsksOnceForTheirViews) {
  QTemporaryDir dir;
  AutoSaveNamer namer(CounterNamesIn(dir));
  QWidget with_file, captured, plain;
  auto* own = new FakeImageView(QStringLiteral("own"), fixtures::Blank(2, 2, 24));
  own->setParent(&with_file);
  own->file = (dir.path() + QStringLiteral("/own.tif")).toStdString();
  auto* fresh = new FakeImageView(QStringLiteral("fresh"), fixtures::Blank(2, 2, 24));
  fresh->setParent(&captured);
  int asked = 0;
  int dialog_answer = kPromptNotAsked;
  SaveQuestions questions;
  questions.ask_many = [&] {
    ++asked;
    return dialog_answer;
  };
  // Just the folder is set, so the start number keeps its default and the view's AutoNumber names
  // the file.
  questions.batch_dialog = [&] { return std::optional<BatchSaveChoice>(BatchSaveChoice{dir.path().toStdString()}); };
  const FramePrompt prompt = FrameSavePrompt(Edition::kStandard, &namer, questions);

  // Yes to all and No both let the closing go on and hand the answer to the caller; Cancel returns
  // false and stops it.
  const struct {
    int dialog_answer;
    bool go_on;
    int answer;
  } cases[] = {{kPromptYesToAll, true, kPromptYesToAll}, {kPromptNo, true, kPromptNo}, {kPromptCancel, false, kPromptCancel}};
  for (const auto& c : cases) {
    own->modified = fresh->modified = true;
    dialog_answer = c.dialog_answer;
    int answer = kPromptNotAsked;
    EXPECT_EQ(prompt({&with_file, &captured, &plain}, &answer), c.go_on) << c.dialog_answer;
    EXPECT_EQ(answer, c.answer);
  }
  EXPECT_EQ(asked, 3);

  // One modified view: no question, its frame asks on its own.
  fresh->modified = false;
  // Starts with another value, so that the reset to kPromptNotAsked can be seen.
  int answer = kPromptYes;
  EXPECT_TRUE(prompt({&with_file, &captured}, &answer));
  EXPECT_EQ(answer, kPromptNotAsked);
  EXPECT_EQ(asked, 3);

  // Batch Save: the view with a file in place, the other by its automatic number.
  fresh->modified = true;
  dialog_answer = kPromptBatchSave;
  EXPECT_TRUE(prompt({&with_file, &captured}, &answer));
  // A single entry also shows that the prompt itself saved nothing on the earlier Yes to all.
  EXPECT_EQ(own->saved_to, std::vector<std::string>{"itself"});
  EXPECT_EQ(fresh->saved_to, std::vector<std::string>{dir.path().toStdString() + "/0003.tif"});
}

// First the open images alone decide, then, with no image open, the live state does.
TEST_F(FileCommands, ProcessCommandStatesFollowTheCandidatesAndTheLiveFrame) {
  LiveProcessingState live;
  ProcessServices services;
  services.live = [&] { return live; };
  ProcessCommands commands(&frame_, &list_, services);
  // Order counts: {24, 24, 8} allows stitching and HDR but {8, 24, 24} does not, because the
  // candidates share the depth of the first picture and the 8-bit one has no partner. Focus
  // stacking finds the two 24-bit pictures in both rows. A mosaic needs just one picture that is
  // not deep, as {8, 48, 48} shows.
  struct Case {
    std::vector<int> bits;
    bool edf, stitch, hdr, mosaic;
  } cases[] = {
      {{}, false, false, false, false},
      {{24, 24, 8}, true, true, true, true},
      {{8, 24, 24}, true, false, false, true},   // the 8-bit picture alone qualifies
      {{48, 48}, false, true, true, false},      // deep pictures are never laid out
      {{8, 48, 48}, false, false, false, true},
  };
  for (const Case& c : cases) {
    ClearViews();
    for (int bits : c.bits) Add(bits);
    // An image frame announcing itself brings the commands up to date.
    QCoreApplication::postEvent(&frame_, new FrameMessage(1134, 1));
    Flush();
    EXPECT_EQ(frame_.Action(kStitchCmd)->isEnabled(), c.stitch) << c.bits.size();
    EXPECT_EQ(commands.EdfEnabled(), c.edf) << c.bits.size();
    EXPECT_EQ(commands.StitchEnabled(), c.stitch) << c.bits.size();
    EXPECT_EQ(commands.HdrEnabled(), c.hdr) << c.bits.size();
    EXPECT_EQ(commands.MosaicEnabled(), c.mosaic) << c.bits.size();
  }
  ClearViews();
  // The four flags are: a live window is active, it can capture, live stitching runs, live focus
  // stacking runs. A running job keeps its own command on, even with no live window active as in
  // the last row, because the same command stops it.
  const struct {
    LiveProcessingState live;
    bool edf, stitch;
  } live_cases[] = {
      {{true, true, false, false}, true, true},
      {{true, false, false, false}, false, false},  // the frame cannot capture now
      {{true, true, true, false}, false, true},     // live stitching runs: EDF waits
      {{true, true, false, true}, true, false},
      {{false, false, true, false}, false, true},
  };
  for (const auto& c : live_cases) {
    live = c.live;
    emit frame_.CommandStatesDue();
    EXPECT_EQ(frame_.Action(kEdfCmd)->isEnabled(), c.edf);
    EXPECT_EQ(frame_.Action(kStitchCmd)->isEnabled(), c.stitch);
  }
}

// The same handler starts, stops or does nothing, depending on the live state: free to start, its
// own job running, or the other job running.
TEST_F(FileCommands, LiveStitchingAndFocusStackingStartAndStop) {
  LiveProcessingState live{true, true, false, false};
  int stitch_stops = 0, edf_stops = 0, sheets = 0;
  ProcessServices services;
  services.live = [&] { return live; };
  services.stop_live_stitch = [&] { ++stitch_stops; };
  services.stop_live_edf = [&] { ++edf_stops; };
  services.stitch_sheet = [&](QWidget*, const std::vector<OpenImageEntry>&) -> std::optional<StitchChoice> {
    ++sheets;
    return std::nullopt;
  };
  ProcessCommands commands(&frame_, &list_, services);
  // Two images that could be stitched are open, so a count of 0 sheets shows that the live window
  // takes precedence.
  Add(24);
  Add(24);

  commands.OnStitch();  // a live camera window is active: live stitching starts
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->frame_class, "CStitchFrame");
  EXPECT_EQ(made_[0]->resource, kLiveStitchFrameResource);
  live.live_stitch_running = true;
  commands.OnStitch();  // pressed again: stopped
  EXPECT_EQ(stitch_stops, 1);
  commands.OnEdf();     // focus stacking waits while live stitching runs
  EXPECT_EQ(made_.size(), 1u);
  live.live_stitch_running = false;
  commands.OnEdf();
  ASSERT_EQ(made_.size(), 2u);
  EXPECT_EQ(made_[1]->frame_class, "CEdfFrame");
  EXPECT_EQ(made_[1]->resource, kLiveEdfFrameResource);
  live.live_edf_running = true;
  commands.OnStitch();  // stitching waits while focus stacking runs
  commands.OnEdf();
  EXPECT_EQ(edf_stops, 1);
  EXPECT_EQ(made_.size(), 2u);
  EXPECT_EQ(sheets, 0) << "the open images were never offered";

  live = {};
  commands.OnStitch();  // no live window: the open images
  EXPECT_EQ(sheets, 1);
}

// Stitches by laying the copies side by side (their widths add up), polling the cancel
// question while `hold` is set.
Dib SideBySide(const std::vector<Dib>& copies) {
  // Copies 6 and 4 wide give 10. front() needs at least one copy, which holds as a job starts with
  // two or more.
  int width = 0;
  for (const Dib& d : copies) width += d.width();
  return fixtures::Blank(width, 2, copies.front().bitCount());
}

// Follows one stitch from the sheet through the job to the new frame, then the ways it can end
// without one: no result, Cancel, and a sheet that starts nothing.
TEST_F(FileCommands, StitchingOpenImagesRunsBehindTheProgressDialog) {
  Add(24, 0.5, true);
  Add(8);
  Add(24, 0.5, true);
  std::vector<std::vector<std::string>> offered;
  // The indexes count within the offered candidates, not the open images: 1 is /p/2.tif, 6 wide,
  // and 0 is /p/0.tif, 4 wide.
  std::optional<StitchChoice> choice = StitchChoice{{1, 0}, {}};
  choice->options.warp_type = 4;
  enum class Outcome { kResult, kNothing, kWaitForCancel } outcome = Outcome::kResult;
  std::vector<int> widths;
  int warp = -1;
  ProcessServices services;
  services.stitch_sheet = [&](QWidget*, const std::vector<OpenImageEntry>& candidates) {
    std::vector<std::string> titles;
    for (const OpenImageEntry& e : candidates) titles.push_back(e.title);
    offered.push_back(titles);
    return choice;
  };
  services.stitch = [&](const StitchOptions& o, std::vector<Dib>& copies, const std::function<void(int)>& progress,
                        const std::function<bool()>& cancelled) -> Dib {
    warp = o.warp_type;
    widths.clear();
    for (const Dib& d : copies) widths.push_back(d.width());
    progress(50);
    // Ends only once Cancel is reported, so the event loop has to keep running beside the job for
    // the timer below to fire.
    if (outcome == Outcome::kWaitForCancel)
      while (!cancelled()) std::this_thread::yield();
    return outcome == Outcome::kResult ? SideBySide(copies) : Dib();
  };
  ProcessCommands commands(&frame_, &list_, services);

  commands.OnStitch();
  Flush();
  // The 8-bit image is left out, since its depth differs from the first one's.
  EXPECT_EQ(offered, (std::vector<std::vector<std::string>>{{"/p/0.tif", "/p/2.tif"}}));
  EXPECT_EQ(widths, (std::vector<int>{6, 4})) << "copies in the sheet's order";
  EXPECT_EQ(warp, 4);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->frame_class, "CImageFrame");
  EXPECT_EQ(made_[0]->picture.width(), 10);
  // Both sources are captured and share 0.5, so the result keeps both properties.
  EXPECT_TRUE(made_[0]->captured);
  EXPECT_EQ(made_[0]->pixel_scale, 0.5);
  EXPECT_TRUE(sink_.shown.empty());

  outcome = Outcome::kNothing;
  commands.OnStitch();
  Flush();
  EXPECT_EQ(made_.size(), 1u);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].text, "The images could not be stitched. Check that they overlap, then try again.");

  // Cancel pressed while the job runs: no message, no window.
  outcome = Outcome::kWaitForCancel;
  // Fires while the progress dialog is the active modal widget and rejects it by slot name.
  QTimer::singleShot(50, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) QMetaObject::invokeMethod(dialog, "reject");
  });
  commands.OnStitch();
  Flush();
  // Still the counts from before: a cancelled job is not reported as a failed one, though it too
  // returns an empty Dib.
  EXPECT_EQ(made_.size(), 1u);
  EXPECT_EQ(sink_.shown.size(), 1u);

  // A sheet that keeps fewer than two images, or is left without Finish, starts nothing.
  for (std::optional<StitchChoice> c : {std::optional<StitchChoice>(StitchChoice{{0}, {}}), std::optional<StitchChoice>()}) {
    choice = c;
    widths.clear();
    commands.OnStitch();
    Flush();
    EXPECT_TRUE(widths.empty());
  }
}

// 0.5 and 0.25 disagree, so no single scale fits the joined picture and 0 marks it as
// uncalibrated.
TEST_F(FileCommands, DifferentCalibrationsStitchUncalibrated) {
  Add(24, 0.5, true);
  Add(24, 0.25, false);
  ProcessServices services;
  services.stitch_sheet = [](QWidget*, const std::vector<OpenImageEntry>&) {
    return std::optional<StitchChoice>(StitchChoice{{0, 1}, {}});
  };
  services.stitch = [](const StitchOptions&, std::vector<Dib>& copies, const std::function<void(int)>&,
                       const std::function<bool()>&) { return SideBySide(copies); };
  ProcessCommands commands(&frame_, &list_, services);
  commands.OnStitch();
  Flush();
  ASSERT_EQ(made_.size(), 1u);
  ASSERT_TRUE(made_[0]->picture);
  EXPECT_EQ(made_[0]->pixel_scale, 0.0);
  EXPECT_FALSE(made_[0]->captured) << "one picture was not captured";
}

// The order of the selection decides both the order of merging and whose calibration the result
// gets.
TEST_F(FileCommands, HdrMergesTheSelectedPicturesInOrder) {
  Add(48, 0.5);
  Add(48, 0.25, true);
  Add(24);
  // Candidates 1 and 0 are 5 and 4 wide, which is the order expected below.
  std::vector<size_t> selected = {1, 0};
  std::vector<int> merged;
  bool gives = true;
  ProcessServices services;
  services.hdr_dialog = [&](QWidget*, const std::vector<OpenImageEntry>& candidates) {
    EXPECT_EQ(candidates.size(), 2u) << "the 24-bit picture does not join two deep ones";
    return selected;
  };
  services.hdr = [&](const std::vector<const Dib*>& pictures) {
    merged.clear();
    for (const Dib* p : pictures) merged.push_back(p->width());
    // The pictures belong to the views, so the result is a copy; an empty Dib means failure.
    return gives ? pictures.front()->clone() : Dib();
  };
  ProcessCommands commands(&frame_, &list_, services);
  commands.OnHdr();
  EXPECT_EQ(merged, (std::vector<int>{5, 4}));
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->pixel_scale, 0.25) << "the first selected picture's calibration";
  EXPECT_FALSE(made_[0]->captured);

  gives = false;
  commands.OnHdr();
  EXPECT_EQ(made_.size(), 1u);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].text, "The images could not be merged into a high dynamic range picture.");
  EXPECT_EQ(sink_.shown[0].icon, MessageIcon::Error);

  selected = {1};
  merged.clear();
  commands.OnHdr();
  EXPECT_TRUE(merged.empty()) << "one selected picture merges nothing";
}

// One set of views gives two selections: the mosaic leaves out the 48-bit picture, while focus
// stacking takes just the two 24-bit ones.
TEST_F(FileCommands, MosaicAndFocusStackingGetTheirPictures) {
  Add(8, 0, false, "grey");
  Add(48, 0, false, "deep");
  Add(24, 0.5, true, "colour a");
  Add(24, 0.5, true, "colour b");
  std::vector<QString> laid_out;
  std::vector<std::string> stacked;
  bool stack_captured = false;
  double stack_lpp = -1;
  ProcessServices services;
  services.mosaic_sheet = [&](QWidget*, const std::vector<std::pair<QString, const Dib*>>& entries) {
    for (const auto& [title, picture] : entries) {
      EXPECT_TRUE(picture);
      laid_out.push_back(title);
    }
  };
  services.edf_sheet = [&](QWidget*, const std::vector<OpenImageEntry>& candidates, bool captured, double lpp) {
    for (const OpenImageEntry& e : candidates) stacked.push_back(e.title);
    stack_captured = captured;
    stack_lpp = lpp;
  };
  ProcessCommands commands(&frame_, &list_, services);
  commands.OnMosaic();
  EXPECT_EQ(laid_out, (std::vector<QString>{"grey", "colour a", "colour b"}));
  commands.OnEdf();
  EXPECT_EQ(stacked, (std::vector<std::string>{"colour a", "colour b"}));
  EXPECT_TRUE(stack_captured);
  EXPECT_EQ(stack_lpp, 0.5);
}

// The main window's keys reach the commands as the toolbar buttons do.
TEST_F(FileCommands, CtrlFStacksAndCtrlShiftTStitchesTheOpenImages) {
  Add(24);
  Add(24);
  int stacked = 0, stitched = 0, merged = 0;
  ProcessServices services;
  services.edf_sheet = [&](QWidget*, const std::vector<OpenImageEntry>&, bool, double) { ++stacked; };
  services.stitch_sheet = [&](QWidget*, const std::vector<OpenImageEntry>&) -> std::optional<StitchChoice> {
    ++stitched;
    return std::nullopt;
  };
  services.hdr_dialog = [&](QWidget*, const std::vector<OpenImageEntry>&) {
    ++merged;
    return std::vector<size_t>{};
  };
  ProcessCommands commands(&frame_, &list_, services);
  // Shortcuts reach the actions only while their window is active, so the test waits for that
  // before typing.
  frame_.show();
  frame_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_));
  QTest::keyClick(&frame_, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(std::tie(stacked, stitched), std::make_tuple(1, 0));
  QTest::keyClick(&frame_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(std::tie(stacked, stitched), std::make_tuple(1, 1));
  EXPECT_EQ(merged, 0);

  // With one image left the commands are off, and so are their keys.
  list_.UnregisterView(views_.back().get());
  // Brings the actions up to date with one image left; a disabled action does not respond to its
  // shortcut.
  emit frame_.CommandStatesDue();
  QTest::keyClick(&frame_, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(&frame_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(std::tie(stacked, stitched), std::make_tuple(1, 1));
}

// The dialog edits a copy of the table. Confirming takes the copy over, writes the file and posts
// one message; cancelling leaves the table as it was and writes nothing.
TEST_F(FileCommands, MagnificationDialogKeepsWritesAndTells) {
  QTemporaryDir dir;
  const UserFilePlace place{dir.path(), QStringLiteral("Co"), QStringLiteral("Prod")};
  MagnificationTable table;
  table.Set(0, u"4X", 2.5, u"um");
  bool confirm = false;
  AppCommandServices services;
  services.magnification_dialog = [&](QWidget*, MagnificationTable& copy) {
    copy.Set(1, u"10X", 1.0, u"um");
    copy.Set(2, u"20X", 0.5, u"um");
    // Beyond the three records (0 to 2), and so brought back to 2.
    copy.current = 7;
    return confirm;
  };
  MessageLog log(&frame_, {kCalibrationChanged});
  AppCommands commands(&frame_, &table, place, nullptr, services);
  const std::string path = CalibrationFilePath(place, "magn");

  frame_.Action(kMagnificationCmd)->trigger();  // cancelled
  Flush();
  EXPECT_EQ(table.Count(), 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  EXPECT_TRUE(log.got.empty());

  confirm = true;
  frame_.Action(kMagnificationCmd)->trigger();
  Flush();
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(table.current, 2) << "kept inside the records";
  // Read back into a fresh table, so the checks see what the file holds, with the corrected index.
  MagnificationTable read;
  ReadMagnificationFile(read, path);
  EXPECT_EQ(read.Count(), 3);
  EXPECT_EQ(read.current, 2);
  EXPECT_EQ(log.got, (std::vector<std::pair<int, uint64_t>>{{kCalibrationChanged, 1}}));
}

// A second request finds the dialog and makes none; once it is closed and deleted, the next
// request makes a new one.
TEST_F(FileCommands, OneNosepieceDialogAtATime) {
  int made = 0, calibrate_updates = 0;
  AppCommandServices services;
  services.make_nosepiece_dialog = [&](QWidget* owner) -> QWidget* {
    ++made;
    return new QWidget(owner, Qt::Tool);
  };
  services.update_nose_calibrate_button = [&](QWidget*) { ++calibrate_updates; };
  AppCommands commands(&frame_, nullptr, {}, nullptr, services);
  frame_.Action(kNosepiecesCmd)->trigger();
  ASSERT_TRUE(commands.NosepieceDialog());
  EXPECT_TRUE(commands.NosepieceDialog()->isVisible());
  frame_.Action(kNosepiecesCmd)->trigger();
  EXPECT_EQ(made, 1) << "does nothing while the dialog exists";
  EXPECT_EQ(calibrate_updates, 1);
  commands.NosepieceDialog()->close();
  // Deferred deletes wait for an event loop that is not running here, so they are delivered by
  // hand; after that the command no longer reports a dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(commands.NosepieceDialog());
  frame_.Action(kNosepiecesCmd)->trigger();
  EXPECT_EQ(made, 2);
}

TEST_F(FileCommands, HelpDocumentsAndResetLayout) {
  // The first entry has both paths and its second one is opened; the other entry has just the
  // first path, which is then used.
  const std::vector<HelpDocument> documents = {{QStringLiteral("doc/x86.pdf"), QStringLiteral("doc/x64.pdf"), {}},
                                               {QStringLiteral("doc/only32.pdf"), QString(), {}}};
  std::vector<QString> opened;
  MemoryProfileStore profile;
  AppCommandServices services;
  services.open_document = [&](const QString& path) { opened.push_back(path); };
  // Relative documents start at the folder above the program's: /opt/kx/bin/kestrix gives
  // /opt/kx/doc.
  services.program_path = QStringLiteral("/opt/kx/bin/kestrix");
  services.profile = &profile;
  AppCommands commands(&frame_, nullptr, {}, &documents, services);
  // Index 2 lies past the two documents and opens nothing.
  for (int i : {0, 1, 2}) emit frame_.ExtraDocumentRequested(i);
  EXPECT_EQ(opened, (std::vector<QString>{"/opt/kx/doc/x64.pdf", "/opt/kx/doc/only32.pdf"}));

  // The sink's answer is still false here, so nothing is written and the read returns its default
  // of 0.
  frame_.Action(kResetLayoutCmd)->trigger();  // answered Cancel
  EXPECT_EQ(profile.GetProfileInt("Ui", "ResetLayout", 0), 0);
  sink_.answer = true;
  frame_.Action(kResetLayoutCmd)->trigger();
  EXPECT_EQ(profile.GetProfileInt("Ui", "ResetLayout", 0), kResetLayoutValue);
  EXPECT_EQ(sink_.asked.size(), 2u);
}

// Drives one notification at a time and compares who hears it: the pane's child, the frame and its
// child, or a view.
TEST_F(FileCommands, MeasurementEventsReachTheirWindows) {
  auto* pane = new QDockWidget(&frame_);
  auto* pane_child = new QWidget(pane);
  pane->setWidget(pane_child);
  frame_.AddPane(kMeasurementPane, pane, 0);
  auto* frame_child = new QWidget(&frame_);
  // Three kinds of view: one in the open list, one passed as the live view and not listed, and one
  // that is neither.
  FakeImageView& listed = Add(24);
  FakeImageView live(QStringLiteral("live"), Dib());
  FakeImageView unlisted(QStringLiteral("closed"), Dib());
  MessageLog pane_log(pane_child, {kMeasurementPaneMessage});
  MessageLog child_log(frame_child, {kUnitsChanged});
  MessageLog frame_log(&frame_, {kUnitsChanged, kShowPane});

  // Event 20 goes to the pane's child; 17 and 18 go to the frame and its child and need no view;
  // the others go to the view if it is listed or live. Events 10 and 15 also ask for the pane in
  // the rows with auto_pane set, even when the view is unknown.
  struct Case {
    int event;
    bool auto_pane;
    QWidget* view;
    size_t pane_messages, child_messages, frame_messages;
    std::vector<int> listed_events, live_events;
  } cases[] = {
      {20, true, &listed, 1, 0, 0, {}, {}},
      {17, true, &listed, 0, 1, 1, {}, {}},
      {18, false, nullptr, 0, 1, 1, {}, {}},
      {10, true, &listed, 0, 0, 1, {10}, {}},  // pane asked for, then the view told
      {15, false, &live, 0, 0, 0, {}, {15}},
      {15, true, &unlisted, 0, 0, 1, {}, {}},  // a view not open hears nothing
      {3, true, &listed, 0, 0, 0, {3}, {}},
  };
  for (const Case& c : cases) {
    pane_log.got.clear();
    child_log.got.clear();
    frame_log.got.clear();
    listed.events.clear();
    live.events.clear();
    unlisted.events.clear();
    OnMeasurementNotify({&frame_, &list_, &live, c.auto_pane}, c.event, c.view);
    Flush();
    EXPECT_EQ(pane_log.got.size(), c.pane_messages) << c.event;
    EXPECT_EQ(child_log.got.size(), c.child_messages) << c.event;
    ASSERT_EQ(frame_log.got.size(), c.frame_messages) << c.event;
    if (c.frame_messages) {
      const std::pair<int, uint64_t> expected =
          c.event == 17 || c.event == 18 ? std::pair<int, uint64_t>{kUnitsChanged, uint64_t(c.event)}
                                         : std::pair<int, uint64_t>{kShowPane, kMeasurementPane};
      EXPECT_EQ(frame_log.got[0], expected) << c.event;
    }
    EXPECT_EQ(listed.events, c.listed_events) << c.event;
    EXPECT_EQ(live.events, c.live_events) << c.event;
    EXPECT_TRUE(unlisted.events.empty());
  }

  // Works from the list alone, so the live view, which is not in it, keeps its caches.
  RefreshImageViews(list_);
  EXPECT_EQ(listed.cache_drops, 1);
  EXPECT_EQ(live.cache_drops, 0);
}

}  // namespace
}  // namespace kestrix

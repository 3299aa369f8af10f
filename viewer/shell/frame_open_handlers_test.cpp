/*
 * Drives the main frame's open handlers the way a user's action would reach them: posted messages,
 * triggered actions, drag events and copy-data requests. The fixture builds a CMainFrame whose
 * child-frame factory hands out recording fakes. Its service callbacks read the fixture's fields
 * when called, so a test sets a field first and triggers afterwards. An opening message is handled
 * by the main frame, which then posts to the new child, and Deliver pumps the queues in that order
 * before results are checked. Results are read from the fakes in made_, from arguments the
 * callbacks noted and from the texts in sink_.
 */
#include "frame_open_handlers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <thread>

#include "command_routing.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "open_documents.h"
#include "recording_message_sink.h"
#include "single_instance.h"
#include "tab_group_area.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using fixtures::Grey8Filled;
using fixtures::Pixels;
using fixtures::Rgb24Filled;

// A child frame of any class that keeps what it was sent.
class FakeChild : public QWidget {
 public:
  FakeChild(QString frame_class, int resource) : frame_class(std::move(frame_class)), resource(resource) {}
  const QString frame_class;
  const int resource;
  std::vector<int> messages;  // the private messages, in order
  QString text;               // of 1125, 1150, 1158
  // Starts at -1 so that a message never received cannot pass for a video file (0) or a network
  // stream (1).
  int64_t lparam = -1;
  CaptureDeviceEntry device;  // of 1149
  Dib picture;                // of 1141
  int closes = 0;

 protected:
  // Splits events at QEvent::User (1000): Qt's own types go on to QWidget, while the program's
  // messages, such as 1125 or 1150, are recorded and swallowed. The message number alone decides
  // the downcast, so a number must always travel with the event class expected here.
  bool event(QEvent* e) override {
    const int type = int(e->type());
    if (type < QEvent::User) {
      // Counted before QWidget sees the event, because closeEvent below refuses the close and
      // would leave no other trace of the request.
      if (e->type() == QEvent::Close) ++closes;
      return QWidget::event(e);
    }
    messages.push_back(type);
    if (type == kOpenPathMessage) {
      text = static_cast<OpenPathEvent*>(e)->path;
      // Makes the path readable from outside, since the program knows nothing of the member text.
      // Qt reports the new property through this same event function, but with a type below
      // QEvent::User, so it adds nothing to messages.
      setProperty("path", text);
    } else if (type == kStartVideoMessage || type == kStartBroadcastMessage) {
      text = static_cast<SourceTextEvent*>(e)->text;
      lparam = static_cast<SourceTextEvent*>(e)->lparam;
    } else if (type == kStartDeviceMessage) {
      device = static_cast<DeviceRequestEvent*>(e)->device;
    } else if (type == kPictureMessage) {
      // Takes the picture out of the event instead of copying it. The event is destroyed once it
      // is delivered, so whatever stayed inside would go with it.
      picture = std::move(static_cast<PictureEvent*>(e)->dib);
    }
    return true;
  }
  // Ignoring the close keeps the fake in place, so a test can still read closes through its
  // pointer after the handlers have asked it to go.
  void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// Holds one main frame with its handlers, and beside them the answers that the services give. A
// default-constructed field stands for the negative answer: no live frame, no devices, a cancelled
// dialog, no broadcast source.
class FrameOpen : public ::testing::Test {
 protected:
  // Builds the frame and handlers for an edition. It may be called again within a test; the old
  // frame is then replaced, and the caller has to clear made_ before the next Deliver, which walks
  // those pointers.
  void Make(Edition edition) {
    MainFrameOptions options;
    options.edition = edition;
    frame_ = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"), options);
    // Each child frame that is created passes through here, including those a test makes itself,
    // so made_ lists them in order of creation and its counts include the test's own frames.
    frame_->SetChildFrameFactory([this](const QString& frame_class, int resource) -> QWidget* {
      if (refuse_frames_) return nullptr;
      auto* f = new FakeChild(frame_class, resource);
      made_.push_back(f);
      return f;
    });
    FrameOpenServices services;
    services.edition = edition;
    // Answers from live_ alone. Frames opened by the handlers do not change it, so a test can open
    // several video frames in a row until it sets live_ itself.
    services.live_frame = [this] { return live_; };
    services.devices = [this] { return devices_; };
    services.choose_file = [this](QWidget*, const QString& filter) {
      filters_ << filter;
      return chosen_file_;
    };
    services.ask_url = [this](QWidget*) { return url_; };
    services.choose_broadcast = [this](QWidget*) { return broadcast_; };
    services.run_stacking = [this](QWidget*, const QString& video) {
      stacked_ << video;
      // A clone, because the handlers take the result over while the fixture keeps its own picture
      // for a further trigger.
      return stack_result_.clone();
    };
    services.thumbnail_dragging = [this] { return thumbnail_dragging_; };
    services.live_views = &views_;
    handlers_ = new FrameOpenHandlers(frame_.get(), std::move(services));
  }
  void SetUp() override { Make(Edition::kStandard); }

  // Creates a file of one byte and returns its path. That is enough where only the name and the
  // file's existence count, as the fake frames never decode anything.
  QString File(const QString& name) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
  }
  // Takes a heap event, since postEvent takes ownership and Qt deletes it after delivery. The
  // caller must not touch the event afterwards.
  void Post(QEvent* e) {
    QCoreApplication::postEvent(frame_.get(), e);
    Deliver();
  }
  // The order matters: handling the main frame's messages creates children and posts to them, so
  // the children are pumped second. Queued calls to any receiver run last; a message that one of
  // them posts waits for the next Deliver.
  void Deliver() {
    QCoreApplication::sendPostedEvents(frame_.get());
    for (FakeChild* c : made_) QCoreApplication::sendPostedEvents(c);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
  // A live frame that the test made, of a source kind.
  FakeChild* MakeLive(int kind) {
    QWidget* w = frame_->CreateChildFrame(QStringLiteral("CVideoFrame"), kVideoFrameResource, false);
    // Only this assignment makes the frame count as live. It tells nobody, so a test that looks at
    // command states has to call UpdateCommandStates or Routing().Update() afterwards.
    live_ = {w, kind, {}};
    // Valid because the factory returns nothing but FakeChild, as long as refuse_frames_ is false.
    return static_cast<FakeChild*>(w);
  }
  void Trigger(int command) {
    frame_->Action(command)->trigger();
    Deliver();
  }
  // A drag enters, then drops (as a real drag does).
  bool DropOn(QMimeData* data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &drop);
    Deliver();
    return drop.isAccepted();
  }

  QTemporaryDir dir_;
  std::unique_ptr<CMainFrame> frame_;
  FrameOpenHandlers* handlers_ = nullptr;
  std::vector<FakeChild*> made_;
  // Makes the factory answer null, as if no child frame could be created.
  bool refuse_frames_ = false;
  LiveFrameView live_;
  std::vector<CaptureDeviceEntry> devices_;
  QStringList filters_;
  QString chosen_file_;
  QString url_;
  std::optional<QString> broadcast_;
  QStringList stacked_;
  Dib stack_result_;
  bool thumbnail_dragging_ = false;
  LiveViewRegistry views_;
  RecordingMessageSink sink_;
};

TEST_F(FrameOpen, PathMessageOpensLikeTheOpenCommand) {
  const QString image = File(QStringLiteral("a.png"));
  const QString ser = File(QStringLiteral("v.SER"));
  Post(new OpenPathEvent(QString()));
  EXPECT_TRUE(made_.empty()) << "an empty text does nothing";
  Post(new OpenPathEvent(image));
  Post(new OpenPathEvent(ser));
  // Upper-cases the whole path and then puts the directory back, so just the file name differs, as
  // in A.PNG for a.png. Where file names are case-sensitive no such file exists, so the search
  // among open frames has to succeed before a missing file is reported.
  Post(new OpenPathEvent(image.toUpper().replace(dir_.path().toUpper(), dir_.path())));
  ASSERT_EQ(made_.size(), 2u) << "the path shown already (in another case) activates its frame";
  EXPECT_EQ(made_[0]->frame_class, "CImageFrame");
  EXPECT_EQ(made_[0]->resource, kImageFrameResourceId);
  EXPECT_EQ(made_[0]->text, image);
  // A path message opens v.SER as an image sequence even in the standard edition, whatever the
  // case of its extension. Open Video in that edition plays the same kind of file instead.
  EXPECT_EQ(made_[1]->frame_class, "CSerFrame");
  EXPECT_EQ(frame_->TabGroups()->ActiveChild(), made_[0]);
  const QString missing = dir_.filePath(QStringLiteral("gone.png"));
  Post(new OpenPathEvent(missing));
  EXPECT_EQ(made_.size(), 2u);
  // A single notice in total also proves that none of the four earlier messages raised one.
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].text, xlate_qstring("ids_filenofound") + "\n" + missing);
  EXPECT_EQ(sink_.shown[0].icon, MessageIcon::Information);
}

TEST_F(FrameOpen, CopyDataRequestsAreCheckedBeforeAnythingOpens) {
  const QString image = File(QStringLiteral("a.png"));
  const struct {
    const char* what;
    uint32_t tag;
    std::optional<QString> path;
    bool answer;
    // A running total, not a count per row. The rows share one frame and depend on their order:
    // the last expects 1 because the row before it opened the file.
    size_t frames;
  } cases[] = {
      {"another tag", 0x4E45504E, image, false, 0},
      {"no path", kCopyDataOpenTag, std::nullopt, false, 0},
      {"empty path", kCopyDataOpenTag, QString(), true, 0},
      {"a file", kCopyDataOpenTag, image, true, 1},
      {"the same file again", kCopyDataOpenTag, image, true, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handlers_->OnCopyData(c.tag, c.path), c.answer) << c.what;
    // Checked without Deliver, so the child frame has to exist by the time OnCopyData returns.
    EXPECT_EQ(made_.size(), c.frames) << c.what;
  }
  EXPECT_TRUE(sink_.shown.empty());
}

// A second start hands its files over the instance socket; the frame opens each.
TEST_F(FrameOpen, SecondStartsFilesOpenInTheFirst) {
  const QString a = File(QStringLiteral("a.png")), b = File(QStringLiteral("b.tif"));
  QTemporaryDir runtime;
  InstanceServer server([this](const QString& p) { frame_->RequestCopyDataOpen(p); }, nullptr);
  const QString name = InstanceServerName(runtime.path());
  ASSERT_TRUE(server.Listen(name));
  bool handed = false;
  // The hand-over runs on its own thread because the server needs this thread's event loop to take
  // the files, and qWaitFor below keeps that loop turning for up to five seconds.
  std::thread second([&] { handed = HandOverFiles(name, {a, b}); });
  // EXPECT and not ASSERT: leaving the test here would destroy a thread that is still joinable,
  // which ends the process. The flag handed is read only after join, so the two threads never
  // touch it at once.
  EXPECT_TRUE(QTest::qWaitFor([this] { return made_.size() >= 2; }, 5000));
  second.join();
  EXPECT_TRUE(handed);
  ASSERT_EQ(made_.size(), 2u);
  EXPECT_EQ(made_[0]->text, a);
  EXPECT_EQ(made_[1]->text, b);
}

std::unique_ptr<QMimeData> Files(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data->setUrls(urls);
  return data;
}

std::unique_ptr<QMimeData> Payload(const char* mime, const QByteArray& bytes) {
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(mime), bytes);
  return data;
}

QByteArray BmpFile(const Dib& dib) {
  // A bitmap file is a 14-byte file header followed by the DIB. Everything after "BM" stays zero,
  // the offset of the pixels included, so whoever reads the drop must find the layout from the
  // DIB's own header.
  return "BM" + QByteArray(12, '\0') + QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
}

// The paths under /p do not exist, so the answer during a drag rests on the extension and not on
// the disk. A live frame bars videos but not images, and the private drag is accepted although no
// view is registered: its id matters only at the drop.
TEST_F(FrameOpen, DragOverAnswersByContentAndState) {
  const QByteArray bmp = BmpFile(Rgb24Filled(3, 2, 1, 2, 3));
  const struct {
    const char* what;
    std::function<std::unique_ptr<QMimeData>()> data;
    bool live;
    bool thumbnail_dragging;
    Qt::DropAction action;  // IgnoreAction: refused
  } cases[] = {
      {"image file", [] { return Files({"/p/a.tif"}); }, false, false, Qt::MoveAction},
      {"tft in the standard edition", [] { return Files({"/p/a.tft"}); }, false, false, Qt::MoveAction},
      {"video file", [] { return Files({"/p/v.mp4"}); }, false, false, Qt::MoveAction},
      {"video file with a live frame", [] { return Files({"/p/v.mp4"}); }, true, false, Qt::IgnoreAction},
      {"image with a live frame", [] { return Files({"/p/a.tif"}); }, true, false, Qt::MoveAction},
      {"thumbnail view dragging", [] { return Files({"/p/a.tif"}); }, false, true, Qt::IgnoreAction},
      {"unknown file", [] { return Files({"/p/a.xyz"}); }, false, false, Qt::IgnoreAction},
      {"bitmap", [&] { return Payload("image/bmp", bmp); }, false, false, Qt::CopyAction},
      {"vector picture", [] { return Payload("image/svg+xml", "<svg/>"); }, false, false, Qt::CopyAction},
      {"private drag", [] { return Payload(kPrivateDragMime, MakePrivatePayload(1)); }, false, false,
       Qt::CopyAction},
      {"plain text", [] { return Payload("text/plain", "x"); }, false, false, Qt::IgnoreAction},
  };
  for (const auto& c : cases) {
    // Any window will do as the live one here, so the main frame stands in and no child has to be
    // made.
    live_ = c.live ? LiveFrameView{frame_.get(), 1, {}} : LiveFrameView{};
    thumbnail_dragging_ = c.thumbnail_dragging;
    const std::unique_ptr<QMimeData> data = c.data();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.action != Qt::IgnoreAction) << c.what;
    if (c.action != Qt::IgnoreAction) {
      EXPECT_EQ(enter.dropAction(), c.action) << c.what;
    }
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &move);
    EXPECT_EQ(move.isAccepted(), c.action != Qt::IgnoreAction) << c.what;
  }
}

// While a modal dialog runs nothing can be dropped on the frame.
TEST_F(FrameOpen, DragIsRefusedWhileAModalDialogRuns) {
  const std::unique_ptr<QMimeData> data = Files({File(QStringLiteral("a.png"))});
  const auto enters = [&] {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &enter);
    return enter.isAccepted();
  };
  EXPECT_TRUE(enters());
  QDialog dialog;
  dialog.setModal(true);
  // show returns at once, where exec would block, so the drag can be sent while the dialog is up.
  // Hiding it is enough to let drags in again.
  dialog.show();
  EXPECT_FALSE(enters());
  dialog.hide();
  EXPECT_TRUE(enters());
}

TEST_F(FrameOpen, DroppedFilesArePostedOnceEach) {
  const QString image = File(QStringLiteral("a.png")), tft = File(QStringLiteral("b.tft"));
  const QString video = File(QStringLiteral("v.avi"));
  // Six names give three frames: x.xyz has no handler and is skipped, the second a.png and v.avi
  // are dropped as repeats, and the rest keep the order of their first appearance.
  EXPECT_TRUE(DropOn(Files({image, dir_.filePath(QStringLiteral("x.xyz")), image, video, tft, video}).get()));
  ASSERT_EQ(made_.size(), 3u);
  EXPECT_EQ(made_[0]->frame_class, "CImageFrame");
  EXPECT_EQ(made_[0]->text, image);
  EXPECT_EQ(made_[1]->frame_class, "CPlaybackFrame");
  EXPECT_EQ(made_[1]->resource, kPlaybackFrameResource);
  EXPECT_EQ(made_[1]->messages, (std::vector<int>{kStartVideoMessage}));
  EXPECT_EQ(made_[1]->text, video);
  EXPECT_EQ(made_[1]->lparam, 0);
  EXPECT_EQ(made_[2]->text, tft);
  EXPECT_FALSE(DropOn(Files({dir_.filePath(QStringLiteral("x.xyz"))}).get())) << "nothing posted";
  EXPECT_EQ(made_.size(), 3u);
}

// A live source that starts while a video is being dragged: the drop posts 1428,
// which the frame then ignores.
TEST_F(FrameOpen, DroppedVideoWhileLiveOpensNothing) {
  // DropOn cannot serve here, because the live frame has to appear between the enter event and the
  // drop.
  const std::unique_ptr<QMimeData> data = Files({File(QStringLiteral("v.mkv"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame_.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  MakeLive(1);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame_.get(), &drop);
  Deliver();
  EXPECT_TRUE(drop.isAccepted()) << "posted";
  EXPECT_EQ(made_.size(), 1u) << "only the live frame";
}

TEST_F(FrameOpen, DroppedPicturesOpenAsNewImageFrames) {
  const Dib source = Rgb24Filled(3, 2, 10, 20, 30);
  EXPECT_TRUE(DropOn(Payload("image/bmp", BmpFile(source)).get()));
  const QByteArray svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'><rect width='8' height='4' fill='red'/></svg>";
  EXPECT_TRUE(DropOn(Payload("image/svg+xml", svg).get()));
  ASSERT_EQ(made_.size(), 2u);
  for (FakeChild* f : made_) {
    EXPECT_EQ(f->frame_class, "CImageFrame");
    EXPECT_EQ(f->messages, (std::vector<int>{kPictureMessage}));
  }
  ASSERT_TRUE(made_[0]->picture);
  EXPECT_EQ(Pixels(made_[0]->picture), Pixels(source));
  ASSERT_TRUE(made_[1]->picture);
  EXPECT_EQ(made_[1]->picture.width(), 8u);
  EXPECT_EQ(made_[1]->picture.height(), 4u);
  EXPECT_EQ(made_[1]->picture.bitCount(), 24);
  // A block that does not hold what its header says opens nothing.
  QByteArray cut = BmpFile(source);
  // A row of three 24-bit pixels takes 9 bytes and is padded to 12, so the two rows need 24.
  // Cutting 8 leaves 16, while the header still promises 3 by 2.
  cut.chop(8);
  DropOn(Payload("image/bmp", cut).get());
  EXPECT_EQ(made_.size(), 2u);
}

TEST_F(FrameOpen, PrivateDropCapturesOnTheNamedLiveViewOnly) {
  std::vector<int> commands;
  const uint64_t id = views_.Register([&](int command) { commands.push_back(command); });
  const uint64_t closed = views_.Register([&](int) { ADD_FAILURE() << "a closed view ran a command"; });
  views_.Unregister(closed);
  EXPECT_FALSE(DropOn(Payload(kPrivateDragMime, MakePrivatePayload(id)).get())) << "the drop moves nothing";
  EXPECT_EQ(commands, (std::vector<int>{kCaptureImageCmd}));
  // Neither an id that was unregistered nor one that was never given out may reach a view. The
  // payload of 11 bytes after it does not come from MakePrivatePayload and must be ignored as
  // well.
  for (const uint64_t other : {closed, id + 100}) DropOn(Payload(kPrivateDragMime, MakePrivatePayload(other)).get());
  DropOn(Payload(kPrivateDragMime, QByteArray(11, '\x01')).get());
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_TRUE(made_.empty());
}

TEST_F(FrameOpen, OpenVideoFiltersAndChoices) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    Make(edition);
    // Has to come before Trigger, whose Deliver would otherwise walk the children of the frame
    // that Make has just replaced.
    made_.clear();
    filters_.clear();
    chosen_file_ = File(QStringLiteral("s.ser"));
    Trigger(kOpenVideoCmd);
    ASSERT_EQ(filters_.size(), 1);
    const QString patterns =
        "*.wmv;*.asf;*.avi;*.mp4;*.m4v;*.3gp;*.3g2;*.3gp2;*.3gpp;*.mov;*.mkv;*.flv;*.rm;*.rmvb;*.264;*.h264;*.265;*.h265";
    // The astronomy edition puts "*.ser;" in front of the common patterns. The standard filter
    // does not list SER, yet such a file can still be chosen through the all-files entry, and the
    // checks below cover that.
    const QString expected = xlate_qstring("ids_videofiles") + "|" +
                             (edition == Edition::kAstronomy ? "*.ser;" : "") + patterns + "|" +
                             xlate_qstring("ids_allfiles") + "|*.*||";
    EXPECT_EQ(filters_[0], expected);
    ASSERT_EQ(made_.size(), 1u);
    // The astronomy edition opens SER videos as images; the standard one plays them.
    if (edition == Edition::kAstronomy) {
      EXPECT_EQ(made_[0]->frame_class, "CSerFrame");
      EXPECT_EQ(made_[0]->messages, (std::vector<int>{kOpenPathMessage}));
    } else {
      EXPECT_EQ(made_[0]->frame_class, "CPlaybackFrame");
      EXPECT_EQ(made_[0]->text, chosen_file_);
    }
    chosen_file_.clear();
    Trigger(kOpenVideoCmd);
    EXPECT_EQ(made_.size(), 1u) << "cancelled";
  }
}

TEST_F(FrameOpen, VideoMessageAndCommandsFollowTheLiveFrame) {
  EXPECT_TRUE(frame_->Action(kOpenVideoCmd)->isEnabled());
  EXPECT_FALSE(frame_->Action(kActivateVideoCmd)->isEnabled());
  FakeChild* live = MakeLive(4);
  handlers_->UpdateCommandStates();
  EXPECT_FALSE(frame_->Action(kOpenVideoCmd)->isEnabled());
  EXPECT_FALSE(frame_->Action(kOpenBroadcastCmd)->isEnabled());
  EXPECT_TRUE(frame_->Action(kActivateVideoCmd)->isEnabled());
  const size_t before = made_.size();
  Post(new SourceTextEvent(kPlayVideoMessage, QStringLiteral("/p/v.avi"), 0));
  chosen_file_ = QStringLiteral("/p/v.avi");
  Trigger(kOpenVideoCmd);
  EXPECT_EQ(made_.size(), before) << "one live source at a time";
  // An empty list shows that the file chooser was never called, so the command stopped before
  // asking and not merely before opening.
  EXPECT_TRUE(filters_.isEmpty());

  // Another frame is brought to the front first; otherwise the live frame might be active already
  // and the command would prove nothing.
  QWidget* other = frame_->CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame_->TabGroups()->Activate(other);
  Trigger(kActivateVideoCmd);
  EXPECT_EQ(frame_->TabGroups()->ActiveChild(), live);
}

TEST_F(FrameOpen, VideoMessageMakesTheFrameOfItsKind) {
  const struct {
    QString text;
    int64_t lparam;
    const char* frame_class;  // null: none
    int resource;
  } cases[] = {
      {"/p/v.avi", 0, "CPlaybackFrame", kPlaybackFrameResource},
      {"rtsp://cam/stream", 1, "CVideoFrame", kVideoFrameResource},
      {"", 0, nullptr, 0},
      {"/p/v.avi", 7, nullptr, 0},
  };
  for (const auto& c : cases) {
    // Forgets the frames without closing them. The next row can open its video all the same, since
    // live_ is still empty.
    made_.clear();
    Post(new SourceTextEvent(kPlayVideoMessage, c.text, c.lparam));
    if (!c.frame_class) {
      EXPECT_TRUE(made_.empty()) << c.text.toStdString() << " " << c.lparam;
      continue;
    }
    ASSERT_EQ(made_.size(), 1u);
    EXPECT_EQ(made_[0]->frame_class, c.frame_class);
    EXPECT_EQ(made_[0]->resource, c.resource);
    EXPECT_EQ(made_[0]->messages, (std::vector<int>{kStartVideoMessage}));
    EXPECT_EQ(made_[0]->text, c.text);
    EXPECT_EQ(made_[0]->lparam, c.lparam);
  }
  refuse_frames_ = true;
  // Nothing is expected afterwards. With no child to post to, the handler simply has to return.
  Post(new SourceTextEvent(kPlayVideoMessage, QStringLiteral("/p/v.avi"), 0));  // the text goes with the event
}

TEST_F(FrameOpen, OpenUrlPlaysAStream) {
  url_ = QStringLiteral("rtsp://cam/live");
  Trigger(kOpenUrlCmd);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->frame_class, "CVideoFrame");
  EXPECT_EQ(made_[0]->text, url_);
  EXPECT_EQ(made_[0]->lparam, 1);
  url_.clear();
  Trigger(kOpenUrlCmd);
  EXPECT_EQ(made_.size(), 1u);
  EXPECT_EQ(frame_->Action(kOpenUrlCmd)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_U));
}

TEST_F(FrameOpen, BroadcastOpensAVideoFrameWithTheSourceName) {
  Trigger(kOpenBroadcastCmd);
  EXPECT_TRUE(made_.empty()) << "the engine offered no source";
  broadcast_ = QStringLiteral("Screen 1");
  Trigger(kOpenBroadcastCmd);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->frame_class, "CVideoFrame");
  // Broadcasts share the class CVideoFrame with streams and devices; the resource 118 and the
  // message 1158 are what tell them apart.
  EXPECT_EQ(made_[0]->resource, kBroadcastFrameResource);
  EXPECT_EQ(made_[0]->messages, (std::vector<int>{kStartBroadcastMessage}));
  EXPECT_EQ(made_[0]->text, "Screen 1");
}

TEST_F(FrameOpen, ImageStackingOpensTheResultPicture) {
  chosen_file_ = QStringLiteral("/p/v.mp4");
  Trigger(kImageStackingCmd);
  ASSERT_EQ(filters_.size(), 1);
  EXPECT_FALSE(filters_[0].contains(QLatin1String("*.ser")));
  EXPECT_EQ(stacked_, QStringList{"/p/v.mp4"});
  EXPECT_TRUE(made_.empty()) << "the dialog was cancelled";
  stack_result_ = Grey8Filled(4, 4, 9);
  Trigger(kImageStackingCmd);
  ASSERT_EQ(made_.size(), 1u);
  ASSERT_TRUE(made_[0]->picture);
  // The header must give the 256 palette entries of an 8-bit picture outright. The bitmap format
  // also lets 0 stand for a full palette, but that would not pass here.
  EXPECT_EQ(made_[0]->picture.header().biClrUsed, 256u);
  chosen_file_.clear();
  Trigger(kImageStackingCmd);
  EXPECT_EQ(stacked_.size(), 2) << "no file, no dialog";
}

TEST_F(FrameOpen, DeviceCommands) {
  // The second and third names both carry "(!)", yet only the second device is refused below, so
  // the mark alone does not decide. The two also differ in all three numbers.
  devices_ = {{"id0", "Cam A", 1, 0, 7}, {"id1", "Cam (!) B", 2, 0, 0}, {"id2", "Cam (!) C", 3, 1, 9}};
  // The camera pane's entries bring the command states up to date before they run theirs.
  frame_->Routing().Update();
  EXPECT_TRUE(frame_->Action(kFirstDeviceCmd + 2)->isEnabled());
  EXPECT_FALSE(frame_->Action(kFirstDeviceCmd + 3)->isEnabled()) << "no fourth device: nothing handles its command";
  const struct {
    int n;
    bool opens;
  } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {29, false}};
  for (const auto& c : cases) {
    made_.clear();
    Trigger(kFirstDeviceCmd + c.n);
    ASSERT_EQ(made_.size(), c.opens ? 1u : 0u) << c.n;
    if (!c.opens) continue;
    EXPECT_EQ(made_[0]->frame_class, "CVideoFrame");
    EXPECT_EQ(made_[0]->resource, kVideoFrameResource);
    EXPECT_EQ(made_[0]->messages, (std::vector<int>{kStartDeviceMessage}));
    const CaptureDeviceEntry& d = devices_[size_t(c.n)];
    EXPECT_EQ(made_[0]->device.id, d.id);
    EXPECT_EQ(made_[0]->device.display_name, d.display_name);
    EXPECT_EQ(made_[0]->device.kind, d.kind);
    EXPECT_EQ(made_[0]->device.sub_kind, d.sub_kind);
    EXPECT_EQ(made_[0]->device.value, d.value);
  }
  // A request without its texts opens nothing.
  made_.clear();
  // Posted straight to the frame, past the command and its device list, so the message handler
  // itself has to check both the id and the name.
  Post(new DeviceRequestEvent(kOpenDeviceMessage, {"", "Cam A", 1, 0, 0}));
  Post(new DeviceRequestEvent(kOpenDeviceMessage, {"id0", "", 1, 0, 0}));
  EXPECT_TRUE(made_.empty());
}

TEST_F(FrameOpen, DeviceCommandWithALiveFrameBringsACameraForward) {
  devices_ = {{"id0", "Cam A", 1, 0, 0}};
  frame_->Routing().Update();
  for (const int kind : {1, 2, 3, 4, 5, 6}) {
    made_.clear();
    FakeChild* live = MakeLive(kind);
    QWidget* other = frame_->CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
    frame_->TabGroups()->Activate(other);
    const size_t before = made_.size();
    Trigger(kFirstDeviceCmd);
    EXPECT_EQ(made_.size(), before) << "no second device is opened";
    // Kinds 1 to 3 are brought forward. For 4 to 6 the image frame activated above stays in front,
    // so both sides of the comparison are false.
    EXPECT_EQ(frame_->TabGroups()->ActiveChild() == live, kind <= 3) << kind;
  }
}

TEST_F(FrameOpen, SourceFailureClosesTheLiveFrameAndWarns) {
  const struct {
    uint32_t code;
    bool video_file;
    const char* key;
  } cases[] = {
      {0x80040216, true, "ids_filenofound"},
      {0x8004022F, true, "ids_videofileformat"},
      {0x80040240, true, "ids_videofileformat"},
      {0x80040265, true, "ids_videofileformat"},
      {0x80004005, true, "ids_videofilestartfail"},
  };
  for (const auto& c : cases) {
    sink_.shown.clear();
    // A new live frame for each row, so closes starts from zero and must be exactly 1.
    FakeChild* live = MakeLive(4);
    Post(new SourceFailureEvent(QStringLiteral("/p/v.avi"), c.video_file, c.code));
    EXPECT_EQ(live->closes, 1);
    ASSERT_EQ(sink_.shown.size(), 1u);
    // The code is padded to eight lower-case hex digits, so 0x8004022F appears as 0x8004022f
    // between the message and the source. The arg call applies to the literal alone, which leaves
    // a percent sign in a translation untouched.
    EXPECT_EQ(sink_.shown[0].text, xlate_qstring(c.key) + QStringLiteral("\n0x%1\n/p/v.avi").arg(c.code, 8, 16, QLatin1Char('0')));
    EXPECT_EQ(sink_.shown[0].icon, MessageIcon::Warning);
  }
  // A camera: the system's text of the CRC error, then the hint, directly after it.
  sink_.shown.clear();
  // With no live frame there is nothing to close, but the warning still has to appear.
  live_ = {};
  Post(new SourceFailureEvent(QStringLiteral("Cam A"), false, 0x80070017));
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_TRUE(sink_.shown[0].text.contains(xlate_qstring("ids_ecrc") + "\n0x80070017\nCam A"));
  EXPECT_FALSE(sink_.shown[0].text.startsWith(xlate_qstring("ids_ecrc")));
}

TEST_F(FrameOpen, ThumbnailCommandKeepsOneWindow) {
  Trigger(kThumbnailCmd);
  Trigger(kThumbnailCmd);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->frame_class, "CThumbnailFrame");
  EXPECT_EQ(made_[0]->resource, kThumbnailFrameResource);
  EXPECT_EQ(handlers_->ThumbnailFrame(), made_[0]);
  QWidget* other = frame_->CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame_->TabGroups()->Activate(other);
  Trigger(kThumbnailCmd);
  EXPECT_EQ(frame_->TabGroups()->ActiveChild(), made_[0]);
  // Once it is gone the next command makes a new one.
  delete made_[0];
  // Drops the dangling pointer before the next Trigger, whose Deliver visits each entry of made_.
  made_.erase(made_.begin());
  EXPECT_EQ(handlers_->ThumbnailFrame(), nullptr);
  Trigger(kThumbnailCmd);
  EXPECT_EQ(made_.back()->frame_class, "CThumbnailFrame");
  EXPECT_NE(handlers_->ThumbnailFrame(), nullptr);
}

TEST(FrameOpenMenus, CommandsSitInTheirPopupsPerEdition) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    MainFrameOptions options;
    options.edition = edition;
    CMainFrame frame(Branding{}, QStringLiteral("en"), options);
    FrameOpenServices services;
    services.edition = edition;
    // Apart from the edition the services are empty, so building the handlers and their menu
    // entries must not depend on any callback being set.
    new FrameOpenHandlers(&frame, std::move(services));
    QStringList file;
    for (const QAction* a : frame.FileMenu()->actions()) file << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // Save, Save As and Quick Save sit above Exit.
    const QStringList expected = edition == Edition::kStandard
                                     ? QStringList{"31393", "30202", "-", "57603", "57604", "30248", "-", "57665"}
                                     : QStringList{"31393", "-", "57603", "57604", "30248", "-", "57665"};
    EXPECT_EQ(file, expected);
    EXPECT_EQ(frame.Action(kOpenVideoCmd)->text(), "Open &Video...");
    EXPECT_EQ(frame.Action(kThumbnailCmd)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(frame.Action(kActivateVideoCmd)->shortcut(), QKeySequence(Qt::Key_F6));
    bool in_view = false;
    // Looks for the popup that holds the action instead of relying on its position in the menu
    // bar.
    for (const QAction* top : frame.menuBar()->actions())
      if (top->menu() && top->menu()->actions().contains(frame.Action(kThumbnailCmd))) in_view = top->text() == "&View";
    EXPECT_TRUE(in_view);
  }
}

}  // namespace
}  // namespace kestrix

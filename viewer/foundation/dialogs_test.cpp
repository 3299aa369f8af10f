/*
 * Drives the viewer's dialogs without a user and checks what they show, return and store. Tests of
 * running jobs go through RunModal, which needs the real event loop; the others call OnInitDialog,
 * OnOK or OnTimer directly and read the result afterwards. Fakes stand in for the surroundings: a
 * virtual clock for time, a memory store for the profile, a recording sink for messages. Buttons
 * without an accessor are found by their object name.
 */
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStyleOptionProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "compare_dlg.h"
#include "dpi_dlg.h"
#include "private_events.h"
#include "profile_store.h"
#include "progress_dlg.h"
#include "qt_test_print.h"
#include "res_dlg.h"
#include "resizable_dialog.h"
#include "test_message_sink.h"
#include "wait_dlg.h"
#include "win/virtual_clock.h"
#include "xlate_qt.h"

namespace {

// Runs the dialog modally; a safety net rejects it should it never close.
int RunModal(QDialog& dialog, const std::function<void()>& whenOpen = {}) {
  // A zero timer fires only once the event loop inside exec() runs, so the callback finds the
  // dialog open.
  if (whenOpen) QTimer::singleShot(0, &dialog, whenOpen);
  // -1 is neither Accepted (1) nor Rejected (0), so a dialog that had to be stopped here fails the
  // check on its result. The dialog is also the timer's context, so the timer cannot fire after
  // the dialog is gone.
  QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
  return dialog.exec();
}

// Counts the progress events a dialog receives, by percentage.
struct ProgressSpy : QObject {
  // The filter sees the target's events before the target does, so a percentage is recorded even
  // if the dialog closes on it.
  explicit ProgressSpy(QObject* target) { target->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == EventJobProgress) percents.push_back(static_cast<JobProgressEvent*>(e)->Percent());
    // False lets the event go on to the dialog; the spy only watches.
    return false;
  }
  std::vector<int> percents;
};

TEST(CProgressDlg, ReportAbove100ClosesWithoutAClick) {
  auto context = std::make_shared<ProcessingJobContext>([](ProcessingJobContext& c) {
    // After this post the worker spins until a cancel is requested. Nobody clicks, so the report
    // of 101 alone has to close the dialog, and the worker can end only if closing also requests
    // the cancel.
    c.Post(101);
    while (!c.CancelRequested()) std::this_thread::yield();
  });
  CProgressDlg dialog(context);
  EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
  // Both the report and the end of the worker could lead to a close; exactly one may be counted.
  EXPECT_EQ(dialog.Closes(), 1);
}

TEST(CProgressDlg, CancelWaitsForTheWorkerDeliversItsLastPostsAndClosesOnce) {
  // Written by the worker and read by the GUI thread, hence atomic. The click waits for it, so the
  // cancel meets a job that has really started.
  std::atomic<bool> running{false};
  auto context = std::make_shared<ProcessingJobContext>([&running](ProcessingJobContext& c) {
    running = true;
    while (!c.CancelRequested()) std::this_thread::yield();
    c.Post(77);  // posted while the dialog waits
  });
  CProgressDlg dialog(context);
  ProgressSpy spy(&dialog);
  const int result = RunModal(dialog, [&] {
    while (!running) std::this_thread::yield();
    // "2" is the object name of the Cancel button.
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("2"));
    cancel->click();
    dialog.OnCancel();  // a second cancel does nothing
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(dialog.Closes(), 1);
  // Passes when the context has no worker left, or when a wait of zero finds it finished. Either
  // way the worker must not outlive the modal run.
  EXPECT_FALSE(context->HasWorker() && !context->WaitFinished(0));
  ASSERT_FALSE(spy.percents.empty());
  // The worker posts nothing before the cancel, so 77 can arrive first only if the dialog still
  // delivers events while it waits. Later events are not restricted.
  EXPECT_EQ(spy.percents.front(), 77);
}

TEST(CProgressDlg, WorkerThatThrowsStillClosesTheDialog) {
  auto context = std::make_shared<ProcessingJobContext>([](ProcessingJobContext& c) {
    c.Post(30);
    // An exception that leaves a thread's function ends the process. This one has to be caught on
    // the way, turned into the text of Failure(), and still lead to one close.
    throw std::runtime_error("failed");
  });
  CProgressDlg dialog(context);
  EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
  EXPECT_EQ(dialog.Closes(), 1);
  EXPECT_EQ(context->Failure(), "failed");
}

TEST(CProgressDlg, BarAt42PercentFills42PercentOfItsGroove) {
  // There is no job here; the one progress event is posted by hand below.
  CProgressDlg dialog(nullptr);
  dialog.OnInitDialog();
  QProgressBar* bar = dialog.Bar();
  // Text drawn over the bar would disturb the comparison of pixel colours.
  bar->setTextVisible(false);
  bar->resize(304, 18);
  // postEvent takes ownership of the event, so it has to come from the heap. It is delivered by
  // processEvents on the next line.
  QCoreApplication::postEvent(&dialog, new JobProgressEvent(42, false));
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 42);
  const QImage picture = bar->grab().toImage();
  // The groove is the style's contents area; its empty part has the colour
  // near its right end, the filled part reaches from its left edge.
  QStyleOptionProgressBar option;
  option.initFrom(bar);
  option.minimum = 0;
  option.maximum = 100;
  option.progress = 42;
  const QRect groove = bar->style()->subElementRect(QStyle::SE_ProgressBarContents, &option, bar);
  const int y = groove.center().y();
  const QColor empty(picture.pixel(groove.right() - 3, y));
  int lastFilled = groove.left();
  // Keeps the last column that differs from the empty colour, so shading inside the filled part
  // does not end the search early.
  for (int x = groove.left(); x < groove.right() - 3; ++x)
    if (QColor(picture.pixel(x, y)) != empty) lastFilled = x;
  const QColor fill = bar->palette().color(QPalette::Highlight);
  // A fifth of the way along is 20 percent, well inside a fill of 42.
  const QColor middle(picture.pixel(groove.left() + groove.width() / 5, y));
  // Only the hue is compared, which leaves the style free to shade the highlight colour.
  EXPECT_LT(std::abs(middle.hue() - fill.hue()), 10) << middle.name().toStdString();
  // lastFilled is itself a filled column, hence the + 1. In a groove 300 wide the fill should be
  // 126 columns, and the tolerance allows 4.5 either way.
  EXPECT_NEAR(double(lastFilled - groove.left() + 1) / groove.width(), 0.42, 0.015);
}

TEST(CWaitDlg, CountsSecondsAndClosesAtTheFirstTickAfterTheDuration) {
  // Time moves only through Advance, so the test neither waits nor depends on the machine's speed.
  win::VirtualClockScope clock;
  CWaitDlg dialog(5000);
  int finished = 0;
  QObject::connect(&dialog, &QDialog::finished, [&finished] { ++finished; });
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.CountText(), QStringLiteral("5"));
  const char* expected[] = {"1/5", "2/5", "3/5", "4/5", "5/5"};
  for (const char* text : expected) {
    // One second in nanoseconds. The fifth step lands exactly on the 5000 ms duration and must
    // leave the dialog open at "5/5"; only the sixth, after the loop, closes it.
    clock->Advance(1000000000u);
    dialog.OnTimer();
    EXPECT_EQ(dialog.CountText(), QString::fromLatin1(text));
    EXPECT_EQ(finished, 0) << text;
  }
  clock->Advance(1000000000u);
  dialog.OnTimer();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

std::vector<CompareCandidate> Candidates(int n) {
  std::vector<CompareCandidate> list;
  // The view and image pointers can stay null: the dialog copies them and reads only the path.
  for (int i = 0; i < n; ++i) list.push_back(CompareCandidate{nullptr, QStringLiteral("/images/img%1.tif").arg(i), nullptr});
  return list;
}

TEST(CCompareDlg, OkFollowsTheNumberOfCheckedEntries) {
  {
    CCompareDlg dialog(Candidates(1), QStringLiteral("/images/current.tif"));
    dialog.OnInitDialog();
    // A single candidate starts out checked, so OK is available without a click.
    EXPECT_EQ(dialog.List()->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.Hint().contains(QStringLiteral("current.tif")));
  }
  std::vector<CompareCandidate> four = Candidates(4);
  // Placed second, not last, so that a wrong match between rows and candidates would show in the
  // row texts and in the result.
  four.insert(four.begin() + 1, CompareCandidate{nullptr, QString(), nullptr});  // no path: not listed
  CCompareDlg dialog(four, QStringLiteral("/images/current.tif"));
  dialog.OnInitDialog();
  ASSERT_EQ(dialog.List()->count(), 4);
  EXPECT_EQ(dialog.List()->item(1)->text(), QStringLiteral("img1.tif"));
  // Entry i is the expected state once i + 1 boxes are checked: one and three allow OK, two and
  // four do not.
  const bool expected[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) {
    // setCheckState emits itemChanged, which reaches OnCheckChange through the constructor's
    // connection.
    dialog.List()->item(i)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.OkButton()->isEnabled(), expected[i]) << i + 1 << " checked";
  }
  // All four are checked at this point, so the call has to return before it accepts or copies
  // anything.
  dialog.OnOK();  // disabled: nothing taken
  EXPECT_TRUE(dialog.Checked().empty());
  dialog.List()->item(1)->setCheckState(Qt::Unchecked);
  dialog.OnOK();
  ASSERT_EQ(dialog.Checked().size(), 3u);
  // Rows 0, 2 and 3 remain checked, so the second result is img2. It also shows that the result
  // follows list order.
  EXPECT_EQ(dialog.Checked()[1].path, QStringLiteral("/images/img2.tif"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CCompareDlg, ManyCandidatesGrowTheList) {
  struct Case {
    int candidates;
    double factor;
  };
  // 12 is the last count that keeps the template's height, 13 the first that grows it, and 20 lies
  // past the cap of 1.3.
  for (const Case& c : {Case{12, 1.0}, Case{13, 13.0 / 12}, Case{20, 1.3}}) {
    // OnInitDialog is not called on this one, so it keeps the sizes from the constructor.
    CCompareDlg reference(Candidates(1), QString());
    const int templateHeight = reference.List()->height();
    CCompareDlg dialog(Candidates(c.candidates), QString());
    dialog.OnInitDialog();
    // The cast cuts off the fraction like the dialog's integer division: 148 * 1.3 = 192.4 becomes
    // 192.
    EXPECT_EQ(dialog.List()->height(), int(templateHeight * c.factor)) << c.candidates;
    EXPECT_EQ(dialog.height() - reference.height(), dialog.List()->height() - templateHeight) << c.candidates;
  }
}

TEST(CompareCommand, CurrentImageFirstThenTheChosenOnes) {
  const std::vector<CompareCandidate> candidates = Candidates(3);
  const CompareCandidate current{nullptr, QStringLiteral("/images/current.tif"), nullptr};
  std::vector<QString> frame;
  auto makeFrame = [&frame](const std::vector<CompareCandidate>& images) {
    for (const auto& i : images) frame.push_back(i.path);
  };
  EXPECT_FALSE(CompareCommandEnabled({}));
  // Calling an empty std::function throws, so this also proves that `choose` is left alone when
  // there are no candidates.
  EXPECT_FALSE(RunCompareCommand({}, current, nullptr, makeFrame));
  EXPECT_FALSE(RunCompareCommand(candidates, current, [](auto&) { return std::vector<CompareCandidate>{}; }, makeFrame));
  // Neither refused run may have reached makeFrame.
  EXPECT_TRUE(frame.empty());
  EXPECT_TRUE(RunCompareCommand(candidates, current, [](auto& c) { return std::vector<CompareCandidate>{c[2]}; }, makeFrame));
  EXPECT_EQ(frame, (std::vector<QString>{"/images/current.tif", "/images/img2.tif"}));
}

TEST(CResizableDialog, AnchoredControlsFollowTheSizeChange) {
  CResizableDialog dialog;
  dialog.resize(200, 100);
  auto* grows = new QWidget(&dialog);
  grows->setGeometry(10, 10, 50, 30);
  auto* moves = new QWidget(&dialog);
  moves->setGeometry(100, 60, 40, 20);
  // The two points are percentages of the size change, taken by the top-left and the bottom-right
  // corner. Here the first stays and the second follows fully, so the control grows.
  dialog.AnchorControl(grows, {0, 0}, QPoint(100, 100));
  // With only one point given, the control keeps its size and moves by half the change in width
  // and the full change in height.
  dialog.AnchorControl(moves, {50, 100});
  dialog.show();  // takes the initial layout
  dialog.resize(300, 140);
  // The dialog grew by 100 and 40: this control becomes 150 by 70, and the other moves from (100,
  // 60) to (150, 100).
  EXPECT_EQ(grows->geometry(), QRect(10, 10, 150, 70));
  EXPECT_EQ(moves->geometry(), QRect(150, 100, 40, 20));
  EXPECT_EQ(dialog.minimumSize(), QSize(200, 100));
  dialog.resize(150, 50);  // below the initial size: held at it
  EXPECT_EQ(dialog.size(), QSize(200, 100));
  // Back at the initial size the control has its first geometry again, so repeated resizing adds
  // no drift.
  EXPECT_EQ(grows->geometry(), QRect(10, 10, 50, 30));
  EXPECT_TRUE(dialog.SizeGrip()->isVisible());
  dialog.showMaximized();
  QApplication::processEvents();
  EXPECT_FALSE(dialog.SizeGrip()->isVisible());
  dialog.showNormal();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.SizeGrip()->isVisible());
}

class FakeResolutionProviders final : public ResolutionProviders {
 public:
  std::vector<ResolutionUnit> Units() const override {
    // The unit marked false is followed by one marked true, which tells a list that stops at the
    // first false from one that merely skips it.
    return {{"pixel", "px", 1, true}, {"nanometre", "nm", 1, true}, {"micrometre", "µm", 1000, true},
            {"millimetre", "mm", 1e6, true}, {"unused", "u", 1, false}, {"after", "a", 1, true}};
  }
  int DecimalsIndex() const override { return 2; }
  std::vector<MagnificationPreset> Magnifications() const override {
    // The same trap for presets: "never" follows an entry without a name and must not be listed.
    return {{"10x", 650.0}, {"40x", 162.5}, {"", 1}, {"never", 2}};
  }
};

TEST(CResDlg, ListsUnitsAndPresetsUpToTheirEnds) {
  FakeResolutionProviders providers;
  MemoryProfileStore profile;
  CResDlg dialog(1500, providers, profile);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.Units()->count(), 3);  // from entry 1 until the first unit not in use
  EXPECT_EQ(dialog.Units()->itemText(1), QStringLiteral("micrometre (µm)"));
  EXPECT_EQ(dialog.Units()->currentIndex(), 2);  // profile default 3, clamped to the list
  EXPECT_EQ(dialog.Presets()->count(), 3);       // custom, then presets until the first without a name
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.Units()->setCurrentIndex(1);
  // 1500 in the base unit is 1.5 at a ratio of 1000, shown with the provider's two decimals.
  EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("1.50"));
  dialog.Presets()->setCurrentIndex(2);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  EXPECT_FALSE(dialog.Edit()->isEnabled());
  // 162.5 / 1000 = 0.1625 is shown as 0.16, but the result below is the exact 162.5, so it does
  // not come from the rounded text.
  EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("0.16"));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Resolution(), 162.5);
  // Counted without the custom entry: list index 2 is preset 1.
  EXPECT_EQ(dialog.PresetIndex(), 1);
  EXPECT_EQ(profile.GetProfileInt("Settings", "ResDlgCombo", -1), 1);
}

TEST(CResDlg, TypedValues) {
  struct Case {
    const char* typed;
    int unit;  // list index: 0 nm (ratio 1), 1 µm (ratio 1000)
    const char* message;  // null: accepted
    double resolution;
  };
  // Zero and negative numbers are accepted and give 0. The smallest normal and the largest finite
  // float are refused themselves, so both limits are exclusive. For 1e36 the ratio of 1000 gives
  // 1e39, beyond the largest float.
  const Case cases[] = {
      {"0", 0, nullptr, 0},
      {"-3", 0, nullptr, 0},
      {" 2.5 ", 1, nullptr, 2500},
      {"1e-40", 0, "ids_outofrange", 0},
      {"1.1754943508222875e-38", 0, "ids_outofrange", 0},
      {"3.4028234663852886e38", 0, "ids_outofrange", 0},
      {"1e36", 1, "ids_outofrange", 0},  // in range typed, out of range in the base unit
      {"12abc", 0, "ids_inputv", 0},
      {"nan", 0, "ids_inputv", 0},
      {"inf", 0, "ids_inputv", 0},
      {"0x1p3", 0, "ids_inputv", 0},
      {"1e400", 0, "ids_inputv", 0},
      {"", 0, "ids_inputv", 0},
  };
  FakeResolutionProviders providers;
  for (const Case& c : cases) {
    MemoryProfileStore profile;
    RecordingMessageSink sink;
    // No case expects 7 as an accepted value, so finding it afterwards shows that a refused input
    // left the resolution alone.
    CResDlg dialog(7, providers, profile);
    dialog.OnInitDialog();
    dialog.Units()->setCurrentIndex(c.unit);
    dialog.Edit()->setText(QString::fromUtf8(c.typed));
    dialog.OnEditChange();
    dialog.OnOK();
    // The chosen unit is stored even when the number is refused.
    EXPECT_EQ(profile.GetProfileInt("Settings", "ResDlgCombo", -1), c.unit) << c.typed;
    if (c.message == nullptr) {
      EXPECT_TRUE(sink.texts.isEmpty()) << c.typed;
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
      EXPECT_EQ(dialog.Resolution(), c.resolution) << c.typed;
      EXPECT_EQ(dialog.PresetIndex(), -1) << c.typed;
    } else {
      EXPECT_EQ(sink.texts, QStringList{xlate_qstring(c.message)}) << c.typed;
      EXPECT_NE(dialog.result(), QDialog::Accepted) << c.typed;
      EXPECT_EQ(dialog.Resolution(), 7) << c.typed;
    }
  }
}

TEST(CDpiDlg, TakesWholeNumbersOfTheSignedRangeOnly) {
  struct Case {
    const char* typed;
    bool accepted;
    int dpi;
  };
  // 2147483647 is the largest int and the next number the first refused. The twenty nines do not
  // even fit 64 bits, so they fail in parsing, not in the range check.
  const Case cases[] = {{"300", true, 300},           {"0", true, 0},   {"2147483647", true, 2147483647},
                        {"", false, 96},              {"3000000000", false, 96}, {"2147483648", false, 96},
                        {"99999999999999999999", false, 96}};
  for (const Case& c : cases) {
    // A new sink for each case, so the count of texts belongs to that case alone.
    RecordingMessageSink sink;
    CDpiDlg dialog(96);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("96"));
    EXPECT_EQ(dialog.UpDown()->maximum(), 2147483647);
    dialog.Edit()->setText(QString::fromLatin1(c.typed));
    dialog.OnOK();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
    EXPECT_EQ(dialog.Dpi(), c.dpi) << c.typed;
    EXPECT_EQ(sink.texts.size(), c.accepted ? 0 : 1) << c.typed;
    if (!c.accepted) {
      EXPECT_EQ(sink.texts[0], xlate_qstring("ids_integerinvalid"));
    }
  }
  // The edit takes digits only.
  CDpiDlg dialog(5);
  dialog.OnInitDialog();
  dialog.Edit()->clear();
  // Key events pass the validator one character at a time: "a" and "-" are dropped, and 1 and 2
  // remain.
  QTest::keyClicks(dialog.Edit(), QStringLiteral("1a-2"));
  EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("12"));
}

}  // namespace

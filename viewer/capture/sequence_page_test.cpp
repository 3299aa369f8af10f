/*
 * Runs the sequence page, its dialogs and its text helpers against a camera that logs option
 * writes and a profile store kept in memory. The plain tests call the helpers directly; the
 * fixture's tests type counts, double-click cells, pick modes and then look at four places: the
 * list's cells, the `setup` struct, the camera's log and the stored bytes. Entry dialogs are
 * replaced by callbacks in `services`, so no modal window waits for input. A test fills the store,
 * `setup` and its own callbacks before it builds the page, while exposure answers may be queued at
 * any time before the cell is edited.
 */
#include "capture/sequence_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exposure_text.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// A camera with an exposure range of 100 us .. 1 s, gain 100..500, and a log
// of the options written to it.
class SequencerCamera : public CameraCalls {
 public:
  // These three answer 0 and record nothing, so `written` holds option writes alone.
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return 0; }
  int32_t SetName(const char*, const void*, uint32_t) override { return 0; }
  int32_t PutRealTime(int32_t) override { return 0; }
  // The order of the log matters: tests compare the whole vector, so a repeated, missing or
  // reordered write fails them.
  int32_t put_Option(uint32_t option, int32_t value) override {
    written.push_back({option, value});
    return S_OK;
  }
  int32_t get_ExpTimeRange(uint32_t* minimum, uint32_t* maximum, uint32_t* preset) override {
    *minimum = 100, *maximum = 1000000, *preset = 10000;
    return S_OK;
  }
  int32_t get_ExpoAGainRange(uint16_t* minimum, uint16_t* maximum, uint16_t* preset) override {
    *minimum = 100, *maximum = 500, *preset = 100;
    return S_OK;
  }
  // The comma binds loosest, so the assignment runs first and S_OK is what is returned. The 33000
  // turns up again as the starting value of the exposure entry.
  int32_t get_RealExpoTime(uint32_t* us) override { return *us = 33000, S_OK; }
  int32_t get_ExpoAGain(uint16_t* gain) override { return *gain = 120, S_OK; }
  // Reads as (name matches && gain) ? 1 : 0, so every other capability is answered with 0 and
  // still succeeds.
  int32_t query_Capability(const char* name, int32_t* value) override {
    *value = std::string(name) == "issupportgain" && gain ? 1 : 0;
    return S_OK;
  }
  // Tests with a gain column set this before building the page; the column moves the delay from
  // column 2 to column 3.
  bool gain = false;
  std::vector<std::pair<uint32_t, int32_t>> written;
};

// Names run from p0 to p(n-1), so no two are equal. Row 1 carries an exposure of 1000 us; row 0
// stays all zero, as it stands for the camera's own setting.
std::vector<SequencerPreset> NamedPresets(size_t n) {
  std::vector<SequencerPreset> presets;
  for (size_t i = 0; i < n; ++i) presets.push_back({QStringLiteral("p%1").arg(i), {{0, 0, 0}, {1000, 0, 0}}});
  return presets;
}

// The page keeps raw pointers to `camera` and `setup` and a reference to `profile`. They are
// members here, and each test's page is a local, so the page is destroyed first.
class SequencePageTest : public testing::Test {
 protected:
  // The page takes `services` by value, so a callback set after this call does not reach a page
  // already built. The exposure callback is replaced on each call, but it captures the fixture and
  // therefore sees answers queued later.
  std::unique_ptr<CSequencePage> MakePage() {
    services.askExposureTime = [this](uint32_t minimum, uint32_t maximum, uint32_t current) {
      asked.push_back({minimum, maximum, current});
      std::optional<uint32_t> answer;
      // An empty queue leaves `answer` without a value, which the page treats as a cancelled
      // dialog. The request is logged in either case.
      if (!exposureAnswers.empty()) {
        answer = exposureAnswers.front();
        exposureAnswers.erase(exposureAnswers.begin());
      }
      return answer;
    };
    return std::make_unique<CSequencePage>(&camera, &setup, profile, services);
  }
  // Acts like Return in the count edit, so a refused text leaves a message in `sink`. Widgets are
  // found by their object names, which are numeric ids.
  void SetCount(CSequencePage& page, const char* text) {
    page.findChild<QLineEdit*>(QStringLiteral("1039"))->setText(QString::fromLatin1(text));
    page.OnCountEntered(true);
  }
  // Looks the entry up by its data, so the order of the combo box's entries and their translated
  // texts do not matter.
  void SelectMode(CSequencePage& page, int32_t mode) {
    auto* combo = page.findChild<QComboBox*>(QStringLiteral("1143"));
    combo->setCurrentIndex(combo->findData(int(mode)));
  }
  // The key is the same text as `setup.modelName`. An optional without a value means never
  // written, which differs from a value written with no bytes.
  std::optional<std::vector<uint8_t>> ModelValue() const { return profile.GetProfileBinary("Sequencer", "SIM-M15B2"); }

  SequencerCamera camera;
  // Mode off, no rows, and a hardware sequencer present, so Apply is expected to write option 51.
  SequencerSetup setup{kSequencerOff, {}, true, QStringLiteral("SIM-M15B2")};
  MemoryProfileStore profile;
  SequencePageServices services;
  std::vector<std::array<uint32_t, 3>> asked;
  std::vector<std::optional<uint32_t>> exposureAnswers;
  RecordingMessageSink sink;
};

TEST(SequencerTexts, DelaysAndMenuNames) {
  struct Case {
    uint32_t ms;
    const char* text;
  };
  // 1750 splits into 1 s and a rest of 750 ms; 61000 stays 61s because there is no unit above
  // seconds.
  for (const Case& c : {Case{0, ""}, Case{250, "250ms"}, Case{1000, "1s"}, Case{1750, "1s750ms"}, Case{61000, "61s"}}) {
    EXPECT_EQ(FormatSequencerDelay(c.ms).toStdString(), c.text) << c.ms;
  }
  EXPECT_EQ(PresetMenuText(QStringLiteral("R&D && co")).toStdString(), "R&&D &&&& co");
}

TEST(SequencerTexts, DelayFieldsTakeFractionsOfSecondsAndWholeMilliseconds) {
  struct Case {
    const char* seconds;
    const char* milliseconds;
    uint32_t delay;
    int badField;
  };
  // 1.5 s and 250 ms add up to 1500 + 250 = 1750, and 0.0019 s is 1.9 ms, cut to 1 and not rounded
  // to 2. Fractions are refused in the milliseconds field. Ids 1434 and 1480 name the seconds and
  // milliseconds fields; a bad field also leaves the delay at 0.
  const Case cases[] = {
      {"1.5", "250", 1750, 0}, {"", "", 0, 0},      {" 2 ", "", 2000, 0}, {"0.0019", "0", 1, 0},
      {"1x", "0", 0, 1434},    {"1", "2.5", 0, 1480}, {"-1", "", 0, 1434}, {"1", "abc", 0, 1480},
  };
  for (const Case& c : cases) {
    const DelayEntry e = ReadDelayFields(QString::fromLatin1(c.seconds), QString::fromLatin1(c.milliseconds));
    EXPECT_EQ(e.delay, c.delay) << c.seconds << " / " << c.milliseconds;
    EXPECT_EQ(e.badField, c.badField) << c.seconds << " / " << c.milliseconds;
  }
}

TEST(SequencerTexts, HardwareWritesTakeTheNearestEarlierValue) {
  // Row 2 has neither exposure nor gain and takes 10000 and 200 from row 1. Row 3 has its own
  // exposure but still inherits gain 200. The delay of 5 in row 2 appears in no write.
  const std::vector<SequencerStep> rows{{0, 0, 0}, {10000, 200, 0}, {0, 0, 5}, {20000, 0, 0}};
  using Writes = std::vector<std::pair<uint32_t, int32_t>>;
  EXPECT_EQ(HardwareSequencerWrites(kSequencerHardware, rows, false),
            (Writes{{51, 1}, {52, 4}, {0x1000001, 10000}, {0x1000002, 10000}, {0x1000003, 20000}}));
  EXPECT_EQ(HardwareSequencerWrites(kSequencerHardware, rows, true),
            (Writes{{51, 1},
                    {52, 4},
                    {0x1000001, 10000},
                    {0x2000001, 200},
                    {0x1000002, 10000},
                    {0x2000002, 200},
                    {0x1000003, 20000},
                    {0x2000003, 200}}));
  // In program mode the hardware sequencer is only switched off; neither row count nor rows are
  // sent.
  EXPECT_EQ(HardwareSequencerWrites(kSequencerProgram, rows, true), (Writes{{51, 0}}));
}

TEST(SequencerTexts, GreyCellsFollowTheMode) {
  struct Case {
    int32_t mode;
    int row, column;
    bool grey;
  };
  // With the mode off, the value cells are grey and the row number is not. Hardware mode greys row
  // 0 and the delay column, since delays are not sent. Program mode greys row 0's exposure and
  // gain but leaves its delay in normal colour.
  const Case cases[] = {
      {kSequencerOff, 1, 0, false},      {kSequencerOff, 1, 1, true},       {kSequencerOff, 1, 3, true},
      {kSequencerHardware, 1, 1, false}, {kSequencerHardware, 1, 3, true},  {kSequencerHardware, 0, 1, true},
      {kSequencerHardware, 0, 2, true},  {kSequencerHardware, 0, 3, true},  {kSequencerProgram, 0, 2, true},
      {kSequencerProgram, 1, 3, false},  {kSequencerProgram, 0, 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SequenceCellGrey(c.row, c.column, c.mode), c.grey) << c.mode << " " << c.row << "," << c.column;
  }
}

TEST_F(SequencePageTest, HardwareModeSendsRowsOneToThreeWithTheNearestExposure) {
  auto page = MakePage();
  SetCount(*page, "4");
  // Answers are used in the order of the edits: row 1 gets 10000 and row 3 gets 20000, while row 2
  // is left empty on purpose.
  exposureAnswers = {10000, 20000};
  page->OnCellEdit(1, 1);
  page->OnCellEdit(3, 1);
  page->OnCellEdit(0, 1);  // row 0 is the camera's own setting: nothing asked
  ASSERT_EQ(asked.size(), 2u);
  // Row 1 has no exposure yet, so the entry starts from the camera's real exposure, 33000, between
  // the camera's limits.
  EXPECT_EQ(asked[0], (std::array<uint32_t, 3>{100, 1000000, 33000}));
  SelectMode(*page, kSequencerHardware);
  ASSERT_TRUE(page->OnApply());

  using Writes = std::vector<std::pair<uint32_t, int32_t>>;
  EXPECT_EQ(camera.written, (Writes{{51, 1}, {52, 4}, {0x1000001, 10000}, {0x1000002, 10000}, {0x1000003, 20000}}));
  EXPECT_EQ(setup.mode, kSequencerHardware);
  ASSERT_EQ(setup.current.rows.size(), 4u);
  EXPECT_EQ(setup.current.rows[3].exposure, 20000u);
  // The model's value holds the one sequence.
  const std::optional<std::vector<uint8_t>> stored = ModelValue();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(ParseSequencerPresets(stored->data(), stored->size()), std::vector<SequencerPreset>{setup.current});
}

// The columns share the width the list has once the page is shown, not the placeholder
// width of the list before it is laid out (which left them a few pixels wide).
TEST_F(SequencePageTest, TheColumnsShareTheWidthTheListIsShownAt) {
  for (const bool gain : {false, true}) {
    camera.gain = gain;
    auto page = MakePage();
    page->resize(520, 320);
    page->show();
    // The widths are only meaningful after the resize and layout events have been handled, hence
    // the wait and the extra event round before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QCoreApplication::processEvents();
    const int w = page->List()->viewport()->width();
    ASSERT_GT(w, 300) << "gain " << gain;
    // Each set of shares adds up to 100; the gain column's 20 percent comes out of the other
    // three.
    const std::vector<int> percent = gain ? std::vector<int>{15, 40, 20, 25} : std::vector<int>{20, 50, 30};
    ASSERT_EQ(page->List()->columnCount(), int(percent.size()));
    for (int c = 0; c < int(percent.size()); ++c) {
      if (c == 1) continue;  // the exposure column leaves room for the scroll bar
      // Integer division, so a width of 510 at 15 percent gives 76, not 76.5.
      EXPECT_EQ(page->List()->columnWidth(c), w * percent[size_t(c)] / 100) << "gain " << gain << ", column " << c;
    }
    EXPECT_GT(page->List()->columnWidth(1), w * percent[1] / 100 - 40) << "gain " << gain;
  }
}

TEST_F(SequencePageTest, TheExposureCellStoresTheAnswerAndACancelNothing) {
  auto page = MakePage();
  SetCount(*page, "3");
  // The first edit is cancelled and must leave the cell empty; the second one stores 1500 us.
  exposureAnswers = {std::nullopt, 1500};
  page->OnCellEdit(2, 1);
  EXPECT_TRUE(page->List()->item(2, 1)->text().isEmpty());
  page->OnCellEdit(2, 1);
  EXPECT_EQ(page->List()->item(2, 1)->text(), FormatExposureTime(1500));
  EXPECT_EQ(page->List()->item(0, 1)->text(), xlate_qstring("ids_current"));
}

TEST_F(SequencePageTest, ApplyRefusesBadRowsAndKeepsTheSequence) {
  auto page = MakePage();
  // Mode 1 without rows.
  SelectMode(*page, kSequencerProgram);
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_inputv"));
  EXPECT_EQ(setup.mode, kSequencerProgram) << "the mode is taken before the rows are checked";

  // Row 1 without an exposure; then one outside the camera's range.
  SetCount(*page, "2");
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_exptimeempty"));
  // 50 us lies below the camera's minimum of 100. The callback hands it over unchecked, so the
  // refusal has to come from Apply.
  exposureAnswers = {50};
  page->OnCellEdit(1, 1);
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(sink.texts.back(),
            xlate_qformat("ids_exptimeoutofrange", FormatExposureTime(100), FormatExposureTime(1000000)));
  EXPECT_EQ(sink.icons.back(), MessageIcon::Information);
  // The earlier refusals changed the mode in `setup`, but neither the rows nor the camera.
  EXPECT_TRUE(setup.current.rows.empty());
  EXPECT_TRUE(camera.written.empty());

  // The count edit: no number, too many.
  SetCount(*page, "x");
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_integerinvalid"));
  SetCount(*page, "300");
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_outofrange"));
  EXPECT_EQ(page->List()->rowCount(), 2);
}

TEST_F(SequencePageTest, LeavingTheCountEditIsSilentAndTheSpinSetsTheCount) {
  auto page = MakePage();
  auto* edit = page->findChild<QLineEdit*>(QStringLiteral("1039"));
  edit->setText(QStringLiteral("3"));
  // The false argument stands for losing the focus: a valid count is still taken, a bad one is
  // dropped without a message.
  page->OnCountEntered(false);
  EXPECT_EQ(page->List()->rowCount(), 3);
  edit->setText(QStringLiteral("many"));
  page->OnCountEntered(false);
  EXPECT_TRUE(sink.texts.isEmpty());
  EXPECT_EQ(page->List()->rowCount(), 3);

  page->findChild<QSpinBox*>(QStringLiteral("1149"))->setValue(5);
  EXPECT_EQ(page->List()->rowCount(), 5);
  EXPECT_EQ(edit->text(), QStringLiteral("5"));
  // Column 0 numbers the rows from 1, so the row at index 4 shows 5.
  EXPECT_EQ(page->List()->item(4, 0)->text(), QStringLiteral("5"));
  EXPECT_TRUE(page->IsModified());
}

TEST_F(SequencePageTest, ModeOffWithoutRowsWritesAnEmptyModelValueOnlyWhenSomethingChanged) {
  // Starting in hardware mode with two rows makes the later switch to off with no rows a real
  // change.
  setup.mode = kSequencerHardware;
  setup.current = {QString(), {{0, 0, 0}, {1000, 0, 0}}};
  auto page = MakePage();
  SelectMode(*page, kSequencerOff);
  SetCount(*page, "0");
  // No rows are accepted here because the mode is off; program mode refuses the same empty list.
  ASSERT_TRUE(page->OnApply());
  ASSERT_TRUE(ModelValue().has_value());
  EXPECT_TRUE(ModelValue()->empty());
  EXPECT_TRUE(setup.current.rows.empty());
  EXPECT_EQ(camera.written, (std::vector<std::pair<uint32_t, int32_t>>{{51, 0}}));

  // Unchanged: nothing reaches the camera or the model's value.
  profile.WriteProfileBinary("Sequencer", "SIM-M15B2", {1, 2, 3});
  // Drops the first Apply's writes. The marker bytes 1, 2, 3 would be replaced if the second Apply
  // stored anything.
  camera.written.clear();
  ASSERT_TRUE(page->OnApply());
  EXPECT_TRUE(camera.written.empty());
  EXPECT_EQ(ModelValue(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SequencePageTest, SaveIsIgnoredWithThirtyTwoPresets) {
  profile.WriteProfileBinary("Sequencer", "save", SerializeSequencerPresets(NamedPresets(32)));
  int askedNames = 0;
  services.askName = [&](const std::vector<SequencerPreset>&) {
    ++askedNames;
    return std::optional<QString>(QStringLiteral("more"));
  };
  auto page = MakePage();
  SetCount(*page, "2");
  exposureAnswers = {1000};
  page->OnCellEdit(1, 1);
  page->OnPresetCommand(kSequenceSaveCommand);
  // The limit is checked before the name is asked for, so the user never types a name that would
  // be thrown away.
  EXPECT_EQ(askedNames, 0);
  EXPECT_EQ(page->Presets().size(), 32u);

  // With one less, the preset is named and stored.
  profile.WriteProfileBinary("Sequencer", "save", SerializeSequencerPresets(NamedPresets(31)));
  // A new page is needed because the first one was built over 32 presets.
  auto second = MakePage();
  SetCount(*second, "2");
  exposureAnswers = {1000};
  second->OnCellEdit(1, 1);
  second->OnPresetCommand(kSequenceSaveCommand);
  EXPECT_EQ(askedNames, 1);
  std::vector<SequencerPreset> stored;
  ASSERT_TRUE(LoadSequencerPresets(profile, &stored));
  ASSERT_EQ(stored.size(), 32u);
  EXPECT_EQ(stored.back(), (SequencerPreset{QStringLiteral("more"), {{0, 0, 0}, {1000, 0, 0}}}));
}

TEST_F(SequencePageTest, APresetWithAnAmpersandShowsDoubledAndLoadsByItsCommand) {
  const SequencerPreset rd{QStringLiteral("R&D"), {{0, 0, 100}, {2000, 0, 1750}}};
  profile.WriteProfileBinary("Sequencer", "save", SerializeSequencerPresets({NamedPresets(1)[0], rd}));
  auto page = MakePage();
  QMenu menu;
  page->BuildPresetMenu(&menu);
  const QList<QAction*> actions = menu.actions();
  // Three entries stand ahead of the two presets, so index 4 is the second preset, with command
  // 30400 + 1 = 30401.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[4]->text(), QStringLiteral("R&&D"));
  EXPECT_EQ(actions[4]->objectName(), QStringLiteral("30401"));

  page->OnPresetCommand(actions[4]->objectName().toInt());
  EXPECT_TRUE(page->IsModified());
  EXPECT_EQ(page->List()->rowCount(), 2);
  // Exposures are kept in microseconds and delays in milliseconds: 2000 reads as 2ms here, while
  // the delay 1750 reads as 1s750ms.
  EXPECT_EQ(page->List()->item(1, 1)->text(), QStringLiteral("2ms"));
  EXPECT_EQ(page->List()->item(1, page->DelayColumn())->text(), QStringLiteral("1s750ms"));
  EXPECT_EQ(page->List()->item(0, page->DelayColumn())->text(), QStringLiteral("100ms"));
  EXPECT_TRUE(camera.written.empty()) << "nothing is sent before Apply";
}

TEST_F(SequencePageTest, ADelayOfOneAndAHalfSecondsAndQuarterIsStoredAs1750) {
  CDelayDlg dialog;
  dialog.Seconds()->setText(QStringLiteral("1.5"));
  dialog.Milliseconds()->setText(QStringLiteral("250"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.delay, 1750u);

  CDelayDlg bad;
  bad.Milliseconds()->setText(QStringLiteral("2.5"));
  bad.accept();
  // A dialog's result starts as Rejected, so this shows that accept() returned without closing the
  // dialog.
  EXPECT_NE(bad.result(), QDialog::Accepted);
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_inputv"));

  services.askDelay = [] { return std::optional<uint32_t>(1750); };
  auto page = MakePage();
  SetCount(*page, "2");
  // Row 0 takes a delay although its exposure cannot be edited.
  page->OnCellEdit(0, page->DelayColumn());
  EXPECT_EQ(page->List()->item(0, page->DelayColumn())->text(), QStringLiteral("1s750ms"));
  exposureAnswers = {1000};
  page->OnCellEdit(1, 1);
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(setup.current.rows[0].delay, 1750u);
}

TEST_F(SequencePageTest, CellColoursForModesOffAndHardware) {
  camera.gain = true;
  auto page = MakePage();
  SetCount(*page, "2");
  const QColor grey = page->List()->GreyText();
  const auto greyCells = [&] {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 4; ++c) {
        if (page->List()->item(r, c)->foreground().color() == grey) cells.push_back({r, c});
      }
    }
    return cells;
  };
  using Cells = std::vector<std::pair<int, int>>;
  EXPECT_EQ(greyCells(), (Cells{{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}}));
  // Choosing the mode recolours the cells at once, without Apply: row 1's exposure and gain lose
  // the grey, its delay keeps it.
  SelectMode(*page, kSequencerHardware);
  EXPECT_EQ(greyCells(), (Cells{{0, 1}, {0, 2}, {0, 3}, {1, 3}}));
  EXPECT_TRUE(page->IsModified());
}

TEST_F(SequencePageTest, GainCellsAreCheckedAndSentWithTheExposure) {
  camera.gain = true;
  std::vector<std::array<uint16_t, 3>> gainAsked;
  services.askGain = [&](uint16_t minimum, uint16_t maximum, uint16_t current) {
    gainAsked.push_back({minimum, maximum, current});
    return std::optional<uint16_t>(300);
  };
  auto page = MakePage();
  SetCount(*page, "3");
  exposureAnswers = {1000};
  page->OnCellEdit(1, 1);
  // Writing the cell directly goes around the gain entry and its limits. Apply reads the gain from
  // the cell's text, so it has to catch both 50, below the minimum of 100, and the unreadable 2x.
  page->List()->item(1, 2)->setText(QStringLiteral("50"));
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_outofrange"));
  page->List()->item(1, 2)->setText(QStringLiteral("2x"));
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_inputv"));
  page->OnCellEdit(1, 2);
  // The cell still holds 2x, which is no number, and the entry starts from the camera's gain of
  // 120.
  EXPECT_EQ(gainAsked, (std::vector<std::array<uint16_t, 3>>{{100, 500, 120}}));
  EXPECT_EQ(page->List()->item(1, 2)->text(), QStringLiteral("300"));
  SelectMode(*page, kSequencerHardware);
  ASSERT_TRUE(page->OnApply());
  // The stored row keeps its zeros; only the writes to the camera are filled in, so row 2 is sent
  // with row 1's gain of 300.
  EXPECT_EQ(setup.current.rows[2], (SequencerStep{0, 0, 0}));
  EXPECT_NE(std::find(camera.written.begin(), camera.written.end(), std::pair<uint32_t, int32_t>{0x2000002, 300}),
            camera.written.end());
}

TEST_F(SequencePageTest, TheNameDialogRefusesAnotherPresetsName) {
  // The dialog keeps a reference to this list, so the list must outlive it.
  const std::vector<SequencerPreset> presets = NamedPresets(2);
  CSequenceNameDlg dialog(QStringLiteral("p0"), presets);
  // Called by hand because the dialog is never shown.
  dialog.OnInitDialog();
  // Surrounding spaces are ignored in the comparison, so this counts as p1, the other preset's
  // name. Its own name, p0, is accepted below.
  dialog.Edit()->setText(QStringLiteral("  p1 "));
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(sink.texts.back(), xlate_qstring("ids_errsamename"));
  dialog.Edit()->setText(QStringLiteral("p0"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SequencePageTest, TheManagerWorksOnItsCopyAndOkWritesIt) {
  profile.WriteProfileBinary("Sequencer", "save", SerializeSequencerPresets(NamedPresets(3)));
  const std::vector<uint8_t> before = *profile.GetProfileBinary("Sequencer", "save");
  CSequenceManDlg manager(profile);
  manager.askName = [](const QString& name, const std::vector<SequencerPreset>&) {
    return std::optional<QString>(name + QStringLiteral(" renamed"));
  };
  EXPECT_FALSE(manager.RenameButton()->isEnabled());
  manager.List()->selectRow(0);
  EXPECT_TRUE(manager.RenameButton()->isEnabled());
  manager.OnRename();
  EXPECT_FALSE(manager.RenameButton()->isEnabled()) << "every refresh disables the buttons";
  // The rename refreshed the list and left no usable selection, so the row is selected anew. Row 1
  // is p1, which leaves the renamed p0 and p2.
  manager.List()->selectRow(1);
  manager.OnRemove();
  EXPECT_EQ(manager.List()->rowCount(), 2);
  EXPECT_EQ(*profile.GetProfileBinary("Sequencer", "save"), before) << "only OK writes";

  manager.accept();
  std::vector<SequencerPreset> stored;
  ASSERT_TRUE(LoadSequencerPresets(profile, &stored));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].name, QStringLiteral("p0 renamed"));
  EXPECT_EQ(stored[1].name, QStringLiteral("p2"));

  // The page takes the written list.
  services.managePresets = [] { return true; };
  auto page = MakePage();
  profile.WriteProfileBinary("Sequencer", "save", SerializeSequencerPresets(NamedPresets(1)));
  // The store changed after this page was built, so a size of 1 shows that the page reads it again
  // once the manager reports true.
  page->OnPresetCommand(kSequenceManageCommand);
  EXPECT_EQ(page->Presets().size(), 1u);
}

}  // namespace
}  // namespace kestrix

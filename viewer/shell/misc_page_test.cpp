// The miscellaneous page: its tree per edition and machine, the order in which saving
// stops at a bad number, and what it tells the rest of the program.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "imaging/raw_save_options.h"
#include "misc_page.h"
#include "preference_pages.h"
#include "profile_store.h"
#include "recent_file_list.h"
#include "test_message_sink.h"
#include "tree_options_ctrl.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

// Declared outside the unnamed namespace, so the name links to a definition in another source
// file; inside it, the linker would look for one in this file alone.
MetadataStore& TestMetadataStore(bool astronomy);

namespace {

// Counts the private events a window receives, by type.
class EventCounter : public QWidget {
 public:
  using QWidget::QWidget;
  // Reading a type that was not received inserts and yields 0, so a test can compare with 0
  // without looking the key up first.
  std::map<int, int> seen;

 protected:
  // Counts just the application-defined range, from QEvent::User (1000) to below QEvent::MaxUser
  // (65535), which takes in the page's 1136, 1524 and 1934. Paint, show and similar events stay
  // out of the map. The event is still passed on, so the widget behaves as usual.
  bool event(QEvent* e) override {
    if (e->type() >= QEvent::User && e->type() < QEvent::MaxUser) ++seen[int(e->type())];
    return QWidget::event(e);
  }
};

// The row of null pointers ends the table, which carries no length. The last number tells whether
// a language may be offered: with two rows at 1 and "xx" at 0, the page should show two languages
// after the default choice.
constexpr XlateLanguage kLanguages[] = {
    {"de", "German", "Deutsch", 1}, {"en", "English", "", 1}, {"xx", "Refused", "", 0}, {nullptr, nullptr, nullptr, 0}};

// Stands in for the program around the page. The functions put into the services capture this
// object's address, so a Fixture must stay where it was built and outlive the page. Members are
// constructed in declaration order: the profile, settings and cursor type come before the services
// that refer to them, and the profile before the recent-file list.
struct Fixture {
  // The main window, the OpenCL source, the hidden sections and the splash and nosepiece flags
  // keep their defaults here; a test that needs them sets them before it makes the page.
  explicit Fixture(Edition edition = Edition::kStandard)
      : services(edition, profile, settings, cursorType) {
    services.recentFiles = &recent;
    services.languages = kLanguages;
    services.quickSaveType = [this] { return quickSave; };
    services.setQuickSaveType = [this](const std::string& type) { quickSave = type; };
    services.currentUIStyle = [this] { return style; };
    services.setUIStyle = [this](int s) { style = s; ++styleSwitches; };
    services.cameraPanel = [this] { return &panel; };
    // The pointer is read at each call, so a test can give the fixture a view after the page
    // exists and the next save will find it.
    services.liveFocusStackView = [this]() -> QObject* { return edfView; };
    services.refreshImageViews = [this] { ++refreshes; };
    // Answering true tells the page that a video frame took the value. The list keeps each call,
    // so a test sees both how often the engine was told and with what.
    services.putVideoInterpolation = [this](int v) {
      engineInterp.push_back(v);
      return true;
    };
    services.temperatureUnitChanged = [this] { ++unitRedraws; };
  }
  MemoryProfileStore profile;
  StartupSettings settings;
  int cursorType = 0;
  RecentFileListEx recent{profile};
  MiscPageServices services;
  std::string quickSave = "bmp";
  int style = 0, styleSwitches = 0, refreshes = 0, unitRedraws = 0;
  std::vector<int> engineInterp;
  EventCounter panel;
  QObject* edfView = nullptr;
};

// The item whose label (the text before the value) is `label`, under `parent` or anywhere.
QTreeWidgetItem* Find(const CTreeOptionsCtrl& tree, const QString& label, QTreeWidgetItem* parent = nullptr) {
  // The separator belongs to the prefix test: an item whose label merely begins with the wanted
  // text, without the separator right after it, is not a match.
  const auto matches = [&](QTreeWidgetItem* item) {
    const QString text = item->text(0);
    return text == label || text.startsWith(label + tree.separator);
  };
  // With a parent the search starts at its children, so the parent itself is not a candidate.
  // Without one it starts at the top-level items.
  std::vector<QTreeWidgetItem*> pending;
  if (parent) {
    for (int i = 0; i < parent->childCount(); ++i) pending.push_back(parent->child(i));
  } else {
    for (int i = 0; i < tree.topLevelItemCount(); ++i) pending.push_back(tree.topLevelItem(i));
  }
  // Breadth first: children go to the back of the queue, so of two items with the same label the
  // one nearer the start level is found. A label that occurs in several groups therefore needs the
  // parent argument.
  while (!pending.empty()) {
    QTreeWidgetItem* item = pending.front();
    pending.erase(pending.begin());
    if (matches(item)) return item;
    for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
  }
  return nullptr;
}
QString T(const char* key) { return xlate_qstring(key); }
// Builds a label of two texts, "A (B)", which must equal the page's own label character for
// character, since Find compares text.
QString Pair(const char* a, const char* b) { return T(a) + " (" + T(b) + ")"; }
// The number fields for the queues carry their range and default in the label, so a test must
// rebuild the whole text to find them. The three texts are put in together and the number
// afterwards takes the remaining %4; a fallback of 4 ends the label in ":4)".
QString QueueLabel(const char* key, int fallback) {
  return QStringLiteral("%1 (%2:[2, 1024], %3:%4)").arg(T(key), T("ids_range"), T("ids_default")).arg(fallback);
}

// Walks the whole tree, collapsed branches included. The iterator takes a pointer to a non-const
// tree, hence the cast; nothing is changed through it.
int ItemCount(const QTreeWidget& tree) {
  int count = 0;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) ++count;
  return count;
}

// Builds and loads the tree without showing a window. Because loading happens in the constructor,
// a test must write stored values and set services before it creates a Page; later changes to the
// profile do not reach the controls.
struct Page {
  explicit Page(Fixture& f) : page(f.services) { page.DoDataExchange(false); }
  CTreeOptionsCtrl& tree() { return *page.Tree(); }
  // A missing label is recorded as a failure but does not end the test, and the null pointer goes
  // on to the caller.
  QTreeWidgetItem* item(const QString& label, QTreeWidgetItem* parent = nullptr) {
    QTreeWidgetItem* found = Find(tree(), label, parent);
    EXPECT_NE(found, nullptr) << label.toStdString();
    return found;
  }
  // A failed assertion here leaves this helper, not the test that called it, so the test runs on
  // with the box unchanged.
  void check(const QString& label, bool on, QTreeWidgetItem* parent = nullptr) {
    ASSERT_TRUE(tree().SetCheckBox(item(label, parent), on));
  }
  void radio(const QString& group, int index) { ASSERT_TRUE(tree().SetRadioButtonIndex(item(group), index)); }
  // Starts at -1, which is no valid position, so an index that was not filled in cannot pass for
  // the first radio button.
  int radioIndex(const QString& group) {
    int index = -1;
    QTreeWidgetItem* chosen = nullptr;
    tree().GetRadioButtonIndex(item(group), index, chosen);
    return index;
  }
  // Puts in any text, even one that is no number; the range is judged when the page saves.
  void number(const QString& label, const QString& text) { tree().SetEditText(item(label), text); }
  CMiscPage page;
};

// What a standard-edition sheet needs besides the misc page's services.
struct SheetServices {
  // The formats and raw options are declared before the services because the initialiser names
  // them, and members are built in that order. The pointer to the fixture's misc services means
  // the fixture must outlive the sheet.
  explicit SheetServices(Fixture& f)
      : prefs{Edition::kStandard, f.profile, TestMetadataStore(false), formats, raw,
              {[] { return 0; }, [](int) {}}, {}, &f.services} {}
  std::vector<FileFormat> formats;
  RawSaveOptions raw;
  PreferenceServices prefs;
};

TEST(CMiscPage, TreeIsBuiltOncePerPageWindowAndRebuiltForANewOne) {
  Fixture f;
  {
    SheetServices sheetServices(f);
    const PreferenceServices& prefs = sheetServices.prefs;
    const int misc = PreferencesPageIndex(Edition::kStandard, PrefsPage::Misc);
    int firstCount = 0;
    // Each round destroys its sheet and makes a new one over the same services, so state wrongly
    // kept outside the page would show up as a different count in the second round.
    for (int opening = 0; opening < 2; ++opening) {
      CPreferencesSheet sheet(nullptr, Edition::kStandard, ShellPreferencePages(prefs, {}), misc);
      auto* page = qobject_cast<CMiscPage*>(sheet.Page(misc));
      ASSERT_NE(page, nullptr);
      EXPECT_FALSE(page->Built());  // nothing until the page is first shown
      sheet.show();
      QApplication::processEvents();
      ASSERT_TRUE(page->Built());
      const int count = ItemCount(*page->Tree());
      if (opening == 0) firstCount = count;
      EXPECT_EQ(count, firstCount);  // a new sheet builds the same tree again
      // Moves to another page and back, which shows the misc page a second time. Its tree must be
      // kept then, not filled again.
      sheet.Navigation()->setCurrentRow(0);
      sheet.Navigation()->setCurrentRow(misc);
      QApplication::processEvents();
      EXPECT_EQ(ItemCount(*page->Tree()), count) << "switching pages duplicated the tree";
    }
    // Guards the comparisons above: two empty trees would also have equal counts.
    EXPECT_GT(firstCount, 100);
  }
}

TEST(CMiscPage, EditionAndMachineDecideTheItems) {
  struct Case {
    Edition edition;
    bool splash, nosepiece;
    std::vector<const char*> present, absent;
  };
  // The two rows differ in edition and in both machine flags, so an item such as the splash switch
  // is seen once present and once absent. "ids_capres" is listed for astronomy, but the fixed-item
  // check below looks it up in both.
  const Case cases[] = {
      {Edition::kStandard, true, true,
       {"ids_miscsplash", "ids_misctft", "ids_cursor", "ids_exportmea", "ids_external", "ids_nosep", "ids_blackbalance"},
       {"ids_fnew", "ids_livestack"}},
      {Edition::kAstronomy, false, false,
       {"ids_fnew", "ids_livestack", "ids_capres"},
       {"ids_miscsplash", "ids_misctft", "ids_cursor", "ids_exportmea", "ids_nosep", "ids_blackbalance"}},
  };
  for (const Case& c : cases) {
    Fixture f(c.edition);
    f.services.splashExists = c.splash;
    f.services.nosepieceInUse = c.nosepiece;
    Page p(f);
    for (const char* key : c.present) EXPECT_NE(Find(p.tree(), LoadTextWithoutMnemonics(key)), nullptr) << key;
    for (const char* key : c.absent) EXPECT_EQ(Find(p.tree(), LoadTextWithoutMnemonics(key)), nullptr) << key;
    // The fixed camera items are shown checked and cannot be changed.
    QTreeWidgetItem* fixed = Find(p.tree(), T("ids_capres"));
    // Both start at the opposite of what is expected, so a getter that wrote nothing would fail
    // the test.
    bool checked = false, enabled = true;
    ASSERT_TRUE(p.tree().GetCheckBox(fixed, checked));
    p.tree().GetCheckBoxEnable(fixed, enabled);
    EXPECT_TRUE(checked && !enabled);
  }
}

TEST(CMiscPage, LanguageChoiceByStoredName) {
  struct Case {
    const char* stored;
    int shown;  // radio: 0 default, then de, en (the refused table is left out)
    int chosen;
    const char* saved;
  };
  // In the "fr" row the page shows radio 0, and saving that choice writes "auto": a name that
  // matches no language is replaced, not preserved. The last two rows change the choice in both
  // directions, from a language to the default and back.
  const Case cases[] = {
      {"de", 1, 1, "de"}, {"en", 2, 2, "en"}, {"auto", 0, 0, "auto"},
      {"fr", 0, 0, "auto"},  // names no language
      {"xx", 0, 0, "auto"},  // a refused table is not offered
      {"de", 1, 0, "auto"},  {"auto", 0, 2, "en"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.profile.WriteProfileString("Settings", "LanguageName", c.stored);
    Page p(f);
    const QString group = Pair("ids_misclang", "ids_miscte");
    EXPECT_EQ(p.item(group)->childCount(), 3);
    EXPECT_EQ(p.radioIndex(group), c.shown) << c.stored;
    p.radio(group, c.chosen);
    ASSERT_TRUE(p.page.OnApply());
    // The "?" fallback would appear if nothing had been written, which keeps a missing value apart
    // from a saved "auto".
    EXPECT_EQ(f.profile.GetProfileString("Settings", "LanguageName", "?"), c.saved) << c.stored;
  }
  Fixture f;
  Page p(f);
  // Both label forms are checked: a name followed by the language's own name in parentheses, and a
  // name standing alone.
  EXPECT_NE(Find(p.tree(), QStringLiteral("German (Deutsch)")), nullptr);
  EXPECT_NE(Find(p.tree(), QStringLiteral("English")), nullptr);
}

// The two devices are listed even when the source says it is unavailable, so the disabled case
// below rests on that answer and not on an empty list.
OpenclSource FakeOpencl(bool available, bool inUse) {
  return {[available] { return available; }, [inUse] { return inUse; },
          [] { return std::vector<OpenclChoice>{{"Gpu One", "0/0"}, {"Cpu Two", "1/0"}}; }};
}

TEST(CMiscPage, OpenclChoiceWritesTheSwitchAndTheDevice) {
  struct Case {
    bool inUse;
    const char* storedDevice;
    int shown, chosen;
    int opencl;
    const char* device;  // what "OpenclDev" holds afterwards
  };
  // Radio 0 is "no" and radio n is device n - 1. In the "gone" row radio 1 is shown, then radio 2
  // is chosen, so the second device's "1/0" is stored and the switch becomes 1. Choosing 0 changes
  // just the switch, so the earlier device can be found again later.
  const Case cases[] = {
      {true, "", 1, 1, 1, "0/0"},       // the first device writes its identifier
      {true, "1/0", 2, 2, 1, "1/0"},
      {true, "gone", 1, 2, 1, "1/0"},   // a stored device no longer there shows the first
      {false, "1/0", 0, 0, 0, "1/0"},   // "no" leaves the device alone
      {true, "1/0", 2, 0, 0, "1/0"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.services.opencl = FakeOpencl(true, c.inUse);
    if (*c.storedDevice) f.profile.WriteProfileString("Settings", "OpenclDev", c.storedDevice);
    Page p(f);
    const QString group = Pair("ids_miscopencl", "ids_miscte");
    EXPECT_EQ(p.radioIndex(group), c.shown);
    EXPECT_NE(Find(p.tree(), T("ids_yes") + " (Cpu Two)"), nullptr);
    p.radio(group, c.chosen);
    ASSERT_TRUE(p.page.OnApply());
    EXPECT_EQ(f.profile.GetProfileInt("Settings", "Opencl", -9), c.opencl);
    EXPECT_EQ(f.profile.GetProfileString("Settings", "OpenclDev", "(none)"), c.device);
  }
}

TEST(CMiscPage, WithoutADeviceListOpenclIsDisabledAndTheLibrarysDevicesAreOffered) {
  // Three sources: one that says it is unavailable, one whose functions are empty, and the real
  // library, whose answer depends on the machine.
  const OpenclSource sources[] = {FakeOpencl(false, false), {}, ProcessingLibraryOpencl()};
  for (const OpenclSource& source : sources) {
    // Recognised by its address in the array, which works because the loop variable is a
    // reference. Testing this first also matters: calling the empty functions of the second source
    // would throw.
    const bool real = &source == &sources[2];
    if (real && source.available() && !source.devices().empty()) {
      // A machine with a driver (pocl): every device has its radio after "no".
      Fixture f;
      f.services.opencl = source;
      Page p(f);
      const QString group = Pair("ids_miscopencl", "ids_miscte");
      EXPECT_EQ(p.item(group)->childCount(), int(source.devices().size()) + 1);
      p.radio(group, 1);
      ASSERT_TRUE(p.page.OnApply());
      EXPECT_EQ(f.profile.GetProfileInt("Settings", "Opencl", -9), 1);
      EXPECT_EQ(f.profile.GetProfileString("Settings", "OpenclDev", ""), source.devices().front().identifier);
      continue;
    }
    Fixture f;
    f.services.opencl = source;
    Page p(f);
    QTreeWidgetItem* group = p.item(Pair("ids_miscopencl", "ids_miscte"));
    // The group keeps two radio buttons even without a usable device, both disabled and with "no"
    // selected, so the layout does not depend on the machine.
    ASSERT_EQ(group->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
      bool enabled = true;
      p.tree().GetRadioButtonEnable(group->child(i), enabled);
      EXPECT_FALSE(enabled);
    }
    EXPECT_EQ(p.radioIndex(Pair("ids_miscopencl", "ids_miscte")), 0);
    ASSERT_TRUE(p.page.OnApply());
    // The fallbacks come back, so saving a disabled group writes neither value. Settings made
    // while a driver was present would survive a start without it.
    EXPECT_EQ(f.profile.GetProfileInt("Settings", "Opencl", -9), -9);
    EXPECT_EQ(f.profile.GetProfileString("Settings", "OpenclDev", "(none)"), "(none)");
  }
}

TEST(CMiscPage, BmpOffMovesQuickSaveFromBmpOnly) {
  struct Case {
    const char* before;
    bool bmp;
    const char* after;
  };
  // Only the first row moves the quick-save type, to "tif": the format being switched off is the
  // one in use. "png" is unaffected, and leaving BMP on changes nothing.
  const Case cases[] = {{"bmp", false, "tif"}, {"png", false, "png"}, {"bmp", true, "bmp"}};
  for (const Case& c : cases) {
    Fixture f;
    f.quickSave = c.before;
    f.profile.WriteProfileInt("Auto", "BMP", 1);
    Page p(f);
    p.check(T("ids_miscbmp"), c.bmp);
    ASSERT_TRUE(p.page.OnApply());
    EXPECT_EQ(f.quickSave, c.after);
    EXPECT_EQ(f.profile.GetProfileInt("Auto", "BMP", -9), c.bmp ? 1 : 0);
  }
}

TEST(CMiscPage, ForgettingTheFolderClearsItAtOnceAndForGood) {
  Fixture f;
  // Five bytes, "/data", so the size tells a kept folder (5) from a cleared one (0).
  f.profile.WriteProfileBinary("titleext", "bdir", {'/', 'd', 'a', 't', 'a'});
  Page p(f);
  ASSERT_TRUE(p.page.OnApply());  // checked: kept
  EXPECT_EQ(f.profile.GetProfileBinary("titleext", "bdir")->size(), 5u);
  p.check(T("ids_miscrestore"), false);
  ASSERT_TRUE(p.page.OnApply());
  EXPECT_TRUE(f.profile.GetProfileBinary("titleext", "bdir")->empty());
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "SaveCurrentDirectory", -9), 0);
  // Turning the option on again stores the choice but cannot bring the folder back, since the
  // earlier save already emptied it.
  p.check(T("ids_miscrestore"), true);
  ASSERT_TRUE(p.page.OnApply());
  EXPECT_TRUE(f.profile.GetProfileBinary("titleext", "bdir")->empty());
}

TEST(CMiscPage, CameraSectionChangesPostOneRebuild) {
  struct Case {
    std::vector<const char*> turnedOff;
    int posts;
  };
  // The cooling section is turned on in both rows with changes, so the second row has two
  // differences and the third three, yet one event is expected for the whole save.
  const Case cases[] = {{{}, 0}, {{"ids_roi"}, 1}, {{"ids_roi", "ids_cool", "ids_fw"}, 1}};
  for (const Case& c : cases) {
    Fixture f;
    f.services.hiddenCameraSections = {17};  // cooling starts hidden
    Page p(f);
    QTreeWidgetItem* group = p.item(Pair("ids_shcsidebar", "ids_tecam"));
    bool cooling = true;
    // Searched inside the camera group, so an item of the same name elsewhere in the tree cannot
    // be picked by mistake.
    p.tree().GetCheckBox(Find(p.tree(), T("ids_cool"), group), cooling);
    EXPECT_FALSE(cooling);
    for (const char* key : c.turnedOff) p.check(LoadTextWithoutMnemonics(key), false, group);
    // Comes after the loop on purpose: the third row has just turned cooling off, which it already
    // was, and this leaves it on.
    if (!c.turnedOff.empty()) p.check(T("ids_cool"), true, group);  // and one turned on
    ASSERT_TRUE(p.page.OnApply());
    // The rebuild is posted, so it reaches the panel only when the event loop runs; without this
    // the count would stay 0.
    QApplication::processEvents();
    EXPECT_EQ(f.panel.seen[EventCameraSectionsChanged], c.posts);
    // The switches are stored even when untouched: the first row expects 1 for section 11 and 0
    // for section 17, not the fallback -9.
    EXPECT_EQ(f.profile.GetProfileInt("CameraSidebar", "11", -9), c.turnedOff.empty() ? 1 : 0);
    EXPECT_EQ(f.profile.GetProfileInt("CameraSidebar", "17", -9), c.turnedOff.empty() ? 0 : 1);
  }
}

TEST(CMiscPage, CrossCursorIsStoredAndEveryWindowOfTheMainWindowIsTold) {
  struct Case {
    int index, stored;
  };
  // The stored value is the radio index less one, so the first choice gives -1 and index 6 gives
  // 5.
  for (const Case& c : {Case{0, -1}, Case{1, 0}, Case{6, 5}}) {
    Fixture f;
    EventCounter main;
    // The children belong to their parent widgets and are deleted with them. Two levels are used
    // to show that the page reaches all descendants and not just direct children.
    auto* child = new EventCounter(&main);
    auto* grandChild = new EventCounter(child);
    f.services.mainWindow = [&main] { return &main; };
    Page p(f);
    p.radio(T("ids_cursorcross"), c.index);
    p.radio(T("ids_type"), 2);
    ASSERT_TRUE(p.page.OnApply());
    EXPECT_EQ(f.settings.image_mouse, c.stored);
    EXPECT_EQ(f.profile.GetProfileInt("imgMouse", "hv", -9), c.stored);
    EXPECT_EQ(child->seen[EventCrossCursorChanged], 1);  // sent, not posted
    EXPECT_EQ(grandChild->seen[EventCrossCursorChanged], 1);
    // The page writes through the reference it got in the services, so the fixture's own variable
    // changes.
    EXPECT_EQ(f.cursorType, 2);
  }
}

TEST(CMiscPage, NumbersOutOfRangeStopSavingAtTheirStep) {
  struct Case {
    const char* field;
    const char* text;
    int lo, hi;
  };
  // The rows sit one step outside the limits: 1 and 1025 for 2 to 1024, and 9 for 0 to 8. "abc"
  // fails because 0 lies below 2.
  const Case cases[] = {
      {"ids_fend", "1", 2, 1024},  {"ids_fend", "1025", 2, 1024}, {"ids_bend", "1", 2, 1024},
      {"ids_bend", "1025", 2, 1024}, {"ids_fend", "abc", 2, 1024},  // not a number reads as 0
      {"ids_miscrecent", "9", 0, 8},
  };
  for (const Case& c : cases) {
    Fixture f;
    RecordingMessageSink messages;
    Page p(f);
    const std::string field = c.field;
    // The two queue fields have their range in the label, with defaults 4 and 3; the recent-files
    // field is found by its plain text.
    const QString label = field == "ids_fend"   ? QueueLabel("ids_fend", 4)
                          : field == "ids_bend" ? QueueLabel("ids_bend", 3)
                                                : T(c.field);
    p.number(label, QString::fromLatin1(c.text));
    // Changes a switch that is saved after the numbers, so there is something that a save
    // continuing past the error would store.
    p.check(T("ids_timestamptxt"), true);
    EXPECT_FALSE(p.page.OnApply()) << c.field << " " << c.text;
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], xlate_qformat("ids_intminmax", c.lo, c.hi));
    // Nothing after the failing step was saved.
    EXPECT_EQ(f.profile.GetProfileInt("Settings", "FrontEnd", -9), -9);
    // The front queue length is also missing from the profile when the back queue or the
    // recent-files number is the bad one, so the numbers must all be checked before the first is
    // stored.
    EXPECT_EQ(f.profile.GetProfileInt("Timestamp", "Txt", -9), -9);
    EXPECT_EQ(f.profile.GetProfileString("Settings", "LanguageName", "(none)"), "(none)");
    EXPECT_EQ(f.settings.front_end, 4);
  }
}

TEST(CMiscPage, QueueLengthsAndRecentFileLimit) {
  struct Case {
    const char* front;
    const char* back;
    const char* recent;
    int frontSaved, backSaved, limit;
  };
  // The first row uses the lowest and highest queue lengths. In the last, "x" reads as 0, which
  // the recent-files field accepts, so it is saved as 0 without a message, unlike "abc" in a queue
  // field.
  const Case cases[] = {{"2", "1024", "3", 2, 1024, 3}, {"16", "8", "0", 16, 8, 0}, {"4", "3", "x", 4, 3, 0}};
  for (const Case& c : cases) {
    Fixture f;
    RecordingMessageSink messages;
    Page p(f);
    EXPECT_EQ(p.tree().GetEditText(p.item(T("ids_miscrecent"))), QStringLiteral("8"));  // the list's own limit
    p.number(QueueLabel("ids_fend", 4), QString::fromLatin1(c.front));
    p.number(QueueLabel("ids_bend", 3), QString::fromLatin1(c.back));
    p.number(T("ids_miscrecent"), QString::fromLatin1(c.recent));
    ASSERT_TRUE(p.page.OnApply());
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(f.profile.GetProfileInt("Settings", "FrontEnd", -9), c.frontSaved);
    EXPECT_EQ(f.profile.GetProfileInt("Settings", "BackEnd", -9), c.backSaved);
    EXPECT_EQ(f.settings.front_end, c.frontSaved);
    EXPECT_EQ(f.profile.GetProfileInt("Settings", "MaxRecentFiles", -9), c.limit);
    // The running list takes the new limit during the save, beside the stored value, so no restart
    // is needed.
    EXPECT_EQ(f.recent.GetLimit(), c.limit);
  }
}

TEST(CMiscPage, ChangedDisplayValuesReachTheirViews) {
  Fixture f;
  Page p(f);
  // A save with nothing changed fixes the starting point: the later counts are running totals over
  // this one fixture.
  ASSERT_TRUE(p.page.OnApply());  // nothing changed: nobody told
  EXPECT_EQ(f.refreshes, 0);
  EXPECT_TRUE(f.engineInterp.empty());
  EXPECT_EQ(f.unitRedraws, 0);
  EXPECT_EQ(f.styleSwitches, 0);

  p.check(T("ids_starddev"), true);
  ASSERT_TRUE(p.page.OnApply());
  EXPECT_EQ(f.refreshes, 1);
  EXPECT_EQ(f.settings.grey_calibration, 2);
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "GreyCalibration", -9), 2);

  // Several values change before one save. The image and video choices are stored as the index
  // less one, 3 to 2 and 5 to 4, while the style index 4 is passed on as it is. Temperature index
  // 1 stores 0 under "Centigrade".
  p.radio(T("ids_imag"), 3);
  p.radio(T("ids_video"), 5);
  p.radio(T("ids_tempunit"), 1);
  p.radio(T("ids_miscuistyle"), 4);
  p.radio(T("ids_zoom"), 0);
  ASSERT_TRUE(p.page.OnApply());
  // One more than before, although several settings changed in this save.
  EXPECT_EQ(f.refreshes, 2);
  EXPECT_EQ(f.settings.image_interp, 2);
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "imageInterp", -9), 2);
  EXPECT_EQ(f.engineInterp, std::vector<int>{4});
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "videoInterp", -9), 4);
  EXPECT_EQ(f.unitRedraws, 1);
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "Centigrade", -9), 0);
  EXPECT_EQ(f.style, 4);
  EXPECT_EQ(f.styleSwitches, 1);
  EXPECT_FALSE(f.settings.ctrl_zoom);
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "CtrlZoom", -9), 0);
}

TEST(CMiscPage, ApplyWritesThePageValuesAndTellsTheFocusStackingView) {
  Fixture f;
  EventCounter view;
  Page p(f);
  p.check(T("ids_miscscreensaver"), false);
  p.check(T("ids_miscsidebarfolders"), false);
  p.check(T("ids_stitchautocrop"), false);
  p.radio(T("ids_edfsize"), 6);
  p.radio(T("ids_lbkclr"), 2);
  p.radio(T("ids_stitchscroll"), 1);
  p.tree().SetEditText(p.item(T("ids_exe")), QStringLiteral("/usr/bin/gimp"));
  ASSERT_TRUE(p.page.OnApply());
  // The size was changed and saved, but with no view there is no receiver. Events are processed
  // first so that a wrongly posted one would have arrived.
  QApplication::processEvents();
  EXPECT_EQ(view.seen[EventFocusStackSize], 0);  // no live focus-stacking view
  f.edfView = &view;
  // The size has not changed since the last save, yet one event arrives: the view is told at each
  // save in which it exists, not just after a change.
  ASSERT_TRUE(p.page.OnApply());
  QApplication::processEvents();
  EXPECT_EQ(view.seen[EventFocusStackSize], 1);

  struct Stored {
    const char* section;
    const char* name;
    int value;
  };
  // Values set above are mixed with untouched ones. "DblclickFolders" 1 and "EDF" method 0, for
  // instance, are defaults that the save writes out as well. Scroll choice 1 is stored as 0,
  // whereas size 6 and background 2 keep their index.
  const Stored stored[] = {
      {"Settings", "ScreenSaver", 0}, {"Settings", "AutoFoldersPane", 0}, {"Settings", "DblclickFolders", 1},
      {"Settings", "RemindSaveNotSft", 1}, {"Settings", "TriggerSeqNew", 0}, {"Settings", "ClearRecentFiles", 0},
      {"Stitch", "AutoCrop", 0}, {"Stitch", "ScrollMode", 0}, {"Stitch", "Background", 2},
      {"EDF", "Size", 6}, {"EDF", "Method", 0}, {"ExportOptions", "ShowDlg", 1}, {"Settings", "RGBGain", 0},
  };
  for (const Stored& s : stored) EXPECT_EQ(f.profile.GetProfileInt(s.section, s.name, -9), s.value) << s.name;
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "SplashWnd", -9), -9);  // no splash picture: not shown
  EXPECT_EQ(f.profile.GetProfileString("Settings", "External", ""), "/usr/bin/gimp");
  EXPECT_EQ(f.settings.auto_folders_pane, 0);
  EXPECT_EQ(f.settings.stitch_background, 2);
  EXPECT_FALSE(f.settings.stitch_scroll_mode);
}

TEST(CMiscPage, LeavingThePageSavesAndABadNumberKeepsIt) {
  Fixture f;
  SheetServices sheetServices(f);
  const PreferenceServices& prefs = sheetServices.prefs;
  const int misc = PreferencesPageIndex(Edition::kStandard, PrefsPage::Misc);
  CPreferencesSheet sheet(nullptr, Edition::kStandard, ShellPreferencePages(prefs, {}), misc);
  sheet.show();
  QApplication::processEvents();
  auto* page = qobject_cast<CMiscPage*>(sheet.Page(misc));
  ASSERT_TRUE(page && page->Built());
  page->Tree()->SetCheckBox(Find(*page->Tree(), T("ids_timestamptxt")), true);
  // Changing the row makes the sheet leave the page, which saves it; Apply is not pressed anywhere
  // in this test.
  sheet.Navigation()->setCurrentRow(0);
  EXPECT_EQ(sheet.ActivePage(), 0);
  EXPECT_EQ(f.profile.GetProfileInt("Timestamp", "Txt", -9), 1);  // saved on leaving: Cancel keeps it

  sheet.Navigation()->setCurrentRow(misc);
  QApplication::processEvents();
  // Created after the first, successful move, so the single message counted at the end belongs to
  // the refused one.
  RecordingMessageSink messages;
  page->Tree()->SetEditText(Find(*page->Tree(), T("ids_miscrecent")), QStringLiteral("9"));
  // 9 exceeds the limit of 8, so the save fails and the page may not be left. Both the active page
  // and the highlighted row must stay, or the list would point at a page that is not shown.
  sheet.Navigation()->setCurrentRow(0);
  EXPECT_EQ(sheet.ActivePage(), misc);
  EXPECT_EQ(sheet.Navigation()->currentRow(), misc);
  EXPECT_EQ(messages.texts.size(), 1);
}

TEST(CMiscPage, AUserChangeInTheTreeEnablesApply) {
  Fixture f;
  SheetServices sheetServices(f);
  const int misc = PreferencesPageIndex(Edition::kStandard, PrefsPage::Misc);
  CPreferencesSheet sheet(nullptr, Edition::kStandard, ShellPreferencePages(sheetServices.prefs, {}), misc);
  // Gives the tree room, so that the clicked item can lie within the viewport.
  sheet.resize(900, 700);
  sheet.show();
  QApplication::processEvents();
  auto* page = qobject_cast<CMiscPage*>(sheet.Page(misc));
  ASSERT_TRUE(page && page->Built());
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());  // loading is no change
  CTreeOptionsCtrl& tree = *page->Tree();
  QTreeWidgetItem* screenSaver = Find(tree, T("ids_miscscreensaver"));
  // Must come before the rectangle is taken: its position depends on scrolling, and a click
  // outside the viewport would miss the box.
  tree.scrollToItem(screenSaver);
  // A real mouse click goes the way a user's change goes, which is what has to enable Apply;
  // setting the box from code would not show that.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.IconRect(screenSaver).center());
  bool on = true;
  tree.GetCheckBox(screenSaver, on);
  EXPECT_FALSE(on);
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  sheet.ApplyButton()->click();
  EXPECT_EQ(f.profile.GetProfileInt("Settings", "ScreenSaver", -9), 0);
  // A successful save makes the page count as unchanged again, so the button goes back to
  // disabled.
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
}

}  // namespace
}  // namespace kestrix

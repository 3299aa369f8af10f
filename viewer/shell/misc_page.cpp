/*
 * Builds the miscellaneous options page as one tree and moves values between that tree, the shared
 * settings and the profile. The tree is made at the first exchange, normally when the page is
 * first shown; each show then loads the controls. DoDataExchange runs in both directions: saving
 * stores some values in the profile at once and keeps others in members or settings, which only
 * SaveProgramValues writes, on Apply. Leaving the page and applying both close the open editors
 * first, and both stop when a number is refused. Items that the edition does not have stay null
 * and their values pass through unchanged.
 */
#include "misc_page.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>

#include "pixwork/pixwork.h"
#include "profile_store.h"
#include "range_check.h"
#include "recent_file_list.h"
#include "tree_options_ctrl.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {

// Rows appear on the page in this order. The number is also the value name under "CameraSidebar"
// in the profile and is what hiddenCameraSections is searched for, so changing one detaches the
// choice stored for it. The array length is fixed at 39: a row removed without lowering it would
// leave a null key at the end.
const CameraSectionRow kCameraSectionRows[39] = {
    {"ids_focus", 27, MiscOnly::kBoth},        {"ids_bitdepth", 2, MiscOnly::kBoth},
    {"ids_pxf", 24, MiscOnly::kBoth},          {"ids_whitebalance", 3, MiscOnly::kBoth},
    {"ids_blackbalance", 23, MiscOnly::kStandard}, {"ids_coloradjust", 4, MiscOnly::kBoth},
    {"ids_power", 5, MiscOnly::kBoth},         {"ids_framerate", 6, MiscOnly::kBoth},
    {"ids_oclock", 34, MiscOnly::kBoth},       {"ids_bpsmb", 20, MiscOnly::kBoth},
    {"ids_codec", 30, MiscOnly::kBoth},        {"ids_colorgray", 7, MiscOnly::kBoth},
    {"ids_flip", 8, MiscOnly::kBoth},          {"ids_rotate", 9, MiscOnly::kBoth},
    {"ids_sampling", 10, MiscOnly::kBoth},     {"ids_exporm", 41, MiscOnly::kBoth},
    {"ids_roi", 11, MiscOnly::kBoth},          {"ids_hwbin", 42, MiscOnly::kBoth},
    {"ids_digbin", 12, MiscOnly::kBoth},       {"ids_histogram", 13, MiscOnly::kBoth},
    {"ids_dfc", 14, MiscOnly::kBoth},          {"ids_ffc", 25, MiscOnly::kBoth},
    {"ids_fpnc", 37, MiscOnly::kBoth},         {"ids_bl", 15, MiscOnly::kBoth},
    {"ids_cvtgain", 22, MiscOnly::kBoth},      {"ids_livestack", 16, MiscOnly::kAstronomy},
    {"ids_cool", 17, MiscOnly::kBoth},         {"ids_heat", 29, MiscOnly::kBoth},
    {"ids_sharpen", 26, MiscOnly::kBoth},      {"ids_den", 28, MiscOnly::kBoth},
    {"ids_cds", 39, MiscOnly::kBoth},          {"ids_dynamicdefect", 32, MiscOnly::kBoth},
    {"ids_hdr", 33, MiscOnly::kBoth},          {"ids_shtt", 40, MiscOnly::kBoth},
    {"ids_misc", 18, MiscOnly::kBoth},         {"ids_preset", 19, MiscOnly::kBoth},
    {"ids_propfmt", 21, MiscOnly::kBoth},      {"ids_pdpseudocolor", 36, MiscOnly::kBoth},
    {"ids_fw", 35, MiscOnly::kBoth},
};

// Nothing is queried here; the page gets functions and calls them when it builds the tree or
// exchanges values. The lambda copies the library's list into OpenclChoice strings.
OpenclSource ProcessingLibraryOpencl() {
  return {pxop_has_opencl, pxop_use_opencl, [] { return OpenclDevices(pxop_opencl_enum_device()); }};
}

namespace {

constexpr const char* kSettings = "Settings";
// These limits serve both the label text and the check on saving, so the range shown is the range
// enforced.
constexpr int kMinQueue = 2, kMaxQueue = 1024;
constexpr int kMaxRecentShown = 8;

bool InEdition(MiscOnly only, Edition edition) {
  // The second part compares two truth values: a kStandard row needs the standard edition, and a
  // kAstronomy row gives false == false, so it is kept in an edition other than the standard one.
  return only == MiscOnly::kBoth || (only == MiscOnly::kStandard) == (edition == Edition::kStandard);
}

QString Text(const char* key) { return xlate_qstring(key); }
// "%s (%s)" of two keys' texts.
QString Pair(const char* key, const char* second) { return Text(key) + " (" + Text(second) + ")"; }
// For a second text that is already a string, such as a device name or the restart note, and so
// must not be looked up as a key.
QString Pair(const char* key, const QString& second) { return Text(key) + " (" + second + ")"; }

QString QueueLabel(const char* key, int fallback) {
  // With fallback 4 the label ends in "[2, 1024]", then the default text and 4. The fallback is
  // only printed; it does not set the value of the edit.
  return QStringLiteral("%1 (%2:[%3, %4], %5:%6)")
      .arg(Text(key), Text("ids_range"))
      .arg(kMinQueue)
      .arg(kMaxQueue)
      .arg(Text("ids_default"))
      .arg(fallback);
}

// The percentages of the live focus-stacking size radios (index 0..6).
constexpr std::array<const char*, 7> kEdfSizes{"40%", "35%", "30%", "25%", "20%", "15%", "10%"};

struct RadioLabel {
  const char* key;
  const char* note;  // second key in parentheses, or null
};
// The position is the stored value plus one: the first radio stands for -1 and the last for 4.
// Reordering either interpolation list would change what stored numbers mean.
constexpr std::array<RadioLabel, 6> kVideoInterp{{{"ids_auto", "ids_default"}, {"ids_interpnn", "ids_lowestcpu"},
                                                  {"ids_bilinear", "ids_highcpu"}, {"ids_bicubic", "ids_highercpu"},
                                                  {"ids_interparea", nullptr}, {"ids_interplanczos", "ids_highestcpu"}}};
constexpr std::array<RadioLabel, 6> kImageInterp{{{"ids_auto", "ids_default"}, {"ids_interpnn", nullptr},
                                                  {"ids_bilinear", nullptr}, {"ids_bicubic", nullptr},
                                                  {"ids_interparea", nullptr}, {"ids_interplanczos", nullptr}}};
// Also shifted by one: "ids_none" is radio 0 and image_mouse -1, "ids_cross9" is radio 6 and
// image_mouse 5.
constexpr std::array<const char*, 7> kCrossCursor{"ids_none", "ids_crosssingle", "ids_cross1", "ids_cross3",
                                                  "ids_cross5", "ids_cross7", "ids_cross9"};
// Not shifted: the radio number 0 to 3 is the measurement cursor type itself.
constexpr std::array<const char*, 4> kCursorType{"ids_cursorcross", "ids_cursorcrosshair", "ids_cursorpoint",
                                                 "ids_cursornull"};

QString LabelOf(const RadioLabel& r) { return r.note ? Pair(r.key, r.note) : Text(r.key); }

}  // namespace

// The items the page made; null where the edition or the machine has none.
struct CMiscPage::Items {
  QTreeWidgetItem *splash = nullptr, *screenSaver = nullptr, *triggerSeq = nullptr, *focusNew = nullptr;
  QTreeWidgetItem *whiteBalance = nullptr, *tempUnit = nullptr;
  QTreeWidgetItem *measureSidebar = nullptr, *foldersSidebar = nullptr, *dblclickFolders = nullptr,
                  *cameraAtStartup = nullptr;
  QTreeWidgetItem *videoInterp = nullptr, *imageInterp = nullptr;
  QTreeWidgetItem *frontEnd = nullptr, *backEnd = nullptr;
  QTreeWidgetItem *stitchCrop = nullptr, *stitchExposure = nullptr, *stitchRes = nullptr, *stitchScroll = nullptr,
                  *stitchBackground = nullptr;
  QTreeWidgetItem *edfExposure = nullptr, *edfRes = nullptr, *edfMethod = nullptr, *edfSize = nullptr;
  QTreeWidgetItem *exportDialog = nullptr, *external = nullptr;
  QTreeWidgetItem *greySum = nullptr, *greyDeviation = nullptr;
  QTreeWidgetItem* zoom = nullptr;
  QTreeWidgetItem *tftRemind = nullptr, *bmp = nullptr, *csvUtf8 = nullptr;
  QTreeWidgetItem* timestampText = nullptr;
  // The number travels with its item, since rows left out for the edition make positions here
  // differ from those in kCameraSectionRows.
  std::vector<std::pair<QTreeWidgetItem*, int>> sections;  // creation order
  QTreeWidgetItem *crossCursor = nullptr, *cursorType = nullptr;
  QTreeWidgetItem *style = nullptr, *language = nullptr, *opencl = nullptr;
  QTreeWidgetItem *recent = nullptr, *clearRecent = nullptr, *saveDirectory = nullptr;
};

CMiscPage::CMiscPage(MiscPageServices& services, QWidget* parent)
    : QWidget(parent), s_(services), tree_(new CTreeOptionsCtrl(this)) {
  tree_->setObjectName(QString::number(kTreeId));
  tree_->separator = QStringLiteral(": ");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  // A changed option only announces that the page was modified; nothing is stored until an
  // exchange in the saving direction.
  connect(tree_, &CTreeOptionsCtrl::optionChanged, this, [this] { emit Modified(); });

  const ProfileStore& p = s_.profile;
  // These values live in members of the page between exchanges and reach the profile through
  // SaveProgramValues, so the names and the section must stay the same in both places.
  splash_ = p.GetProfileInt(kSettings, "SplashWnd", 1);
  focusNew_ = p.GetProfileInt(kSettings, "FousNew", 1);
  remindSave_ = p.GetProfileInt(kSettings, "RemindSaveNotSft", 1);
  screenSaver_ = p.GetProfileInt(kSettings, "ScreenSaver", 1);
  triggerSeqNew_ = p.GetProfileInt(kSettings, "TriggerSeqNew", 0);
  languageName_ = p.GetProfileString(kSettings, "LanguageName", "auto");
  clearRecent_ = p.GetProfileInt(kSettings, "ClearRecentFiles", 0);
  saveDirectory_ = p.GetProfileInt(kSettings, "SaveCurrentDirectory", 1);
}

CMiscPage::~CMiscPage() = default;

// The first show also builds the tree, through the exchange. Later shows reload the existing
// controls from the current values.
void CMiscPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  DoDataExchange(false);
}

// Creates the items and keeps pointers to those the exchange needs. The values come afterwards
// from DoDataExchange(false), except for the fixed checks and the disabled OpenCL radios, which
// get their state here. The order in which radios are inserted is their index, and the exchange
// stores or translates that index.
void CMiscPage::BuildTree() {
  CTreeOptionsCtrl& t = *tree_;
  items_ = std::make_unique<Items>();
  Items& it = *items_;
  const bool standard = s_.edition == Edition::kStandard;
  const QString restart = Text("ids_miscte");
  const QString camera = Text("ids_tecam");
  QStyle* style = tree_->style();
  const auto group = [&](const QString& label, QStyle::StandardPixmap icon, QTreeWidgetItem* parent = nullptr) {
    return t.InsertGroup(label, style->standardIcon(icon), parent);
  };
  const auto radioKeys = [&](QTreeWidgetItem* parent, std::initializer_list<const char*> keys) {
    for (const char* key : keys) t.InsertRadioButton(Text(key), parent);
  };

  // Without a splash picture the item stays null, and SaveProgramValues then leaves "SplashWnd"
  // alone as well.
  if (s_.splashExists) it.splash = t.InsertCheckBox(Text("ids_miscsplash"), nullptr);
  it.screenSaver = t.InsertCheckBox(Text("ids_miscscreensaver"), nullptr);
  it.triggerSeq = t.InsertCheckBox(Pair("ids_triggerseqnew", restart), nullptr);
  // The two editions differ here and the exchange branches the same way: focusNew without the
  // standard edition, whiteBalance with it. The radio helpers are given the parent directly, so
  // that parent must not be null when they run.
  if (!standard) {
    it.focusNew = t.InsertCheckBox(Text("ids_fnew"), nullptr);
  } else {
    it.whiteBalance = group(Pair("ids_whitebalance", restart), QStyle::SP_DialogApplyButton);
    // Radio 0 is stored as "RGBGain" 0 and radio 1 as 1.
    radioKeys(it.whiteBalance, {"ids_temptint", "ids_rgbgain"});
  }
  it.tempUnit = group(Text("ids_tempunit"), QStyle::SP_MessageBoxInformation);
  t.InsertRadioButton(Pair("ids_celsius", "ids_ucelsius"), it.tempUnit);
  t.InsertRadioButton(Pair("ids_fahrenheit", "ids_ufahrenheit"), it.tempUnit);

  QTreeWidgetItem* sidebar = group(Text("ids_miscsidebar"), QStyle::SP_FileDialogListView);
  if (standard) it.measureSidebar = t.InsertCheckBox(Text("ids_miscsidebarmeasurement"), sidebar);
  it.foldersSidebar = t.InsertCheckBox(Text("ids_miscsidebarfolders"), sidebar);
  it.dblclickFolders = t.InsertCheckBox(Text("ids_miscsidebarbrowse"), sidebar);
  it.cameraAtStartup = t.InsertCheckBox(Text("ids_miscsidebarcamerastartup"), sidebar);

  QTreeWidgetItem* interp = group(Text("ids_interp"), QStyle::SP_DesktopIcon);
  it.videoInterp = group(Text("ids_video"), QStyle::SP_MediaPlay, interp);
  for (const RadioLabel& r : kVideoInterp) t.InsertRadioButton(LabelOf(r), it.videoInterp);
  it.imageInterp = group(Text("ids_imag"), QStyle::SP_FileIcon, interp);
  for (const RadioLabel& r : kImageInterp) t.InsertRadioButton(LabelOf(r), it.imageInterp);

  QTreeWidgetItem* queues = group(Pair("ids_deqdepth", camera), QStyle::SP_DriveHDIcon);
  // The numeric edit sits on a group item. The 4 here and the 3 below are only the defaults named
  // in the labels; the numbers shown come from the settings.
  it.frontEnd = t.InsertGroup(QueueLabel("ids_fend", 4), QIcon(), queues);
  t.AddNumericEdit(it.frontEnd, "CTreeOptionsSpinCtrlFrontend");
  it.backEnd = t.InsertGroup(QueueLabel("ids_bend", 3), QIcon(), queues);
  t.AddNumericEdit(it.backEnd, "CTreeOptionsSpinCtrlBackend");

  QTreeWidgetItem* stitch = group(Pair("ids_stitch", "ids_video"), QStyle::SP_TitleBarNormalButton);
  it.stitchCrop = t.InsertCheckBox(Text("ids_stitchautocrop"), stitch);
  it.stitchExposure = t.InsertCheckBox(Text("ids_stitchexpdis"), stitch);
  it.stitchRes = t.InsertCheckBox(Text("ids_stitchres"), stitch);
  it.stitchScroll = t.InsertGroup(Text("ids_stitchscroll"), QIcon(), stitch);
  // The first radio means scroll mode on, so the exchange inverts the index.
  radioKeys(it.stitchScroll, {"ids_aggr", "ids_pasi"});
  it.stitchBackground = t.InsertGroup(Text("ids_lbkclr"), QIcon(), stitch);
  radioKeys(it.stitchBackground, {"ids_cpattern", "ids_white", "ids_black"});

  if (standard) {
    QTreeWidgetItem* edf = group(Pair("ids_edf", "ids_video"), QStyle::SP_FileDialogDetailedView);
    it.edfExposure = t.InsertCheckBox(Text("ids_edfexpdis"), edf);
    it.edfRes = t.InsertCheckBox(Text("ids_edfres"), edf);
    it.edfMethod = t.InsertGroup(Text("ids_edfmethod") + ":", QIcon(), edf);
    radioKeys(it.edfMethod, {"ids_edfc", "ids_edfw", "ids_edfs"});
    it.edfSize = t.InsertGroup(Text("ids_edfsize"), QIcon(), edf);
    // The stored value is the index and not the percentage: index 3 is "25%".
    for (const char* size : kEdfSizes) t.InsertRadioButton(QString::fromLatin1(size), it.edfSize);

    QTreeWidgetItem* exportGroup = group(Text("ids_exportmea"), QStyle::SP_DialogSaveButton);
    it.exportDialog = t.InsertCheckBox(Text("ids_exportshowdlg"), exportGroup);
    QTreeWidgetItem* externalGroup = group(Text("ids_external"), QStyle::SP_DirOpenIcon);
    it.external = t.InsertGroup(Text("ids_exe"), QIcon(), externalGroup);
    t.AddExternalProgramEdit(it.external);
  }

  QTreeWidgetItem* grey = group(Text("ids_toolbargray"), QStyle::SP_FileDialogInfoView);
  // The mean is shown ticked and cannot be changed. Its item is not kept in Items, so the exchange
  // neither reads nor stores it.
  QTreeWidgetItem* mean = t.InsertCheckBox(Text("ids_mean"), grey, true);
  t.SetCheckBoxEnable(mean, false);
  it.greySum = t.InsertCheckBox(Text("ids_sum"), grey);
  it.greyDeviation = t.InsertCheckBox(Text("ids_starddev"), grey);

  it.zoom = group(Text("ids_zoom"), QStyle::SP_ArrowUp);
  radioKeys(it.zoom, {"ids_zoomnoctrl", "ids_zoomctrl"});

  if (standard) {
    QTreeWidgetItem* tft = group(Text("ids_misctft"), QStyle::SP_FileIcon);
    it.tftRemind = t.InsertCheckBox(Text("ids_misctftremind"), tft);
    it.bmp = t.InsertCheckBox(Text("ids_miscbmp"), tft);
    it.csvUtf8 = t.InsertCheckBox(Text("ids_csvutf8"), tft);
  }
  QTreeWidgetItem* timestamp = group(Text("ids_timestamp"), QStyle::SP_BrowserReload);
  it.timestampText = t.InsertCheckBox(Text("ids_timestamptxt"), timestamp);

  QTreeWidgetItem* sections = group(Pair("ids_shcsidebar", camera), QStyle::SP_ComputerIcon);
  // These sections come first, ticked and disabled, to show that they are part of the panel. They
  // have no number and no stored state; the nosepiece one appears only when a nosepiece is in use.
  std::vector<const char*> fixed;
  if (s_.nosepieceInUse) fixed.push_back("ids_nosep");
  fixed.insert(fixed.end(), {"ids_capres", "ids_expandgain"});
  for (const char* key : fixed) t.SetCheckBoxEnable(t.InsertCheckBox(LoadTextWithoutMnemonics(key), sections, true), false);
  for (const CameraSectionRow& row : kCameraSectionRows) {
    if (!InEdition(row.only, s_.edition)) continue;
    // The row number is given to the check box and also kept beside the item, where the exchange
    // uses it as the profile name.
    it.sections.emplace_back(t.InsertCheckBox(LoadTextWithoutMnemonics(row.key), sections, false, row.number),
                             row.number);
  }

  if (standard) {
    QTreeWidgetItem* cursor = group(Text("ids_cursor"), QStyle::SP_ArrowRight);
    it.crossCursor = t.InsertGroup(Text("ids_cursorcross"), QIcon(), cursor);
    for (const char* key : kCrossCursor) t.InsertRadioButton(Text(key), it.crossCursor);
    it.cursorType = t.InsertGroup(Text("ids_type"), QIcon(), cursor);
    for (const char* key : kCursorType) t.InsertRadioButton(Text(key), it.cursorType);
  }

  it.style = group(Text("ids_miscuistyle"), QStyle::SP_DesktopIcon);
  t.InsertRadioButton(UIStyleName(0) + " (" + Text("ids_default") + ")", it.style);
  // Together with the default above this makes eleven radios, 0 to 10, and the radio index is the
  // style number passed to the style switch.
  for (int i = 1; i <= 10; ++i) t.InsertRadioButton(UIStyleName(i), it.style);

  // The list is kept because the exchange translates radio numbers through it; it has to be the
  // same list the radios were made from. Radio 0 is the default, so languages_[i] is radio i + 1.
  languages_ = AvailableLanguages(s_.languages);
  it.language = group(Pair("ids_misclang", restart), QStyle::SP_MessageBoxQuestion);
  t.InsertRadioButton(Text("ids_default"), it.language);
  for (const LanguageChoice& l : languages_) t.InsertRadioButton(QString::fromStdString(l.label), it.language);

  it.opencl = group(Pair("ids_miscopencl", restart), QStyle::SP_ComputerIcon);
  // The device list stays empty unless OpenCL is reported available and there is a function to
  // list devices. Availability is asked first, so the devices are not enumerated without it.
  openclDevices_.clear();
  if (s_.opencl.available && s_.opencl.available() && s_.opencl.devices) openclDevices_ = s_.opencl.devices();
  openclListed_ = !openclDevices_.empty();
  // With no devices "no" is ticked at creation, because the exchange skips this group when
  // openclListed_ is false.
  t.InsertRadioButton(Text("ids_no"), it.opencl, !openclListed_);
  if (openclListed_) {
    for (const OpenclChoice& d : openclDevices_) t.InsertRadioButton(Pair("ids_yes", QString::fromStdString(d.name)), it.opencl);
  } else {
    t.InsertRadioButton(Text("ids_yes"), it.opencl);
    // Both radios are visible but disabled, so the page still shows the option on a machine
    // without devices.
    for (int i = 0; i < it.opencl->childCount(); ++i) t.SetRadioButtonEnable(it.opencl->child(i), false);
  }

  QTreeWidgetItem* privacy = group(Text("ids_miscprivacy"), QStyle::SP_MessageBoxWarning);
  it.recent = t.InsertGroup(Text("ids_miscrecent"), QIcon(), privacy);
  t.AddNumericEdit(it.recent, "CTreeOptionsSpinCtrlRecentFiles");
  it.clearRecent = t.InsertCheckBox(Text("ids_miscclear"), privacy);
  it.saveDirectory = t.InsertCheckBox(Text("ids_miscrestore"), privacy);

  t.expandAll();
  t.scrollToTop();
  // Set last, and tested by the exchange, OnKillActive and OnApply: until then the item pointers
  // cannot be used.
  built_ = true;
}

// One routine for both directions keeps loading and saving in step: each DDX call takes the
// variable by reference, filling the control when save is false and the variable when it is true.
// Code under save then stores the result or tells the program. The result is false only when a
// typed number fails its range check, and then nothing below that check is carried out.
bool CMiscPage::DoDataExchange(bool save) {
  if (!built_) BuildTree();
  CTreeOptionsCtrl& t = *tree_;
  Items& it = *items_;
  ProfileStore& p = s_.profile;
  StartupSettings& g = s_.settings;
  const bool standard = s_.edition == Edition::kStandard;
  const auto check = [&](QTreeWidgetItem* item, int& value) {
    // A null item leaves the variable as it was, so callers need no edition test of their own.
    if (item) DDX_TreeCheck(save, t, item, value);
  };
  // A check whose value lives only in the profile: read when loading, written when saving.
  const auto profileCheck = [&](QTreeWidgetItem* item, const char* section, const char* name, int fallback) {
    // v starts as the stored value, so when the item is null a save writes the same number back,
    // or the fallback if nothing was stored.
    int v = p.GetProfileInt(section, name, fallback);
    check(item, v);
    if (save) p.WriteProfileInt(section, name, v);
    return v;
  };
  const auto profileRadio = [&](QTreeWidgetItem* parent, const char* section, const char* name, int fallback, int hi) {
    // A stored index outside the radios is pulled in before it is shown: with hi = 6, a stored 9
    // selects the last radio and -1 the first.
    int index = std::clamp(p.GetProfileInt(section, name, fallback), 0, hi);
    DDX_TreeRadio(save, t, parent, index);
    if (save) p.WriteProfileInt(section, name, index);
  };

  // Start-up switches of the page.
  check(standard ? it.tftRemind : it.focusNew, standard ? remindSave_ : focusNew_);
  if (standard) {
    // profileCheck stands first in the condition so that it runs in both directions. On a save
    // with the box cleared, a quick-save type of "bmp" is replaced by "tif", since the format has
    // just been switched off.
    if (profileCheck(it.bmp, "Auto", "BMP", 0) == 0 && save && s_.quickSaveType && s_.setQuickSaveType &&
        s_.quickSaveType() == "bmp")
      s_.setQuickSaveType("tif");
    profileCheck(it.csvUtf8, kSettings, "CSVUTF8", 0);
  }
  check(it.splash, splash_);
  check(it.screenSaver, screenSaver_);
  check(it.triggerSeq, triggerSeqNew_);

  // The style and language choices.
  int styleIndex = s_.currentUIStyle ? s_.currentUIStyle() : CurrentUIStyle();
  // On a save this fills only the local index. The switch itself waits until the end, past the
  // number checks, so a refused number leaves the style as it was.
  DDX_TreeRadio(save, t, it.style, styleIndex);
  // An unknown stored name or a table no longer offered shows as radio 0.
  int languageIndex = LanguageRadioIndex(languages_, languageName_);
  DDX_TreeRadio(save, t, it.language, languageIndex);

  // Numbers, checked before anything after them is saved.
  int frontEnd = g.front_end, backEnd = g.back_end;
  // The limit of the live list is preferred to the setting; the setting serves when there is no
  // list.
  int recent = s_.recentFiles ? s_.recentFiles->GetLimit() : g.max_recent_files;
  // Each entry pairs an item with a local variable and its limits. The settings take these locals
  // only after the loop, so one refused number keeps all three from being stored.
  for (auto [item, value, lo, hi] : {std::tuple{it.frontEnd, &frontEnd, kMinQueue, kMaxQueue},
                                     std::tuple{it.backEnd, &backEnd, kMinQueue, kMaxQueue},
                                     std::tuple{it.recent, &recent, 0, kMaxRecentShown}}) {
    // A separate copy receives the typed number, so the variable behind the pointer can change
    // only through CheckIntRange.
    int typed = *value;
    DDX_TreeEditInt(save, t, item, typed);
    if (save && !CheckIntRange(this, false, value, typed, lo, hi)) {
      // Selects the refused entry so the user sees which number to correct; the false result tells
      // the callers that the save did not finish.
      tree_->setCurrentItem(item);
      return false;
    }
  }
  if (save) {
    g.max_recent_files = recent;
    p.WriteProfileInt(kSettings, "MaxRecentFiles", recent);
    // The live list is touched only when the limit really differs, while the setting and the
    // profile are written on every save.
    if (s_.recentFiles && recent != s_.recentFiles->GetLimit()) s_.recentFiles->SetLimit(recent);
  }

  // Privacy switches, sidebars, the external program.
  check(it.clearRecent, clearRecent_);
  check(it.saveDirectory, saveDirectory_);
  // These four change the settings at once, but their profile values wait for SaveProgramValues.
  // Leaving the page without applying therefore affects the running program and not the stored
  // values.
  check(it.dblclickFolders, g.dblclick_folders);
  check(it.measureSidebar, g.auto_measure_pane);
  check(it.foldersSidebar, g.auto_folders_pane);
  check(it.cameraAtStartup, g.startup_camera_pane);
  // This item exists only in the standard edition; otherwise external_app keeps its text.
  if (it.external) {
    if (save)
      g.external_app = t.GetEditText(it.external).toStdString();
    else
      t.SetEditText(it.external, QString::fromStdString(g.external_app));
  }

  // Queue lengths, applied at the next camera start.
  if (save) {
    // Placed after the loop that checked them, so only numbers that passed reach the settings and
    // the profile.
    g.front_end = frontEnd;
    g.back_end = backEnd;
    p.WriteProfileInt(kSettings, "FrontEnd", frontEnd);
    p.WriteProfileInt(kSettings, "BackEnd", backEnd);
  }

  // Camera panel sections; the panel rebuilds once, whatever number changed.
  bool sectionsChanged = false;
  for (const auto& [item, number] : it.sections) {
    const std::string name = std::to_string(number);
    // The hidden list only supplies the default: a listed section starts unticked and another one
    // ticked, but a value stored under its number wins over both.
    const bool hidden = std::find(s_.hiddenCameraSections.begin(), s_.hiddenCameraSections.end(), number) !=
                        s_.hiddenCameraSections.end();
    // The earlier state is kept so that the save can tell a real change from a rewrite of the same
    // value.
    const int before = p.GetProfileInt("CameraSidebar", name, hidden ? 0 : 1);
    int state = before;
    check(item, state);
    if (save) {
      p.WriteProfileInt("CameraSidebar", name, state);
      // Collects over all sections, so one change is enough and several changes still cause a
      // single event.
      sectionsChanged |= state != before;
    }
  }
  // Stays false when loading. The event is posted, so the panel handles it after this exchange has
  // returned to the event loop, and the queue then deletes it.
  if (sectionsChanged)
    if (QObject* panel = s_.cameraPanel ? s_.cameraPanel() : nullptr)
      QCoreApplication::postEvent(panel, new QEvent(EventCameraSectionsChanged));

  // Grey read-out extras.
  int sum = g.grey_calibration & 1 ? 1 : 0, deviation = g.grey_calibration & 2 ? 1 : 0;
  // The two low bits of grey_calibration are split for the check boxes: 3 ticks both, 2 only the
  // deviation.
  check(it.greySum, sum);
  check(it.greyDeviation, deviation);
  // Puts the bits together again: no sum but a deviation gives 0 + 2 * 1 = 2. The views are
  // refreshed only if the result differs from the setting.
  if (save && sum + 2 * deviation != g.grey_calibration) {
    g.grey_calibration = sum + 2 * deviation;
    p.WriteProfileInt(kSettings, "GreyCalibration", g.grey_calibration);
    if (s_.refreshImageViews) s_.refreshImageViews();
  }

  // Live stitching.
  profileCheck(it.stitchCrop, "Stitch", "AutoCrop", 1);
  profileCheck(it.stitchExposure, "Stitch", "DisableAutoExpo", 1);
  profileCheck(it.stitchRes, "Stitch", "Res", 1);
  int scroll = g.stitch_scroll_mode ? 0 : 1;
  // Radio 0 stands for scroll mode on, so a setting of true loads as 0 and a chosen 0 saves as
  // "ScrollMode" 1.
  DDX_TreeRadio(save, t, it.stitchScroll, scroll);
  int background = g.stitch_background;
  DDX_TreeRadio(save, t, it.stitchBackground, background);
  if (save) {
    g.stitch_scroll_mode = scroll == 0;
    p.WriteProfileInt("Stitch", "ScrollMode", g.stitch_scroll_mode ? 1 : 0);
    // A negative index, meaning no radio, becomes 0 before it reaches the setting and the profile.
    g.stitch_background = std::max(0, background);
    p.WriteProfileInt("Stitch", "Background", g.stitch_background);
  }

  // Live focus stacking, export, time stamp.
  if (standard) {
    profileCheck(it.edfExposure, "EDF", "DisableAutoExpo", 1);
    profileCheck(it.edfRes, "EDF", "Res", 1);
    // The upper limits are the last radio of each group: 2 for three methods and 6 for seven
    // sizes. A size that was never stored shows index 3, which is 25%.
    profileRadio(it.edfMethod, "EDF", "Method", 0, 2);
    profileRadio(it.edfSize, "EDF", "Size", 3, 6);
    profileCheck(it.exportDialog, "ExportOptions", "ShowDlg", 1);
  }
  profileCheck(it.timestampText, "Timestamp", "Txt", 0);

  // Cross cursor and measurement cursor.
  if (standard) {
    // Shifts -1..5 to radios 0..6; the save shifts back, so radio 3 gives image_mouse 2.
    int cross = g.image_mouse + 1;
    DDX_TreeRadio(save, t, it.crossCursor, cross);
    int cursorType = s_.measurementCursorType;
    DDX_TreeRadio(save, t, it.cursorType, cursorType);
    if (save) {
      // Also turns an index of -1, which would give -2, into -1, the value for no cross.
      g.image_mouse = std::clamp(cross - 1, -1, 5);
      p.WriteProfileInt("imgMouse", "hv", g.image_mouse);
      if (QWidget* main = s_.mainWindow ? s_.mainWindow() : nullptr) {
        // Sent to every widget below the main window, since the cross may be drawn by any of them.
        // The setting is already updated, so a handler that reads it sees the new value. Delivery
        // ends before the next child is reached, which lets the event live on the stack.
        for (QWidget* child : main->findChildren<QWidget*>()) {
          QEvent event(EventCrossCursorChanged);
          QCoreApplication::sendEvent(child, &event);
        }
      }
      // Only the shared variable changes here; this page writes no profile value for it.
      s_.measurementCursorType = std::clamp(cursorType, 0, 3);
    }
  }

  // OpenCL, only with a device list; taken at the next start.
  if (openclListed_) {
    // The radio reflects whether OpenCL is in use now, combined with the stored device. In use
    // with an identifier that matches no device, it shows radio 1, the first device.
    int device = OpenclRadioIndex(openclDevices_, s_.opencl.inUse && s_.opencl.inUse(),
                                  p.GetProfileString(kSettings, "OpenclDev", ""));
    DDX_TreeRadio(save, t, it.opencl, device);
    if (save) {
      const OpenclSetting chosen = OpenclSettingForRadio(openclDevices_, device);
      p.WriteProfileInt(kSettings, "Opencl", chosen.opencl);
      // Choosing "no" brings no device, so "OpenclDev" keeps the earlier one.
      if (chosen.device) p.WriteProfileString(kSettings, "OpenclDev", *chosen.device);
    }
  }

  // Interpolation of stills and of live video.
  int image = g.image_interp + 1, video = g.video_interp + 1;
  // Interpolation settings start at -1 for automatic, so the radio is the setting plus one and
  // bicubic, setting 2, is radio 3.
  DDX_TreeRadio(save, t, it.imageInterp, image);
  DDX_TreeRadio(save, t, it.videoInterp, video);
  // Stills are redrawn only on a real change, after the setting holds the new method.
  if (save && image - 1 != g.image_interp) {
    g.image_interp = image - 1;
    p.WriteProfileInt(kSettings, "imageInterp", g.image_interp);
    if (s_.refreshImageViews) s_.refreshImageViews();
  }
  // Live video takes the new method through the callback straight away, without a restart.
  if (save && video - 1 != g.video_interp) {
    g.video_interp = video - 1;
    p.WriteProfileInt(kSettings, "videoInterp", g.video_interp);
    if (s_.putVideoInterpolation) s_.putVideoInterpolation(g.video_interp);
  }

  // Temperature unit.
  int unit = g.centigrade ? 0 : 1;
  DDX_TreeRadio(save, t, it.tempUnit, unit);
  // The comparison with the current setting keeps the callback from running when the unit is
  // unchanged. Radio 0 is Celsius.
  if (save && (unit == 0) != g.centigrade) {
    g.centigrade = unit == 0;
    p.WriteProfileInt(kSettings, "Centigrade", g.centigrade ? 1 : 0);
    if (s_.temperatureUnitChanged) s_.temperatureUnitChanged();
  }

  // White balance form, used from the next start (the stored choice is shown).
  if (standard) {
    // Read from the profile and not from the running setting, because a save leaves g.rgb_gain
    // alone until the next start. The setting is only the default when nothing is stored. Any
    // nonzero value counts as radio 1.
    int rgb = p.GetProfileInt(kSettings, "RGBGain", g.rgb_gain ? 1 : 0) != 0 ? 1 : 0;
    DDX_TreeRadio(save, t, it.whiteBalance, rgb);
    if (save) p.WriteProfileInt(kSettings, "RGBGain", rgb != 0 ? 1 : 0);
  }

  // Wheel zoom.
  int zoom = g.ctrl_zoom ? 1 : 0;
  DDX_TreeRadio(save, t, it.zoom, zoom);
  if (save) {
    // Radio 1 means zooming needs Ctrl; any other index means it does not.
    g.ctrl_zoom = zoom == 1;
    p.WriteProfileInt(kSettings, "CtrlZoom", g.ctrl_zoom ? 1 : 0);
  }

  if (save) {
    // The style switch stores and redraws.
    const int current = s_.currentUIStyle ? s_.currentUIStyle() : CurrentUIStyle();
    // A missing selection (a negative index) or the style already in use causes no switch. The
    // callback, when given, replaces the direct call.
    if (styleIndex >= 0 && styleIndex != current) {
      if (s_.setUIStyle)
        s_.setUIStyle(styleIndex);
      else
        SetUIStyle(styleIndex, p);
    }
    // The language takes effect at the next start.
    languageName_ = LanguageNameForRadio(languages_, languageIndex);
  }
  return true;
}

// Leaving the page saves like Apply but without SaveProgramValues. The open editors are closed
// first, so that a number still being typed is in the tree when the exchange reads it. False
// reports that a number was refused.
bool CMiscPage::OnKillActive() {
  if (!built_) return true;
  tree_->CommitAndCloseEditors();
  return DoDataExchange(true);
}

bool CMiscPage::OnApply() {
  if (!built_) return true;  // never shown: nothing of it was exchanged
  tree_->CommitAndCloseEditors();
  // A refused number ends Apply here, so the values kept in members are not written either.
  if (!DoDataExchange(true)) return false;
  SaveProgramValues();
  // Posted after every successful Apply, whether or not the size changed. By then the exchange has
  // stored "Size" under "EDF", so the view can read the new value.
  if (QObject* view = s_.liveFocusStackView ? s_.liveFocusStackView() : nullptr)
    QCoreApplication::postEvent(view, new QEvent(EventFocusStackSize));
  return true;
}

// Apply's writes of what the exchange only kept in variables.
void CMiscPage::SaveProgramValues() {
  ProfileStore& p = s_.profile;
  const StartupSettings& g = s_.settings;
  const bool standard = s_.edition == Edition::kStandard;
  p.WriteProfileInt(kSettings, "DblclickFolders", g.dblclick_folders);
  // The check box exists only in the standard edition; elsewhere the stored value is left
  // untouched.
  if (standard) p.WriteProfileInt(kSettings, "AutoMeasurePane", g.auto_measure_pane);
  p.WriteProfileInt(kSettings, "AutoFoldersPane", g.auto_folders_pane);
  p.WriteProfileInt(kSettings, "StartupCameraPane", g.startup_camera_pane);
  p.WriteProfileString(kSettings, "LanguageName", languageName_);
  // Follows the edition test of the exchange: only the value whose check box was on the page is
  // written, and the other edition's entry stays as it is.
  if (standard)
    p.WriteProfileInt(kSettings, "RemindSaveNotSft", remindSave_);
  else
    p.WriteProfileInt(kSettings, "FousNew", focusNew_);
  // Written only when the page offered the box.
  if (s_.splashExists) p.WriteProfileInt(kSettings, "SplashWnd", splash_);
  p.WriteProfileInt(kSettings, "ScreenSaver", screenSaver_);
  p.WriteProfileInt(kSettings, "TriggerSeqNew", triggerSeqNew_);
  p.WriteProfileInt(kSettings, "ClearRecentFiles", clearRecent_);
  // Must be settled by the exchange before this point, since a value of 0 also empties the stored
  // directory entry below.
  p.WriteProfileInt(kSettings, "SaveCurrentDirectory", saveDirectory_);
  // Forgetting the directory takes effect now; checking the box again brings nothing back.
  if (saveDirectory_ == 0) p.WriteProfileBinary("titleext", "bdir", {});
  p.WriteProfileString(kSettings, "External", g.external_app);
}

}  // namespace kestrix

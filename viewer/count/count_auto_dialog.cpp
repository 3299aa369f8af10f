/*
 * Runs a modeless counting window for an image view and turns that view's class list into calls to
 * the processing library. The window keeps no class list of its own: Classes() returns the view's,
 * and the list widget shows rows for it. Add and Edit open a method dialog, whose close handler
 * passes the result to TakeMethodResult, which changes the list and posts a ResegmentEvent;
 * OnResegment then builds two parallel arrays and runs them. A static map from view to window lets
 * the hooks installed near the end find the window.
 */
#include "count_auto_dialog.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "count_auto_list.h"
#include "count_colorcube_dialog.h"
#include "count_histogram_dialog.h"
#include "count_global.h"
#include "count_option_dialog.h"
#include "count_otsu_dialog.h"
#include "count_presets.h"
#include "count_result_pane.h"
#include "screen_dpi.h"
#include "view/scope_view.h"
#include "view/segmentation_display.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Entries are added by the constructor and removed by done(), LetGoOfView() or the destructor. The
// view pointer serves as a key and is not dereferenced through the map.
std::map<const CScopeView*, CCountAutoDlg*>& Dialogs() {
  static std::map<const CScopeView*, CCountAutoDlg*> dialogs;
  return dialogs;
}

// Bit counts are totals over three channels. The explicit list matters for a count such as 32:
// without it ChannelScale would shift by 32 / 3 - 8 = 2 and scale by 4 instead of 1.
bool IsDeepBitCount(int bits) { return bits == 30 || bits == 33 || bits == 36 || bits == 42 || bits == 48; }

// A limit pair as handed over: in order when in force, else no limit at all.
std::pair<double, double> LimitPair(int32_t enabled, double minimum, double maximum) {
  // The pair comes back smallest first, as the structured bindings in BuildSegmLimits expect.
  // Enabled with 500 and 20 it is {20, 500}; disabled, the same numbers are ignored.
  if (!enabled) return {0, kNoUpperLimit};
  return {std::min(minimum, maximum), std::max(minimum, maximum)};
}

struct AddItem {
  int command;
  int32_t method;
};
// The Add menu in its order (0: separator).
constexpr AddItem kAddItems[] = {
    {kCmdAddRgbHistogram, MethodRgbHistogram}, {kCmdAddHsvHistogram, MethodHsvHistogram},
    {kCmdAddColorCube, MethodColorCube},       {0, 0},
    {kCmdAddWatershed, MethodWatershed},       {kCmdAddOtsuDark, MethodOtsuDark},
    {kCmdAddOtsuBright, MethodOtsuBright},
};
// Runs parallel to kAddItems by index: an entry added, moved or dropped in one table needs the
// same change in the other, and the separator at index 3 keeps its empty placeholder.
constexpr const char* kAddItemTexts[] = {"&RGB Histogram...", "&HSV Histogram...", "&Color Cube...", "",
                                         "&Watershed...",     "OTSU &Dark...",     "OTSU &Bright..."};

// Splits the methods between the two ways of opening: true leads to OpenOtsuDialog, false to
// OpenColorMethodDialog.
bool TakesNoColour(int32_t method) {
  return method == MethodWatershed || method == MethodOtsuDark || method == MethodOtsuBright;
}

}  // namespace

SegmentationCalls& TheSegmentationCalls() {
  static SegmentationCalls calls;
  return calls;
}

CountAutoServices& TheCountAutoServices() {
  static CountAutoServices services;
  return services;
}

int ChannelScale(int bitCount) { return IsDeepBitCount(bitCount) ? 1 << (bitCount / 3 - 8) : 1; }

SegmClassParam BuildSegmClassParam(const CountClass& c) {
  const ColorRange& r = c.param.range;
  // The returned record borrows the cube array, so its pointer holds only while the class lives
  // and its vector is not changed. The cast relies on ColorCube and SegmColorCube sharing one
  // layout; a change to either must be matched in the other.
  const std::vector<ColorCube>& cubes = c.param.cubes;
  // The class's own cube list, laid out as the library's packed records.
  return {c.param.enable, c.param.method, r.rmin, r.rmax, r.gmin, r.gmax, r.bmin, r.bmax, int32_t(cubes.size()), 0,
          cubes.empty() ? nullptr : reinterpret_cast<const SegmColorCube*>(cubes.data())};
}

SegmClassLimits BuildSegmLimits(const CountClass& c, int bitCount) {
  const int32_t scale = ChannelScale(bitCount);
  const CountOptions& o = c.extra;
  const auto [smallestArea, largestArea] = LimitPair(o.enableArea, o.minArea, o.maxArea);
  const auto [smallestPerimeter, largestPerimeter] = LimitPair(o.enablePerimeter, o.minPerimeter, o.maxPerimeter);
  SegmClassLimits l{};
  // The packed colour holds red in the low byte, green in the next and blue above. 0x102030 gives
  // blue 16, green 32 and red 48 at scale 1; for a 36-bit picture red becomes 48 * 16 = 768.
  l.blue = int32_t(c.color >> 16 & 0xFF) * scale;
  l.green = int32_t(c.color >> 8 & 0xFF) * scale;
  l.red = int32_t(c.color & 0xFF) * scale;
  l.largestArea = largestArea;
  l.smallestArea = smallestArea;
  l.largestPerimeter = largestPerimeter;
  l.smallestPerimeter = smallestPerimeter;
  l.labelColour = o.labelColor;
  return l;
}

void ViewUpdatesFlag::SetPopupCleanup(bool enabled) {
  if (view_) view_->SetInteraction(enabled);
}

CCountAutoDlg::CCountAutoDlg(CScopeView* view) : QDialog(view), view_(view), updates_(view) {
  setObjectName(QStringLiteral("1719"));
  setWindowTitle(QStringLiteral("Count"));
  Dialogs()[view] = this;
  list_ = new CCountAutoListCtrl(this);
  list_->setObjectName(QStringLiteral("1136"));
  // The id becomes the object name, by which Button() finds the widget again. Auto-default is
  // switched off because QDialog would otherwise let Enter press one of these buttons.
  auto button = [this](const char* id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* add = button("1092", "Add");
  addMenu_ = new QMenu(add);
  for (size_t i = 0; i < std::size(kAddItems); ++i) {
    const AddItem item = kAddItems[i];
    if (item.command == 0) {
      addMenu_->addSeparator();
      continue;
    }
    QAction* action = addMenu_->addAction(QString::fromLatin1(kAddItemTexts[i]));
    action->setObjectName(QString::number(item.command));
    connect(action, &QAction::triggered, this, [this, command = item.command] { OnAddCommand(command); });
  }
  add->setMenu(addMenu_);
  QPushButton* edit = button("1131", "Edit...");
  QPushButton* remove = button("1101", "Delete");
  connect(button("1063", "Options..."), &QPushButton::clicked, this, &CCountAutoDlg::OnClassOptions);
  MakePresetButton();
  QPushButton* ok = button("1", "OK");
  QPushButton* cancel = button("2", "Cancel");
  auto* side = new QVBoxLayout;
  // Button() looks children up by name, so these buttons, including the one from MakePresetButton,
  // must exist before this loop; a missing one would come back null.
  for (const char* id : {"1092", "1131", "1101", "1063", "1542"}) side->addWidget(Button(std::atoi(id)));
  side->addStretch(1);
  side->addWidget(ok);
  side->addWidget(cancel);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(side);
  connect(edit, &QPushButton::clicked, this, &CCountAutoDlg::OnEditClass);
  connect(remove, &QPushButton::clicked, this, &CCountAutoDlg::OnDeleteClass);
  connect(ok, &QPushButton::clicked, this, &CCountAutoDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCountAutoDlg::reject);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CCountAutoDlg::UpdateButtons);
  connect(list_->Rows(), &QAbstractItemModel::rowsRemoved, this, &CCountAutoDlg::UpdateButtons);
  resize(ScaleX(420), ScaleY(260));
}

CCountAutoDlg::~CCountAutoDlg() {
  // The method dialog reports while this dialog is still whole.
  DestroyMethodDialogs();
  // Searched by window instead of by view, because view_ may be null by now. After done() or
  // LetGoOfView() the entry is already gone, and a newer window's entry for the same view is left
  // alone.
  auto& dialogs = Dialogs();
  for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
    if (it->second != this) continue;
    dialogs.erase(it);
    break;
  }
}

void CCountAutoDlg::showEvent(QShowEvent* event) {
  // Runs once, before the base class handles the first show, so texts, column widths and rows are
  // in place.
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

void CCountAutoDlg::OnInitDialog() {
  initialised_ = true;
  xlate_dialog(this, "IDD_COUNT_AUTO");
  xlate_menu(addMenu_);
  const QStringList titles = {xlate_qstring("ids_en"), xlate_qstring("ids_cate"), xlate_qstring("ids_color"),
                              xlate_qstring("ids_llcolor")};
  list_->Rows()->SetTitles(titles);
  const QFontMetrics metrics(font());
  int widths[4];
  for (int i = 0; i < 4; ++i) widths[i] = std::max(metrics.horizontalAdvance(titles[i]) + ScaleX(16), ScaleX(24));
  // Column 1 takes the width the others leave, but not less than its title needs. With a viewport
  // of 300, widths of 40, 60, 50 and 70 and a margin of 4, it gets max(60, 300 - 40 - 50 - 70 - 4)
  // = 136.
  widths[1] = std::max(widths[1], list_->viewport()->width() - widths[0] - widths[2] - widths[3] - ScaleX(4));
  for (int i = 0; i < 4; ++i) list_->setColumnWidth(i, widths[i]);
  list_->Rows()->Reset(int(Classes().size()));
  UpdateButtons();
  LoadCountAutoPresets(TheCountAutoServices().profile, presets_);
}

// Returns a reference to the view's own list, so changes made through it outlive this window.
// Without a view it hands out a shared list that is emptied on each call, so callers need no null
// check and nothing written there lasts.
CountClassList& CCountAutoDlg::Classes() const {
  static CountClassList none;
  none.clear();
  return view_ ? ViewCountClasses(view_.data()) : none;
}

// The entry is erased while view_ still gives the key. Once view_ is null, Handle() returns null,
// so a method dialog cancelled afterwards writes nothing into the picture.
void CCountAutoDlg::LetGoOfView() {
  Dialogs().erase(view_.data());
  view_ = nullptr;
}

QPushButton* CCountAutoDlg::Button(int id) const {
  return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// The view keeps the library's handle as an integer; 0 becomes a null pointer, which callers test
// before they call the library.
void* CCountAutoDlg::Handle() const {
  return view_ ? reinterpret_cast<void*>(intptr_t(view_->Segmentation())) : nullptr;
}

int CCountAutoDlg::SelectedClass() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (rows.size() != 1) return -1;
  const int row = rows.front().row();
  return row >= 0 && size_t(row) < Classes().size() ? row : -1;
}

void CCountAutoDlg::UpdateButtons() {
  const bool one = list_->selectionModel()->selectedRows().size() == 1;
  Button(1131)->setEnabled(one);
  Button(1101)->setEnabled(one);
  Button(1063)->setEnabled(one);
}

void CCountAutoDlg::OnAddCommand(int command) {
  if (MethodDialogOpen()) return;
  for (const AddItem& item : kAddItems) {
    if (item.command != command) continue;
    // The index -1 makes TakeMethodResult append the class later. Colour methods open without a
    // start class; the others begin with the colour and options read from the profile.
    if (!TakesNoColour(item.method)) {
      OpenColorMethodDialog(item.method, -1, nullptr);
      return;
    }
    const NewClassDefaults defaults = ReadNewClassDefaults(TheCountAutoServices().profile);
    CountClass start;
    start.color = defaults.color;
    start.extra = defaults.options;
    OpenOtsuDialog(item.method, -1, start);
    return;
  }
}

void CCountAutoDlg::OnEditClass() {
  const int row = SelectedClass();
  if (row < 0 || MethodDialogOpen()) return;
  const CountClass& c = Classes()[size_t(row)];
  if (TakesNoColour(c.param.method)) {
    OpenOtsuDialog(c.param.method, row, c);
  } else {
    OpenColorMethodDialog(c.param.method, row, &c);
  }
}

void CCountAutoDlg::OpenOtsuDialog(int32_t method, int32_t classIndex, const CountClass& start) {
  otsu_ = new CCountOtsuDlg(method, this, classIndex, start.name, start.color, start.extra);
  ShowMethodDialog(otsu_);
}

void CCountAutoDlg::ShowMethodDialog(QDialog* dialog) {
  // The size is settled first because the centring uses it. show() does not block: the outcome
  // arrives later through the matching close handler.
  dialog->adjustSize();
  dialog->move(geometry().center() - dialog->rect().center());
  dialog->show();
}

void CCountAutoDlg::OpenColorMethodDialog(int32_t method, int32_t classIndex, const CountClass* start) {
  if (method == MethodColorCube) {
    colorCube_ = start ? new CCountColorCubeDlg(this, classIndex, start->name, start->color, start->extra,
                                                start->param.cubes)
                       : new CCountColorCubeDlg(this);
    ShowMethodDialog(colorCube_);
    return;
  }
  const bool rgb = method == MethodRgbHistogram;
  if (start) {
    // The dialog's channels run blue (hue), green, red (value).
    const ColorRange& r = start->param.range;
    // With rmin 200, gmin 10 and bmin 5 the array is {5, 10, 200}.
    const std::array<uint16_t, 3> low{uint16_t(r.bmin), uint16_t(r.gmin), uint16_t(r.rmin)};
    const std::array<uint16_t, 3> high{uint16_t(r.bmax), uint16_t(r.gmax), uint16_t(r.rmax)};
    histogram_ = new CCountHistogramDlg(this, rgb, classIndex, low, high, start->name, start->color, start->extra);
  } else {
    histogram_ = new CCountHistogramDlg(this, rgb);
  }
  ShowMethodDialog(histogram_);
}

CCountColorCubeDlg* CCountAutoDlg::ColorCubeDialog() const { return colorCube_; }
CCountHistogramDlg* CCountAutoDlg::HistogramDialog() const { return histogram_; }
bool CCountAutoDlg::MethodDialogOpen() const { return otsu_ || colorCube_ || histogram_; }

// Deleting a null pointer does nothing. An open dialog reports as cancelled while it is destroyed,
// which calls back into this object, so this must run while the members are still usable.
void CCountAutoDlg::DestroyMethodDialogs() {
  delete otsu_.data();
  delete colorCube_.data();
  delete histogram_.data();
}

void CCountAutoDlg::OnOtsuDialogClosed(bool ok) {
  if (!otsu_) return;
  const CCountOtsuDlg& d = *otsu_;
  // Cleared while d still refers to the living dialog. From here MethodDialogOpen() is false, and
  // a second report from the same dialog stops at the check above.
  otsu_ = nullptr;
  CountClass c;
  c.name = d.category;
  c.color = d.classColor;
  c.param.enable = 1;
  c.param.method = d.method;
  c.extra = d.options;
  TakeMethodResult(ok, d.classIndex, std::move(c));
}

void CCountAutoDlg::OnColorCubeDialogClosed(bool ok) {
  if (!colorCube_) return;
  const CCountColorCubeDlg& d = *colorCube_;
  colorCube_ = nullptr;
  TakeMethodResult(ok, d.classIndex, CountClass{d.category, d.classColor, d.MakeSegmParam(), d.options});
}

void CCountAutoDlg::OnHistogramDialogClosed(bool ok) {
  if (!histogram_) return;
  const CCountHistogramDlg& d = *histogram_;
  histogram_ = nullptr;
  TakeMethodResult(ok, d.classIndex, CountClass{d.category, d.classColor, d.BuildSegmParam(), d.options});
}

std::array<int, 3> CCountAutoDlg::SampleColour(ViewPoint pixel) const {
  std::array<int, 3> values{-1, -1, -1};
  void* handle = Handle();
  if (!handle) return values;
  // The histogram dialog sets the colour form by its mode and fixes the window index at 1; without
  // it the form is RGB and sampleWindow_ applies.
  const bool rgbForm = !histogram_ || histogram_->rgbMode;
  const int window = histogram_ ? 1 : sampleWindow_;
  int32_t sampled[3];
  // A result of 0 means success; otherwise the three -1s stay.
  if (pxop_segm_pos(handle, rgbForm ? 1 : 0, pixel.x, pixel.y, window, sampled) == 0)
    values = {sampled[0], sampled[1], sampled[2]};
  return values;
}

void CCountAutoDlg::ShowPixelColor(int c0, int c1, int c2) {
  if (colorCube_) {
    colorCube_->ShowPixelColor(c0, c1, c2);
  } else if (histogram_) {
    histogram_->ShowPixelValue(c0, c1, c2);
  }
}

void CCountAutoDlg::TakeMethodResult(bool ok, int32_t classIndex, CountClass c) {
  if (!ok) {
    // The method dialog may have previewed on the picture: the last full run's
    // output comes back, the list stays as it was.
    if (void* handle = Handle()) {
      TheSegmentationCalls().outimg(handle, &view_->MutablePicture().header());
      RefreshView();
    }
    return;
  }
  CountClassList& classes = Classes();
  if (classIndex < 0) {
    classes.push_back(std::move(c));
    list_->Rows()->InsertRow(int(classes.size()) - 1);
  } else if (size_t(classIndex) < classes.size()) {
    classes[size_t(classIndex)] = std::move(c);
    list_->RedrawRow(classIndex);
  } else {
    // No class has that index any more: the result is dropped and no run is posted.
    return;
  }
  PostResegment();
}

void CCountAutoDlg::OnDeleteClass() {
  const int row = SelectedClass();
  if (row < 0) return;
  CountClassList& classes = Classes();
  classes.erase(classes.begin() + row);
  list_->Rows()->RemoveRow(row);
  // The class's objects leave the result without running the other classes again.
  if (void* handle = Handle()) {
    // The row doubles as the library's class number because OnResegment hands the classes over in
    // list order.
    TheSegmentationCalls().del(handle, &view_->MutablePicture().header(), row);
    RefreshView();
  }
}

// Qt takes ownership of the heap event and delivers it from the event loop; events still queued
// when the dialog is destroyed are discarded.
void CCountAutoDlg::PostResegment(int word) { QCoreApplication::postEvent(this, new ResegmentEvent(word)); }

void CCountAutoDlg::OnResegment() {
  if (!view_) return;
  const CountClassList& classes = Classes();
  const int bits = PictureBits();
  std::vector<SegmClassParam> params;
  std::vector<SegmClassLimits> limits;
  params.reserve(classes.size());
  limits.reserve(classes.size());
  for (const CountClass& c : classes) {
    params.push_back(BuildSegmClassParam(c));
    limits.push_back(BuildSegmLimits(c, bits));
  }
  // Comes before Handle() because the view may have had no segmentation until now; if there is
  // still no handle, the run is given up.
  view_->BeginSegmentation();
  void* handle = Handle();
  if (!handle) return;
  // data() of an empty vector need not be null, so the empty case is turned into null pointers
  // explicitly.
  const bool none = classes.empty();
  TheSegmentationCalls().pro(handle, &view_->MutablePicture().header(), int32_t(classes.size()),
                             none ? nullptr : params.data(), none ? nullptr : limits.data());
  view_->SegmentSelection().clear();
  RefreshView();
}

void CCountAutoDlg::RefreshView() {
  if (!view_) return;
  const CountAutoServices& s = TheCountAutoServices();
  CountLabelOptions labels;
  if (s.global) labels = {s.global->label, s.global->labeltype};
  DrawSegmentLabels(*view_, labels);
  // The caches go before the repaint is requested, so that it draws the changed picture.
  view_->DropImageCaches();
  view_->viewport()->update();
  if (view_->Services().edition != Edition::kAstronomy && s.reloadResultPane) s.reloadResultPane();
}

bool CCountAutoDlg::event(QEvent* event) {
  if (event->type() == EventResegment) {
    OnResegment();
    return true;
  }
  return QDialog::event(event);
}

void CCountAutoDlg::done(int result) {
  QDialog::done(result);
  // OK and Cancel both end the window; the view forgets it at once.
  DestroyMethodDialogs();
  // The entry goes now and not in the destructor, so a new window can open for the view before
  // deleteLater takes effect. Deletion is deferred because a child button's click signal may still
  // be running.
  Dialogs().erase(view_.data());
  deleteLater();
}

CCountAutoDlg* AutoCountDialog(const CScopeView* view) {
  const auto& dialogs = Dialogs();
  // find() leaves the map unchanged, where operator[] would insert a null window that
  // RefreshOtherCountDialogs would then dereference.
  const auto it = dialogs.find(view);
  return it == dialogs.end() ? nullptr : it->second;
}

void RefreshOtherCountDialogs(const CScopeView* view) {
  for (const auto& [v, dialog] : Dialogs())
    if (v != view) dialog->List()->viewport()->update();
}

void InstallCountAutoHooks(ViewServices& views, CountAutoServices services) {
  // The hooks below look the window up by view at each call and hold no window pointer, so closing
  // a window needs no unhooking.
  TheCountAutoServices() = std::move(services);
  ViewServices::Counting& c = views.counting;
  c.openAutoCount = [](CScopeView* view) {
    if (!view || AutoCountDialog(view)) return false;
    auto* dialog = new CCountAutoDlg(view);
    const QRect area = view->window()->geometry();
    dialog->move(area.center() - dialog->rect().center());
    dialog->show();
    return true;
  };
  c.autoCountAttached = [](const CScopeView* view) { return AutoCountDialog(view) != nullptr; };
  // The old hook is copied into previous before the assignment happens, so the lambda calls the
  // earlier hook and not itself.
  c.closeWindows = [previous = c.closeWindows](CScopeView* view) {
    delete AutoCountDialog(view);
    if (previous) previous(view);
  };
  c.segmentationEnded = [](CScopeView* view) {
    if (CCountAutoDlg* dialog = AutoCountDialog(view)) {
      // The picture is no longer the segmentation's: nothing is restored into it.
      dialog->LetGoOfView();
      delete dialog;
    }
    ViewCountClasses(view).clear();
  };
  c.refreshOtherCountDialogs = [](CScopeView* view) { RefreshOtherCountDialogs(view); };
  views.mouseCounting.autoSubDialog = [](const CScopeView* view) {
    const CCountAutoDlg* dialog = AutoCountDialog(view);
    return dialog && dialog->MethodDialogOpen();
  };
  // The mouse over the picture while a method dialog is open: clicks pick colours for
  // the colour-cube dialog, moves feed the read-out, both sampled as that dialog asks.
  ViewServices::MouseCounting& m = views.mouseCounting;
  m.colourPicking = [](const CScopeView* view) {
    const CCountAutoDlg* dialog = AutoCountDialog(view);
    return dialog && dialog->MethodDialogOpen() && dialog->ColourPicking();
  };
  m.addColourSample = [](CScopeView* view, int red, int green, int blue) {
    const CCountAutoDlg* dialog = AutoCountDialog(view);
    // A negative red marks a missing sample; converted to uint32_t it would become a huge value.
    if (dialog && dialog->ColorCubeDialog() && red >= 0)
      dialog->ColorCubeDialog()->PickColor({uint32_t(red), uint32_t(green), uint32_t(blue)});
  };
  m.showPixelColour = [](CScopeView* view, int c0, int c1, int c2) {
    if (CCountAutoDlg* dialog = AutoCountDialog(view)) dialog->ShowPixelColor(c0, c1, c2);
  };
  m.colourAt = [previous = m.colourAt](const CScopeView* view, ViewPoint pixel) {
    const CCountAutoDlg* dialog = AutoCountDialog(view);
    if (dialog && dialog->MethodDialogOpen()) return dialog->SampleColour(pixel);
    return previous ? previous(view, pixel) : std::array<int, 3>{-1, -1, -1};
  };
}

void InstallCountDialogs(ViewServices& views, ProfileStore* profile, CountGlobalOptions& global) {
  CountAutoServices services;
  services.profile = profile;
  // Kept as a pointer: the caller's record must outlive its use by the windows, and changes to it
  // show at the next RefreshView.
  services.global = &global;
  services.reloadResultPane = [] {
    // The pane is looked up at each reload, whereas the settings hook below is set once and needs
    // the pane to exist already.
    if (CCountResultPane* pane = TheCountResultPane()) pane->List()->LoadSegmentationResult();
  };
  if (CCountResultPane* pane = TheCountResultPane()) {
    pane->Services().runGlobalSettings = [profile](QWidget* parent, CountGlobalOptions& options) {
      return RunCountGlobalDlg(parent, options, profile);
    };
  }
  InstallCountAutoHooks(views, std::move(services));
}

// The class list presets and the class options.

int CCountAutoDlg::PictureBits() const {
  return view_ && view_->HasImage() ? int(view_->Picture().bitCount()) : 24;
}

void CCountAutoDlg::MakePresetButton() {
  presetButton_ = new CCountPresetMenuButton(this);
  presetButton_->setObjectName(QStringLiteral("1542"));
  presetButton_->setText(QStringLiteral("Preset"));
  presetButton_->prepare = [this](QMenu& menu) {
    const int bits = PictureBits();
    FillCountPresetMenu(menu, CountPresetMenuEntries(presets_, [bits](const CountAutoSave& s) { return s.bits == bits; }));
  };
  connect(presetButton_, &CCountPresetMenuButton::commandChosen, this, &CCountAutoDlg::OnPresetMenu);
}

void CCountAutoDlg::OnPresetMenu(int command) {
  if (command == kCmdPresetSave) return SaveAsPreset();
  if (command == kCmdPresetManage) return ManagePresets();
  // A method dialog edits a class by its index: the list stays while one is open.
  const std::optional<size_t> i = PresetOfCommand(command);
  if (!i || *i >= presets_.size() || !view_ || MethodDialogOpen()) return;
  // The index counts within the whole of presets_, not within the filtered menu. The classes are
  // copied, so later edits leave the preset as it was.
  Classes() = presets_[*i].classes;
  list_->Rows()->Reset(int(Classes().size()));
  UpdateButtons();
  PostResegment();
}

void CCountAutoDlg::SaveAsPreset() {
  if (!view_) return;
  SaveCountPreset<CountAutoSave>(this, UpdatesFlag(), TheCountAutoServices().profile, kCountAutoPresetStorage, presets_,
                                 QString(), [this](const QString& name) {
                                   return CountAutoSave{name, PictureBits(), Classes()};
                                 });
}

void CCountAutoDlg::ManagePresets() {
  ProfileStore* profile = TheCountAutoServices().profile;
  CCountAutoPresetDlg dialog(profile, this);
  ManageCountPresets(dialog, UpdatesFlag(), profile, kCountAutoPresetStorage, presets_);
}

void CCountAutoDlg::OnClassOptions() {
  const int row = SelectedClass();
  if (row < 0) return;
  // The modal dialog edits copies: the list is the view's and is looked up again after.
  uint32_t color = Classes()[size_t(row)].color;
  CountOptions extra = Classes()[size_t(row)].extra;
  if (!RunCountOptionDlg(this, UpdatesFlag(), TheCountAutoServices().profile, color, extra)) return;
  // The modal dialog ran its own event loop, in which the list may have shrunk.
  if (size_t(row) >= Classes().size()) return;
  Classes()[size_t(row)].color = color;
  Classes()[size_t(row)].extra = std::move(extra);
  list_->RedrawRow(row);
  PostResegment();
}

}  // namespace kestrix

/*
 * Runs the colour composite dialog in two modes that share one scene: image mode lists pictures
 * given at opening, live mode fills channels from a running source. A command reads the controls,
 * changes the scene, refreshes the lists and controls, and asks for a render. Image mode renders
 * on the spot and then notifies the main frame; live mode leaves rendering to a worker, which
 * posts an event back when it is done. While the worker runs, scene changes are made under the
 * record's mutex, and closing stops the worker before the scene is taken apart.
 */
#include "composite_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleHints>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "colour_select_dialogs.h"
#include "composite_preset_dialogs.h"
#include "composite_sources_dialog.h"
#include "composite_worker.h"
#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "view/composite_dyeing.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix::composite {

namespace {

// Counted in QString characters before the conversion to UTF-8, so the stored bytes can be more.
constexpr uint32_t kMaxDyeNameChars = 201;

// Message 2024 as the worker posts it.
class RenderDoneEvent : public QEvent {
 public:
  explicit RenderDoneEvent(int32_t wparam) : QEvent(QEvent::Type(kCompositeRenderDoneMessage)), wparam(wparam) {}
  const int32_t wparam;
};

// The menus' entries as their resources hold them: a command, a separator (0) or a
// submenu's title (-1) whose entries follow up to its end (-2).
struct MenuEntry {
  int command;
  const char* text;
};
constexpr MenuEntry kLiveItemEntries[] = {
    {-1, "&Delete"}, {31665, "I&tem"}, {31664, "&Image"}, {0, nullptr}, {31667, "A&ll Items"},
    {31666, "&All Images"}, {-2, nullptr}, {31675, "E&xport"},
};
constexpr MenuEntry kImageItemEntries[] = {{31676, "&Delete"}, {31675, "E&xport"}, {0, nullptr}, {31677, "&Reset"}};

// The instances that exist (the program's two; the tests' own).
std::vector<CDialogColorComposite*>& Instances() {
  // Filled by the constructor and emptied by the destructor, so a pointer found here belongs to a
  // dialog that still exists.
  static std::vector<CDialogColorComposite*> instances;
  return instances;
}

template <size_t N>
void AppendEntries(QMenu& menu, const MenuEntry (&entries)[N]) {
  // Submenus go one level deep: the end mark returns to the top menu, whatever came before.
  QMenu* target = &menu;
  for (const MenuEntry& e : entries) {
    if (e.command == -1) {
      target = menu.addMenu(QString::fromLatin1(e.text));
    } else if (e.command == -2) {
      target = &menu;
    } else if (e.command == 0) {
      target->addSeparator();
    } else {
      QAction* a = target->addAction(QString::fromLatin1(e.text));
      // The name lets FindCommand locate the entry for enabling; the data is what OnShowMenu
      // returns once it is chosen.
      a->setObjectName(QString::number(e.command));
      a->setData(e.command);
    }
  }
}

QAction* FindCommand(QMenu& menu, int command) {
  // The search covers submenus too. It gives null for a command the menu lacks, so callers ask
  // only for entries they have just appended.
  return menu.findChild<QAction*>(QString::number(command));
}

QString DyeText(const std::string& name) { return QString::fromStdString(name); }
std::string DyeBytes(const QString& name) { return name.left(int(kMaxDyeNameChars)).toStdString(); }

// A channel leaving the image composite for the source box.
void Unlist(CompositeChannel& c) {
  // The picture, its name, resolution and dye name are kept, so adding the channel again offers
  // the former dye.
  c.tone = ToneValues{};
  c.listed = false;
  c.colour = kWhite;
  c.offsetX = c.offsetY = 0;
  c.background = false;
  c.enabled = true;
}

// These two tables, the sliders_ array and ToneOf's numbering share one order: brightness,
// contrast, gamma.
constexpr int kToneIds[3] = {CDialogColorComposite::kBrightness, CDialogColorComposite::kContrast,
                             CDialogColorComposite::kGamma};
constexpr int kToneTextIds[3] = {CDialogColorComposite::kBrightnessText, CDialogColorComposite::kContrastText,
                                 CDialogColorComposite::kGammaText};

int32_t& ToneOf(ToneValues& t, int which) { return which == 0 ? t.brightness : which == 1 ? t.contrast : t.gamma; }

}  // namespace

int ArrowRepeatIntervalMs(std::optional<int> speed) {
  if (!speed) return 250;
  // A speed s means s + 2.5 repeats a second, or 1000 / (s + 2.5) ms; multiplying by ten avoids
  // the fraction. Speed 0 gives 10000 / 25 = 400 ms and speed 31 gives 10000 / 335 = 29 ms.
  return 10000 / (10 * std::clamp(*speed, 0, 31) + 25);
}

std::optional<int> SystemKeyboardSpeed() {
  // The speed s repeats s + 2.5 times a second.
  const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
  if (!(rate > 0)) return std::nullopt;
  // A rate of 30 gives 27.5, rounded to speed 28; rates below 2.5 would turn negative and are held
  // at 0.
  return std::clamp(int(std::lround(rate - 2.5)), 0, 31);
}

CMFCMenuButtonComposite::CMFCMenuButtonComposite(int menuId, CDialogColorComposite* dialog, QWidget* parent)
    : QPushButton(parent), menuId_(menuId), dialog_(dialog) {
  // One class serves both menus, and the menu's id decides which handler gets the command. 0 means
  // that nothing was chosen.
  connect(this, &QPushButton::clicked, this, [this] {
    const int command = OnShowMenu();
    if (command == 0) return;
    if (menuId_ == CDialogColorComposite::kPresetMenu)
      dialog_->OnPresetMenu(command);
    else
      dialog_->OnItemCommand(command);
  });
}

int CMFCMenuButtonComposite::OnShowMenu() {
  // Built anew at each click, so the enabled entries and the preset names match the present state.
  QMenu menu(this);
  if (menuId_ == CDialogColorComposite::kPresetMenu) {
    dialog_->PreparePresetMenu(menu);  // translated there, before the users' names
  } else {
    dialog_->PrepareItemMenu(menu);
    xlate_menu(&menu);
  }
  // A set hook chooses in place of the popup, but gets the fully prepared and translated menu.
  if (choose) return choose(menu);
  const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

CDialogColorComposite::CDialogColorComposite(bool live, CompositeDialogServices services, QWidget* parent)
    : QDialog(parent), live_(live), services_(std::move(services)) {
  setObjectName(QString::number(live_ ? kLiveTemplate : kImageTemplate));
  setWindowTitle(QStringLiteral("Color Composite"));
  // Builds the widgets once; opening and closing only refill them, so one dialog can be opened
  // many times.
  BuildControls();
  Instances().push_back(this);
}

CDialogColorComposite::~CDialogColorComposite() {
  std::erase(Instances(), this);
  // The program is going: the opening ends without telling anyone.
  services_.notify = nullptr;
  blockSignals(true);
  // Runs while the members still exist: the worker holds references to the scene, the mutex and
  // the record and has to be stopped before they go.
  if (open_) OnDestroy();
}

void CDialogColorComposite::BuildControls() {
  // Places at 96 DPI.
  const auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
  };
  const auto button = [place](QAbstractButton* b, int id, const char* text, int x, int y, int w, int h) {
    b->setObjectName(QString::number(id));
    b->setText(QString::fromLatin1(text));
    place(b, x, y, w, h);
    // Otherwise the Enter key could press whichever button has the focus instead of OK.
    if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false);
    return b;
  };
  const auto readOnly = [this, place](int id, int x, int y, int w) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    place(e, x, y, w, 20);
    return e;
  };
  resize(ScaleX(452), ScaleY(336));
  // sources_ stays null in live mode, which is why later code tests it before use.
  if (!live_) {
    sources_ = new QComboBox(this);
    sources_->setObjectName(QString::number(kSources));
    place(sources_, 8, 8, 250, 23);
    connect(button(new QPushButton(this), kSourceImages, "...", 262, 8, 28, 23), &QAbstractButton::clicked, this,
            &CDialogColorComposite::OnSourceImages);
  }
  connect(button(new QPushButton(this), kAdd, "Add", live_ ? 8 : 294, 8, 60, 23), &QAbstractButton::clicked, this,
          &CDialogColorComposite::OnAdd);
  // The dialog is the list's channel owner, its source of tips and its parent widget at once.
  list_ = new CCompositeChannelList(this, this, this);
  place(list_, 8, 38, 346, 150);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Filling the list changes the selection too; refreshing_ keeps those changes from updating
    // controls over a half-filled list.
    if (!refreshing_) UpdateControls();
  });
  itemButton_ = new CMFCMenuButtonComposite(live_ ? kLiveItemMenu : kImageItemMenu, this, this);
  button(itemButton_, kItem, "Item", 362, 38, 82, 23);
  connect(button(new QPushButton(this), kDye, "Dye...", 362, 66, 82, 23), &QAbstractButton::clicked, this,
          &CDialogColorComposite::OnDye);
  presetButton_ = new CMFCMenuButtonComposite(kPresetMenu, this, this);
  button(presetButton_, kPreset, "Preset", 362, 94, 82, 23);

  auto* all = new QRadioButton(this);
  auto* selected = new QRadioButton(this);
  button(all, kScopeAll, "All", 8, 196, 50, 20);
  button(selected, kScopeSelected, "Selected", 62, 196, 80, 20);
  for (QRadioButton* r : {all, selected})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Switching the scope toggles both buttons; only the one turned on is acted upon, so a
      // change is handled once.
      if (!on || refreshing_) return;
      ReadControls();
      UpdateControls();
    });
  const struct {
    int id;
    Qt::ArrowType arrow;
    int x, y;
  } arrows[] = {{kUp, Qt::UpArrow, 40, 222}, {kLeft, Qt::LeftArrow, 16, 246}, {kRight, Qt::RightArrow, 64, 246},
                {kDown, Qt::DownArrow, 40, 270}};
  const int interval = ArrowRepeatIntervalMs(SystemKeyboardSpeed());
  for (const auto& a : arrows) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::number(a.id));
    b->setArrowType(a.arrow);
    b->setAutoRepeat(true);
    b->setAutoRepeatInterval(interval);
    place(b, a.x, a.y, 22, 22);
    connect(b, &QToolButton::clicked, this, [this, id = a.id] { OnOffset(id); });
  }
  connect(button(new QPushButton(this), kZero, "0,0", 40, 246, 22, 22), &QAbstractButton::clicked, this,
          [this] { OnOffset(kZero); });
  offsetTexts_[0] = readOnly(kOffsetXText, 96, 236, 64);
  offsetTexts_[1] = readOnly(kOffsetYText, 96, 260, 64);
  const char* const toneLabels[3] = {"B", "C", "G"};
  for (int i = 0; i < 3; ++i) {
    const int x = 176 + 44 * i;
    auto* label = new QLabel(QString::fromLatin1(toneLabels[i]), this);
    label->setAlignment(Qt::AlignHCenter);
    place(label, x, 196, 40, 16);
    sliders_[i] = new QSlider(Qt::Vertical, this);
    sliders_[i]->setObjectName(QString::number(kToneIds[i]));
    // A slider's position counts down from the top, so the tone value is 100 - position: position
    // 30 is the value 70.
    sliders_[i]->setRange(0, 100);
    // Position 0 at the top, as the value 100 - position reads.
    sliders_[i]->setInvertedAppearance(true);
    sliders_[i]->setInvertedControls(true);
    place(sliders_[i], x + 8, 214, 24, 84);
    connect(sliders_[i], &QSlider::valueChanged, this, [this, id = kToneIds[i]] {
      if (!refreshing_) OnSliderMoved(id);
    });
    // Applies the final position once more when the handle is let go.
    connect(sliders_[i], &QSlider::sliderReleased, this, [this, id = kToneIds[i]] { OnSliderMoved(id); });
    valueTexts_[i] = readOnly(kToneTextIds[i], x, 302, 40);
  }
  connect(button(new QPushButton(this), kBestFit, "Best Fit", 310, 222, 70, 23), &QAbstractButton::clicked, this,
          &CDialogColorComposite::OnBestFit);
  connect(button(new QPushButton(this), kReset, "Reset", 310, 250, 70, 23), &QAbstractButton::clicked, this,
          &CDialogColorComposite::OnReset);
  auto* ok = new QPushButton(this);
  button(ok, 1, "OK", 388, 278, 56, 23);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(button(new QPushButton(this), 2, "Cancel", 388, 306, 56, 23), &QAbstractButton::clicked, this,
          &QDialog::reject);
  // Comes last so that all the controls exist when their texts are translated.
  xlate_dialog(this, "IDD_COLOR_COMPOSITE");
}

// Controls are found by their number written as the object name. A control that the mode lacks
// gives null: the source box does not exist in live mode.
QWidget* CDialogColorComposite::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }
QToolButton* CDialogColorComposite::Arrow(int id) const { return findChild<QToolButton*>(QString::number(id)); }

// ---- Opening and closing -------------------------------------------------------------

void CDialogColorComposite::ResetState(QWidget* notifyWindow) {
  // Without a profile store there are no presets, and the preset commands that need a store do
  // nothing.
  presets_ = services_.profile ? LoadCompositePresets(*services_.profile) : std::vector<CompositePreset>{};
  dyeNames_.clear();
  LoadDyeNames(dyeNames_);
  // A new record for each opening: a receiver still holding the last one through its shared
  // pointer keeps that one unchanged.
  record_ = std::make_shared<CompositeRecord>();
  scene_.channels.clear();
  scene_.offsetX = scene_.offsetY = 0;
  scene_.tone = ToneValues{};
  scene_.bestFitAll = false;
  // -1 means that no channel awaits a capture, so the Add button is off until one does.
  scene_.liveColour = -1;
  scene_.liveBuffer.reset();
  // 1 adjusts the selected channel, 0 the whole composite.
  adjustScope_ = 1;
  sourceIndex_ = 0;
  // setParent replaces the window flags, so they are passed along with the dialog flag to keep
  // this a window of its own.
  if (notifyWindow && parentWidget() != notifyWindow) setParent(notifyWindow, windowFlags() | Qt::Dialog);
}

bool CDialogColorComposite::CreateWithImages(QWidget* parent, const std::vector<CompositeSource>& sources) {
  // False here leaves an open dialog untouched. An empty selection of pictures is not a failure:
  // the dialog then opens without channels and without a result picture.
  if (live_ || open_) return false;
  ResetState(parent);
  scene_.sampleBits = 8;
  const Dib* first = nullptr;
  for (const CompositeSource& s : sources) {
    // The first entry without a picture ends the list, and entries after it are not looked at.
    if (!s.picture) break;
    // Recorded before the picture is judged, so the view of a skipped picture is released at
    // closing as well.
    if (s.view) sourceViews_.push_back(s.view);
    if (s.path.isEmpty() || s.picture->empty()) continue;
    const Dib& picture = *s.picture;
    // The first usable picture sets the composite's size and sample depth; later ones have to fit
    // it.
    if (!first) {
      first = &picture;
      scene_.width = int32_t(picture.width());
      scene_.height = int32_t(picture.height());
      // The bit count covers three samples a pixel, so a third of it is one sample's depth.
      if (DibIsDeepBitCount(picture.bitCount())) scene_.sampleBits = picture.bitCount() / 3;
    }
    const bool deep = DibIsDeepBitCount(picture.bitCount()), firstDeep = DibIsDeepBitCount(first->bitCount());
    if (picture.width() != first->width() || picture.height() != first->height()) continue;
    // Pictures of different bit counts may be mixed as long as neither is deep; a deep one needs
    // an exact match.
    if (picture.bitCount() != first->bitCount() && (deep || firstDeep)) continue;
    CompositeChannel c;
    // Accepts either separator and cuts at the later one. With none, slash is -1 and mid(0) keeps
    // the whole text.
    const qsizetype slash = std::max(s.path.lastIndexOf(u'\\'), s.path.lastIndexOf(u'/'));
    c.name = s.path.mid(slash + 1).toStdString();
    // The channel's own copy: the source window may close or change meanwhile.
    Dib copy = picture.clone();
    // A failed copy drops that picture alone; the others still open.
    if (!copy) continue;
    c.image = std::make_shared<const Dib>(std::move(copy));
    c.resolution = s.pixelScale;
    scene_.channels.push_back(std::move(c));
  }
  holdingViews_ = true;
  if (!scene_.channels.empty()) {
    record_->result = AllocateCompositePicture(scene_.width, scene_.height, scene_.sampleBits);
    if (!record_->result) {
      // Nothing has been opened yet, so the views taken above are given back here and not by
      // OnDestroy.
      ReleaseSourceViews();
      scene_.channels.clear();
      return false;
    }
  }
  OnInitDialog();
  return true;
}

void CloseCompositeWindows() {
  // A copy, because closing sends notifications and signals, and a change to the list meanwhile
  // must not upset the loop.
  const std::vector<CDialogColorComposite*> open = Instances();
  for (CDialogColorComposite* d : open) d->CloseWindow();
}

bool CDialogColorComposite::StartLive(QWidget* liveFrame, bool exposureControl, int32_t width, int32_t height,
                                      QWidget* notifyWindow, CompositeLiveServices services) {
  if (!live_ || open_) return false;
  ResetState(notifyWindow);
  liveFrame_ = liveFrame;
  liveServices_ = std::move(services);
  // Needs both the caller's wish and a source that offers it. The flag decides later whether
  // exposure is read, shown in tips and offered in the preset menu.
  exposureControl_ = exposureControl && liveServices_.OffersExposure();
  scene_.width = width;
  scene_.height = height;
  scene_.sampleBits = 8;
  record_->result = AllocateCompositePicture(width, height, 8);
  if (!record_->result) return false;
  // The mutex belongs to the dialog and serves all its openings, while the record merely points at
  // it. The pointer in a record therefore holds no longer than the dialog lives.
  if (!liveLock_) liveLock_ = std::make_unique<std::mutex>();
  record_->lock = liveLock_.get();
  // QCoreApplication::postEvent may be called from any thread and never waits.
  worker_ = std::make_unique<CompositeWorker>(*liveLock_, scene_, record_->result, record_->pixel_scale,
                                              [this](int32_t wparam) {
                                                QCoreApplication::postEvent(this, new RenderDoneEvent(wparam));
                                              });
  worker_->Start();
  // Captures the dialog and its live services, and is cleared along with them in OnDestroy.
  exposureText = [this](uint32_t us) { return QString::fromStdString(liveServices_.FormatExposure(us)); };
  OnInitDialog();
  return true;
}

// The common end of both openings. The lists are filled before the controls are updated, as the
// controls' states depend on the row count and the selection.
void CDialogColorComposite::OnInitDialog() {
  open_ = true;
  refreshing_ = true;
  list_->clear();
  list_->SetUpColumns();
  refreshing_ = false;
  FillChannelLists();
  UpdateControls();
  // With exactly one picture there is nothing to choose; OnSourceImages refuses the same case.
  if (!live_) Control(kSourceImages)->setEnabled(scene_.channels.size() != 1);
  if (live_) {
    // Applying a preset's exposure is on by default where no profile store can say otherwise.
    if (exposureControl_) applyExposure_ = !services_.profile || LoadApplyExposure(*services_.profile);
    // Attached last, so that frames begin to arrive only once the lists and controls are set up.
    worker_->AttachFrames(liveServices_);
  }
  emit opened();
}

// OK and Cancel both end here, as accept and reject call done. The composite closes the same way
// for either; its changes have been applied all along.
void CDialogColorComposite::done(int result) {
  QDialog::done(result);
  CloseWindow();
}

void CDialogColorComposite::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  // The base class may already have closed the window by way of reject and done; CloseWindow then
  // finds open_ false and returns.
  CloseWindow();
}

void CDialogColorComposite::CloseWindow() {
  if (!open_) return;
  hide();
  OnDestroy();
}

void CDialogColorComposite::OnDestroy() {
  // Cleared first, so that commands and late render events arriving during the teardown return at
  // once.
  open_ = false;
  // The frame hook goes first, then the worker; nothing else touches the scene then.
  if (worker_) {
    worker_->Stop();
    worker_.reset();
  }
  liveFrame_ = nullptr;
  liveServices_ = {};
  exposureText = nullptr;
  // Other holders of the record keep the object but lose its picture: the picture is released
  // here, not with the last pointer.
  record_->result.reset();
  scene_.liveBuffer.reset();
  scene_.channels.clear();
  refreshing_ = true;
  list_->clear();
  if (sources_) sources_->clear();
  refreshing_ = false;
  ReleaseSourceViews();
  // Sent after the teardown, so the receiver gets a record without a picture.
  Notify(kCompositeClearMarks);
  emit closed();
}

void CDialogColorComposite::ReleaseSourceViews() {
  HoldSourceViews(false);
  sourceViews_.clear();
}

void CDialogColorComposite::HoldSourceViews(bool hold) {
  holdingViews_ = hold;
  // A view closed meanwhile reads as null through its QPointer and is skipped, as is a widget of
  // another type.
  for (const QPointer<QWidget>& w : sourceViews_)
    if (auto* view = qobject_cast<CScopeView*>(w.data())) {
      if (hold) {
        if (auto* frame = qobject_cast<CScopeFrame*>(view->parentWidget())) frame->busyLock = true;
      } else {
        ReleaseCompositeChannel(*view);
      }
    }
}

// ---- Lists and controls ---------------------------------------------------------------

std::unique_lock<std::mutex> CDialogColorComposite::Hold() {
  // Gives an empty lock where the record has no mutex, so callers write the same code for both
  // modes. The mutex is not recursive: UpdateControls takes it as well, so a caller must let go
  // before calling that.
  return record_ && record_->lock ? std::unique_lock<std::mutex>(*record_->lock) : std::unique_lock<std::mutex>();
}

void CDialogColorComposite::FillChannelLists() {
  refreshing_ = true;
  if (sources_) sources_->clear();
  // Clearing also drops the selection, so GetSelectedChannel finds nothing after a refill until a
  // row is picked again.
  list_->clear();
  for (const CompositeChannel& c : scene_.channels) {
    // The picture's address serves as the channel's key in image mode. It is unique because each
    // channel has its own copy, and it survives the channels moving within the vector.
    const auto data = QVariant::fromValue(quintptr(c.image.get()));
    if (live_ || c.listed) {
      auto* row = new QTreeWidgetItem(list_);
      row->setData(0, Qt::UserRole, data);
    } else {
      sources_->addItem(QString::fromStdString(c.name), data);
    }
  }
  refreshing_ = false;
}

const CompositeChannel* CDialogColorComposite::ChannelOfRow(int row) const {
  // The tip and paint paths may ask for any row, so a row outside the list gives null.
  if (row < 0 || row >= list_->topLevelItemCount()) return nullptr;
  if (live_) return size_t(row) < scene_.channels.size() ? &scene_.channels[size_t(row)] : nullptr;
  // Listed and waiting channels share one vector, so the row number says nothing about the index:
  // with ch0 waiting, row 0 can be ch1. The picture's address finds the right one.
  const auto image = list_->topLevelItem(row)->data(0, Qt::UserRole).value<quintptr>();
  for (const CompositeChannel& c : scene_.channels)
    if (quintptr(c.image.get()) == image) return &c;
  return nullptr;
}

std::optional<size_t> CDialogColorComposite::GetSelectedChannel() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  if (rows.isEmpty()) return std::nullopt;
  const CompositeChannel* c = ChannelOfRow(list_->indexOfTopLevelItem(rows.front()));
  if (!c) return std::nullopt;
  // ChannelOfRow points into the vector, so the difference is the channel's index. Like the
  // pointer, the index goes stale when channels are inserted or erased.
  return size_t(c - scene_.channels.data());
}

void CDialogColorComposite::RedrawList() { list_->viewport()->update(); }

void CDialogColorComposite::ReadControls() {
  // An empty box reports -1, which is raised to 0 so that sourceIndex_ is never negative.
  if (sources_) sourceIndex_ = std::max(0, sources_->currentIndex());
  adjustScope_ = qobject_cast<QRadioButton*>(Control(kScopeAll))->isChecked() ? 0 : 1;
  for (int i = 0; i < 3; ++i) sliderPos_[i] = sliders_[i]->value();
}

// The reverse of ReadControls: pushes the scene and the kept state into the widgets. Handlers read
// the controls first and call this last, or a click not yet read would be overwritten.
void CDialogColorComposite::UpdateControls() {
  const bool rows = list_->topLevelItemCount() > 0;
  const std::optional<size_t> selected = GetSelectedChannel();
  // There is something to adjust if the list has rows and either the whole composite is meant or a
  // row is selected.
  const bool target = rows && (adjustScope_ == 0 || selected);
  if (live_) {
    // Live mode's Add captures a frame, which needs a channel waiting for one; image mode's Add
    // needs a source left in the box.
    Control(kAdd)->setEnabled(scene_.liveColour.load() != -1);
  } else {
    const bool offered = sources_->count() > 0;
    sources_->setEnabled(offered);
    Control(kAdd)->setEnabled(offered);
    Control(kDye)->setEnabled(selected && !scene_.channels[*selected].background);
  }
  Control(kItem)->setEnabled(rows);
  for (int id : {kUp, kLeft, kRight, kDown, kZero, kBrightness, kContrast, kGamma, kReset})
    Control(id)->setEnabled(target);
  // Live channels can be listed before they have a picture, so a best fit needs a picture in the
  // selected channel, or in at least one enabled channel for the whole composite.
  bool fit = target;
  if (live_) {
    if (adjustScope_ == 1)
      fit = selected && scene_.channels[*selected].HasImage();
    else
      fit = std::any_of(scene_.channels.begin(), scene_.channels.end(),
                        [](const CompositeChannel& c) { return c.enabled && c.HasImage(); });
  }
  Control(kBestFit)->setEnabled(fit);

  // Setting sliders and radio buttons fires their signals; the flag stops these from being taken
  // for the user's changes and starting renders.
  refreshing_ = true;
  if (!rows || (adjustScope_ == 1 && !selected)) {
    offsetTexts_[0]->setText(QStringLiteral("X:"));
    offsetTexts_[1]->setText(QStringLiteral("Y:"));
    for (int i = 0; i < 3; ++i) {
      valueTexts_[i]->clear();
      // The middle position, which reads as the value 100 - 50 = 50.
      sliderPos_[i] = 50;
    }
  } else {
    int32_t x = scene_.offsetX, y = scene_.offsetY;
    int32_t tone[3];
    if (adjustScope_ == 1) {
      const CompositeChannel& c = scene_.channels[*selected];
      x = c.offsetX;
      y = c.offsetY;
      tone[0] = c.tone.brightness;
      tone[1] = c.tone.contrast;
      tone[2] = c.tone.gamma;
    } else {
      std::unique_lock<std::mutex> hold = Hold();  // a best fit of the worker writes them
      tone[0] = scene_.tone.brightness;
      tone[1] = scene_.tone.contrast;
      tone[2] = scene_.tone.gamma;
    }
    offsetTexts_[0]->setText(QString::asprintf("X:%3d", x));
    offsetTexts_[1]->setText(QString::asprintf("Y:%3d", y));
    for (int i = 0; i < 3; ++i) {
      valueTexts_[i]->setText(QString::number(tone[i]));
      sliderPos_[i] = 100 - tone[i];
    }
  }
  // An emptied box gives min(index, -1) = -1, which means no current entry.
  if (sources_) sources_->setCurrentIndex(std::min(sourceIndex_, sources_->count() - 1));
  qobject_cast<QRadioButton*>(Control(adjustScope_ == 0 ? kScopeAll : kScopeSelected))->setChecked(true);
  for (int i = 0; i < 3; ++i) sliders_[i]->setValue(sliderPos_[i]);
  refreshing_ = false;
}

QString CDialogColorComposite::GetListTooltipText(int item) {
  const CompositeChannel* c = ChannelOfRow(item);
  if (!c) return {};
  // The exposure part needs a live composite with exposure control; image mode tips stop at the
  // colour and the dye.
  return ChannelTipText(*c, live_ && exposureControl_, dyeNames_, exposureText);
}

// ---- Rendering and the main frame -----------------------------------------------------

void CDialogColorComposite::RequestRender() {
  // With a worker this returns at once and the result is announced through OnRenderDone. Without
  // one the render is finished on return, so the caller may notify straight after.
  if (worker_) {
    worker_->RequestRender();
    return;
  }
  if (!record_->result) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (const std::optional<double> resolution = RenderComposite(scene_, record_->result))
    record_->pixel_scale = *resolution;
  QApplication::restoreOverrideCursor();
}

void CDialogColorComposite::Notify(int64_t action) {
  if (services_.notify) services_.notify(record_, action);
}

bool CDialogColorComposite::event(QEvent* e) {
  if (e->type() == QEvent::Type(kCompositeRenderDoneMessage)) {
    OnRenderDone(static_cast<RenderDoneEvent*>(e)->wparam);
    return true;
  }
  return QDialog::event(e);
}

void CDialogColorComposite::OnRenderDone(int64_t wparam) {
  // A posted event can still arrive after the window has closed and its worker is gone.
  if (!open_ || !worker_) return;
  // Sent after a best fit of the whole live composite, whose new tone values the sliders have yet
  // to show.
  if (wparam == kWorkerRefreshControls) {
    UpdateControls();
    return;
  }
  // Several finished renders make one update.
  if (worker_->TakePendingUpdates() > 0) Notify(kCompositeNewResult);
}

// ---- Commands ---------------------------------------------------------------------------

void CDialogColorComposite::OnAdd() {
  if (!open_) return;
  if (live_) {
    Capture();
    return;
  }
  // Brings sourceIndex_ up to date with the box, since the lines below use it to find the picture.
  ReadControls();
  if (!sources_ || sources_->count() == 0) return;
  const auto image = sources_->itemData(sourceIndex_).value<quintptr>();
  auto it = std::find_if(scene_.channels.begin(), scene_.channels.end(),
                         [image](const CompositeChannel& c) { return quintptr(c.image.get()) == image; });
  if (it == scene_.channels.end()) return;
  // At most one channel is to be the background, so the dialog is told whether the place is free
  // or already held by this very channel.
  const bool noBackground = std::none_of(scene_.channels.begin(), scene_.channels.end(),
                                         [](const CompositeChannel& c) { return c.background; });
  CDialogAddImage dialog(it->colour, DyeText(it->dyeName), noBackground, it->background, this);
  if (dialog.exec() != QDialog::Accepted) return;
  it->background = dialog.Background();
  // A background is rendered in white, whatever colour was picked.
  it->colour = it->background ? kWhite : dialog.Colour();
  it->listed = it->enabled = true;
  it->offsetX = it->offsetY = 0;
  it->tone = ToneValues{};
  it->dyeName = DyeBytes(dialog.DyeName());
  // The box is about to lose one entry, so its last index becomes count - 2. With three waiting
  // and the last one chosen, the index goes from 2 to 1; with one waiting, min gives -1 and max
  // raises it to 0.
  sourceIndex_ = std::max(0, std::min(sourceIndex_, sources_->count() - 2));
  FillChannelLists();
  UpdateControls();
  RequestRender();
  // The render above is complete by now, so the receiver finds the new picture in the record.
  Notify(kCompositeNewResult);
}

void CDialogColorComposite::OnDye() {
  if (!open_) return;
  if (live_) {
    LiveDye();
    return;
  }
  ReadControls();
  const std::optional<size_t> selected = GetSelectedChannel();
  if (!selected) return;
  CompositeChannel& c = scene_.channels[*selected];
  // The background stays white; the Dye button is disabled for it as well.
  if (c.background) return;
  CDialogSelectColor dialog(c.colour, DyeText(c.dyeName), CDialogSelectColor::kTemplateId, this);
  if (dialog.exec() != QDialog::Accepted) return;
  c.colour = dialog.Colour();
  c.dyeName = DyeBytes(dialog.DyeName());
  UpdateControls();
  RequestRender();
  Notify(kCompositeNewResult);
  RedrawList();
}

void CDialogColorComposite::OnSourceImages() {
  if (!open_ || live_ || scene_.channels.size() == 1) return;
  CCompositeAvaDlg dialog(scene_.channels, this);
  // An unchanged set of sources returns here, which keeps the colours, offsets and tones that the
  // reset below would discard.
  if (dialog.exec() != QDialog::Accepted || SameSources(scene_.channels, dialog.Channels())) return;
  scene_.channels = dialog.TakeChannels();
  // A new set starts with all its channels back in the source box.
  for (CompositeChannel& c : scene_.channels) Unlist(c);
  sourceIndex_ = 0;
  FillChannelLists();
  UpdateControls();
  ReadControls();
  if (scene_.channels.empty()) {
    // Nothing left to compose: the output is cleared and the main frame lets it go.
    if (record_->result) std::fill_n(DibGetBits(record_->result), DibStride(record_->result) * record_->result.height(), 0);
    // Ends here without a render, since no channel is left to draw.
    Notify(kCompositeCloseOutput);
    return;
  }
  RequestRender();
  Notify(kCompositeNewResult);
}

// Only fills and enables; OnShowMenu translates the entries afterwards.
void CDialogColorComposite::PrepareItemMenu(QMenu& menu) {
  const bool selected = GetSelectedChannel().has_value();
  if (live_) {
    AppendEntries(menu, kLiveItemEntries);
    const bool captured = std::any_of(scene_.channels.begin(), scene_.channels.end(),
                                      [](const CompositeChannel& c) { return c.HasImage(); });
    FindCommand(menu, kCmdDeleteAllImages)->setEnabled(captured);
    for (int id : {kCmdDeleteItem, kCmdDeleteImage, kCmdExport}) FindCommand(menu, id)->setEnabled(selected);
  } else {
    AppendEntries(menu, kImageItemEntries);
    for (int id : {kCmdDelete, kCmdExport}) FindCommand(menu, id)->setEnabled(selected);
    FindCommand(menu, kCmdResetAll)->setEnabled(list_->topLevelItemCount() > 0);
  }
}

void CDialogColorComposite::OnItemCommand(int command) {
  if (!open_) return;
  // Export works alike in both modes; the other live commands change the scene under the worker's
  // lock and go their own way.
  if (live_ && command != kCmdExport) {
    LiveItemCommand(command);
    return;
  }
  switch (command) {
    case kCmdExport:
      Export();
      return;
    case kCmdDelete:
      ImageModeDelete();
      return;
    case kCmdResetAll:
      ImageModeReset();
      return;
    default:
      return;
  }
}

// ---- Presets ----------------------------------------------------------------------------

void CDialogColorComposite::PreparePresetMenu(QMenu& menu) {
  FillCompositePresetMenu(menu, presets_, scene_, live_, exposureControl_, applyExposure_);
}

void CDialogColorComposite::OnPresetMenu(int command) {
  if (!open_) return;
  // Preset commands are numbered in a row from the first: first + 2 loads the third preset. The
  // sign is tested before the cast, as a negative index would become a huge size_t.
  const int index = command - kCmdLoadCompositePreset;
  if (index >= 0 && size_t(index) < kMaxCompositePresets) {
    LoadPreset(size_t(index));
    return;
  }
  ProfileStore* profile = services_.profile;
  switch (command) {
    case kCmdCompositeExposure:
      if (!live_ || !exposureControl_) return;
      applyExposure_ = !applyExposure_;
      if (profile) StoreApplyExposure(*profile, applyExposure_);
      return;
    case kCmdSaveCompositePreset:
      // The mutex is handed on because the worker may be changing the scene's tone while the
      // preset is saved.
      if (profile) SaveCompositePreset(presets_, scene_, Record()->lock, *profile, this);
      return;
    case kCmdManageCompositePresets:
      // Read again only when the manager reports a change, so that the menu shows the stored
      // presets.
      if (profile && OpenPresetManager(*profile, this)) presets_ = LoadCompositePresets(*profile);
      return;
    default:
      return;
  }
}

void CDialogColorComposite::LoadPreset(size_t index) {
  if (index >= presets_.size()) return;
  {
    std::unique_lock<std::mutex> hold = Hold();
    // A preset that cannot be applied ends the command; the early return releases the lock.
    if (!ApplyPreset(presets_[index], scene_, live_)) return;
    sourceIndex_ = 0;
  }
  // Done after the lock is released, as it may send settings to the camera.
  if (live_) SelectNextCapture();
  FillChannelLists();
  UpdateControls();
  ReadControls();
  RequestRender();
  // Live mode notifies from OnRenderDone instead, once the worker has finished; the other commands
  // make the same distinction.
  if (!live_) Notify(kCompositeNewResult);
}

// ---- Live mode ------------------------------------------------------------------------

void CDialogColorComposite::Capture() {
  if (scene_.liveColour.load() == -1) return;
  auto awaiting = std::find_if(scene_.channels.begin(), scene_.channels.end(),
                               [](const CompositeChannel& c) { return c.awaitingCapture; });
  if (awaiting == scene_.channels.end()) return;
  // The camera is asked before the lock is taken: its answer may wait for the frame
  // thread, which takes the lock.
  uint32_t time = 0, gain = 0, automatic = 0;
  const bool exposure = exposureControl_;
  // A failed read may have set some of the values, so all three are cleared and the channel keeps
  // none of them.
  if (exposure && FAILED(liveServices_.ReadExposure(&time, &gain, &automatic))) automatic = gain = time = 0;
  {
    std::unique_lock<std::mutex> hold = Hold();
    if (!scene_.liveBuffer) return;  // no frame source: nothing to capture
    // Copied under the lock, because the buffer goes on receiving frames.
    Dib frame = scene_.liveBuffer.clone();
    if (!frame) return;
    awaiting->colour = uint32_t(scene_.liveColour.load());
    if (exposure) {
      awaiting->autoExposure = automatic;
      // The values the camera reports under automatic exposure are not kept; the flag alone
      // describes the setting.
      awaiting->exposureTime = automatic ? 0 : time;
      awaiting->gain = automatic ? 0 : gain;
    }
    awaiting->image = std::make_shared<const Dib>(std::move(frame));
    awaiting->awaitingCapture = false;
  }
  SelectNextCapture();
  UpdateControls();
  RedrawList();
  RequestRender();
}

// Sets the colour that live frames are shown in from the first waiting channel, or -1 when all are
// captured. It may also send that channel's exposure to the camera, so call it without holding the
// lock.
void CDialogColorComposite::SelectNextCapture() {
  const auto awaiting = std::find_if(scene_.channels.begin(), scene_.channels.end(),
                                     [](const CompositeChannel& c) { return c.awaitingCapture; });
  if (awaiting == scene_.channels.end()) {
    scene_.liveColour = -1;
    return;
  }
  scene_.liveColour = int32_t(awaiting->colour);
  if (applyExposure_ && awaiting->HasExposure())
    liveServices_.ApplyExposure(awaiting->exposureTime, awaiting->gain, awaiting->autoExposure != 0);
}

// Edits the first waiting channel or, when there is none, appends a new one. Repeated use
// therefore does not pile up waiting channels.
void CDialogColorComposite::LiveDye() {
  const auto awaiting = std::find_if(scene_.channels.begin(), scene_.channels.end(),
                                     [](const CompositeChannel& c) { return c.awaitingCapture; });
  const bool edited = awaiting != scene_.channels.end();
  const bool noBackground = std::none_of(scene_.channels.begin(), scene_.channels.end(),
                                         [](const CompositeChannel& c) { return c.background; });
  const int32_t live = scene_.liveColour.load();
  CDialogAddImage dialog(live == -1 ? kWhite : uint32_t(live), edited ? DyeText(awaiting->dyeName) : QString(),
                         noBackground || (edited && awaiting->background), edited && awaiting->background, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const bool background = dialog.Background();
  const uint32_t colour = background ? kWhite : dialog.Colour();
  {
    std::unique_lock<std::mutex> hold = Hold();
    CompositeChannel* c = edited ? &*awaiting : nullptr;
    if (!c) {
      // May move the vector's storage, which makes earlier pointers and iterators into it invalid;
      // c is taken from the new element.
      c = &scene_.channels.emplace_back();
      c->awaitingCapture = true;
      c->listed = c->enabled = true;
    }
    c->background = background;
    c->colour = colour;
    c->dyeName = DyeBytes(dialog.DyeName());
    // A new channel is the only one waiting, and an edited one is the first, so its colour becomes
    // the live colour directly.
    scene_.liveColour = int32_t(colour);
  }
  if (edited)
    RedrawList();
  else
    FillChannelLists();
  UpdateControls();
  RequestRender();
}

void CDialogColorComposite::LiveItemCommand(int command) {
  // Found before the lock is taken. An index is enough, as it is used before the channels are
  // changed.
  const std::optional<size_t> selected = GetSelectedChannel();
  bool refill = false;
  {
    std::unique_lock<std::mutex> hold = Hold();
    switch (command) {
      case kCmdDeleteItem:
        if (!selected) return;
        scene_.channels.erase(scene_.channels.begin() + std::ptrdiff_t(*selected));
        refill = true;
        break;
      case kCmdDeleteImage:
        if (!selected || !scene_.channels[*selected].HasImage()) return;
        // Colour, dye and exposure stay with the channel, so it can be captured again with the
        // same settings.
        scene_.channels[*selected].image.reset();
        scene_.channels[*selected].awaitingCapture = true;
        break;
      case kCmdDeleteAllItems:
        scene_.channels.clear();
        scene_.liveColour = -1;
        refill = true;
        break;
      case kCmdDeleteAllImages:
        for (CompositeChannel& c : scene_.channels) {
          c.image.reset();
          c.awaitingCapture = true;
        }
        break;
      default:
        return;
    }
  }
  // The first waiting channel may now be a different one, so the live colour is worked out again.
  // Deleting all items has already set it to -1.
  if (command != kCmdDeleteAllItems) SelectNextCapture();
  // Refilled only when the number of rows changes; otherwise the rows and the selection stay and a
  // redraw shows the new states.
  if (refill) FillChannelLists();
  UpdateControls();
  RedrawList();
  RequestRender();
}

// ---- Image mode -------------------------------------------------------------------------

void CDialogColorComposite::ImageModeDelete() {
  const std::optional<size_t> selected = GetSelectedChannel();
  if (live_ || !selected) return;
  Unlist(scene_.channels[*selected]);
  // The box is about to gain this channel, so index count becomes valid: with one source waiting,
  // index 1 is allowed because two will be there.
  sourceIndex_ = std::max(0, std::min(sourceIndex_, sources_->count()));
  FillChannelLists();
  UpdateControls();
  RequestRender();
  Notify(kCompositeNewResult);
}

void CDialogColorComposite::ImageModeReset() {
  if (live_ || list_->topLevelItemCount() == 0) return;
  // Returns all channels to the source box but keeps their pictures, so the composite can be built
  // again without choosing sources.
  for (CompositeChannel& c : scene_.channels) Unlist(c);
  scene_.offsetX = scene_.offsetY = 0;
  adjustScope_ = 1;
  sourceIndex_ = 0;
  scene_.tone = ToneValues{};
  scene_.bestFitAll = false;
  if (Dib& out = record_->result) std::fill_n(DibGetBits(out), DibStride(out) * out.height(), 0);
  FillChannelLists();
  UpdateControls();
  // The picture has been cleared directly, so no render is needed before the main frame is told to
  // close it.
  Notify(kCompositeCloseOutput);
}

void CDialogColorComposite::Export() {
  const std::optional<size_t> selected = GetSelectedChannel();
  if (!selected) return;
  const CompositeChannel& c = scene_.channels[*selected];
  if (!c.HasImage()) return;
  auto record = std::make_shared<CompositeRecord>();
  // Works on a copy in a record of its own: the channel's picture is const and shared, and the
  // receiver's copy outlasts this dialog.
  record->result = c.image->clone();
  if (!record->result) return;
  // The copy carries the channel's tone but not its colour or offset. The tone is left out while
  // the scene's best fit flag is set.
  if (!scene_.bestFitAll && !c.tone.Neutral()) ApplyToneAdjust(record->result, c.tone);
  record->pixel_scale = c.resolution;
  if (services_.notify) services_.notify(std::move(record), kCompositeOpenCopy);
}

// Points into the scene, so use the result under the lock and before the channels change. Null
// means that the selected scope has no selection.
int32_t* CDialogColorComposite::OffsetTarget(bool x) {
  if (adjustScope_ == 0) return x ? &scene_.offsetX : &scene_.offsetY;
  const std::optional<size_t> selected = GetSelectedChannel();
  if (!selected) return nullptr;
  return x ? &scene_.channels[*selected].offsetX : &scene_.channels[*selected].offsetY;
}

void CDialogColorComposite::OnOffset(int id) {
  if (!open_) return;
  ReadControls();
  {
    std::unique_lock<std::mutex> hold = Hold();
    int32_t* x = OffsetTarget(true);
    int32_t* y = OffsetTarget(false);
    if (!x || !y) return;
    switch (id) {
      // Up raises y and down lowers it; right raises x and left lowers it. The values are not
      // limited here.
      case kUp: ++*y; break;
      case kDown: --*y; break;
      case kRight: ++*x; break;
      case kLeft: --*x; break;
      case kZero: *x = *y = 0; break;
      default: return;
    }
  }
  UpdateControls();
  RequestRender();
  if (!live_) Notify(kCompositeNewResult);
}

ToneValues* CDialogColorComposite::ToneTarget() {
  if (adjustScope_ == 0) return &scene_.tone;
  const std::optional<size_t> selected = GetSelectedChannel();
  return selected ? &scene_.channels[*selected].tone : nullptr;
}

void CDialogColorComposite::OnSliderMoved(int id) {
  if (!open_) return;
  ReadControls();
  // The position in kToneIds is also the index into sliderPos_ and the number ToneOf takes; 3
  // means the id is no tone slider.
  const int which = int(std::find(std::begin(kToneIds), std::end(kToneIds), id) - std::begin(kToneIds));
  if (which >= 3) return;
  {
    std::unique_lock<std::mutex> hold = Hold();
    ToneValues* tone = ToneTarget();
    if (!tone) return;
    ToneOf(*tone, which) = 100 - sliderPos_[which];
  }
  UpdateControls();
  RequestRender();
  if (!live_) Notify(kCompositeNewResult);
}

void CDialogColorComposite::OnBestFit() {
  if (!open_) return;
  ReadControls();
  if (adjustScope_ == 1) {
    const std::optional<size_t> selected = GetSelectedChannel();
    if (!selected || !scene_.channels[*selected].HasImage()) return;
    CompositeChannel& c = scene_.channels[*selected];
    // Computed before the lock is taken, so the worker is not held up by the analysis. Gamma is
    // not fitted and goes back to neutral.
    const ToneValues fit = ComputeBestFit(*c.image);
    std::unique_lock<std::mutex> hold = Hold();
    c.tone = {fit.brightness, fit.contrast, kNeutralTone};
  } else if (live_) {
    // The worker renders without tone adjustment, fits, renders again and asks for
    // the controls' refresh.
    {
      std::unique_lock<std::mutex> hold = Hold();
      scene_.bestFitAll = true;
    }
    RequestRender();
    // No update or notification here: the new values do not exist yet, and the worker's events
    // bring both later.
    return;
  } else {
    if (list_->topLevelItemCount() == 0 || !record_->result) return;
    // With the flag set the composite is rendered without its tone adjustment, so the fit measures
    // the plain picture and not the result of an earlier fit. The flag must be cleared again
    // before the render below, which applies the new values.
    scene_.bestFitAll = true;
    RenderComposite(scene_, record_->result);
    scene_.tone = ComputeBestFit(record_->result);
    scene_.tone.gamma = kNeutralTone;
    scene_.bestFitAll = false;
  }
  UpdateControls();
  RequestRender();
  if (!live_) Notify(kCompositeNewResult);
}

void CDialogColorComposite::OnReset() {
  if (!open_) return;
  ReadControls();
  {
    std::unique_lock<std::mutex> hold = Hold();
    // Resets the tone of the current scope alone; offsets, colours and the enabled flags stay as
    // they are.
    ToneValues* tone = ToneTarget();
    if (!tone) return;
    *tone = ToneValues{};
  }
  UpdateControls();
  RequestRender();
  if (!live_) Notify(kCompositeNewResult);
}

void CDialogColorComposite::ToggleChannelEnabled(int row) {
  const CompositeChannel* c = ChannelOfRow(row);
  if (!c) return;
  {
    std::unique_lock<std::mutex> hold = Hold();
    // ChannelOfRow gives a const pointer, so its index is used to reach the same channel for
    // writing.
    CompositeChannel& channel = scene_.channels[size_t(c - scene_.channels.data())];
    channel.enabled = !channel.enabled;
  }
  // The rows themselves are unchanged, so a redraw is enough to show the new check mark, and the
  // selection is kept.
  RedrawList();
  ReadControls();
  RequestRender();
  if (!live_) Notify(kCompositeNewResult);
}


}  // namespace kestrix::composite

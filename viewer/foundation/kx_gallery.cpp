// kx_gallery: writes a PNG of every foundation widget in the default and the dark
// style, for review.  kx_gallery <output folder> <language folder>
// Exits 1 when a picture can't be written or read back.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QStyleFactory>
#include <QTextStream>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

#include "color_button.h"
#include "compare_dlg.h"
#include "embedded_file_dialog.h"
#include "open_dlg.h"
#include "prompt_save_dlg.h"
#include "rename_dlgs.h"
#include "save_dlg.h"
#include "sft_dlg.h"
#include "dpi_dlg.h"
#include "profile_store.h"
#include "progress_dlg.h"
#include "property_grid_types.h"
#include "res_dlg.h"
#include "tree_options_ctrl.h"
#include "wait_dlg.h"
#include "color_dialog_ex.h"
#include "color_palette.h"
#include "color_popup_menu_ex.h"
#include "draw_helpers.h"
#include "edit_browse_ctrl_ex.h"
#include "edit_with_return.h"
#include "focus_edit.h"
#include "list_ctrl_ex.h"
#include "name_dlg.h"
#include "num_edit.h"
#include "num_spin_ctrl.h"
#include "pane_title_bar.h"
#include "toolbar_combo_box.h"
#include "toolbar_ex.h"
#include "viewer_globals.h"
#include "visual_manager_dialog.h"
#include "visual_style.h"
#include "xlate.h"

namespace {

// The name becomes part of the PNG's file name. The factory runs once for each style, so a widget
// is built after its style has been selected and none is shared between pictures.
struct Shot {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
};

std::unique_ptr<QWidget> NumericEdits() {
  auto w = std::make_unique<QWidget>();
  // Constructing the layout with the widget installs it there, and adding a child hands that child
  // to the widget. The raw pointers below are therefore freed together with w.
  auto* layout = new QHBoxLayout(w.get());
  auto* edit = new CNumEdit;
  auto* spin = new CNumSpinCtrl;
  layout->addWidget(edit);
  layout->addWidget(spin);
  spin->SetBuddy(edit);
  // The position 2.5 lies inside the range 0 to 10 and on a multiple of the 0.25 step, so the
  // picture shows a number with decimals.
  spin->SetRange(0, 10);
  spin->SetDelta(0.25f);
  spin->SetPos(2.5f);
  auto* focus = new CFocusEdit;
  focus->setText(QStringLiteral("focus edit"));
  layout->addWidget(focus);
  // Types from QEvent::User upwards are free for programs, so this one can't collide with an event
  // of Qt's own.
  auto* ret = new CMFCEditWithReturn(QEvent::Type(QEvent::User + 1), true);
  ret->setText(QStringLiteral("return edit"));
  layout->addWidget(ret);
  return w;
}

std::unique_ptr<QWidget> ThemedDialog() {
  auto dialog = std::make_unique<CVisualManagerDialog>();
  auto* layout = new QVBoxLayout(dialog.get());
  auto* check = new QCheckBox(QStringLiteral("Check box"));
  check->setChecked(true);
  // A disabled box beside a checked one puts both looks into the same picture.
  auto* checkOff = new QCheckBox(QStringLiteral("Disabled check box"));
  checkOff->setEnabled(false);
  auto* radio = new QRadioButton(QStringLiteral("Radio button"));
  radio->setChecked(true);
  auto* group = new QGroupBox(QStringLiteral("Group box"));
  auto* inner = new QVBoxLayout(group);
  auto* combo = new CVisualManagerComboBox;
  combo->addItem(QStringLiteral("Combo item"));
  inner->addWidget(combo);
  inner->addWidget(new QSpinBox);
  inner->addWidget(new QSlider(Qt::Horizontal));
  // The list type is spelled out because the pointers have different classes, from which no common
  // element type would be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{check, checkOff, radio, group,
                                                    new QPushButton(QStringLiteral("Push button")),
                                                    new QLabel(QStringLiteral("Label"))})
    layout->addWidget(w);
  auto* browse = new CMFCEditBrowseCtrlEx;
  browse->setText(QStringLiteral("/home/user/image.tif"));
  layout->addWidget(browse);
  // The theme is applied last, when all the child widgets exist.
  dialog->ApplyTheme(false);
  return dialog;
}

std::unique_ptr<QWidget> ToolbarAndPane() {
  auto window = std::make_unique<QMainWindow>();
  auto* bar = new CMFCToolBarEx(QStringLiteral("Tools"), window.get());
  auto* open = new QAction(QStringLiteral("&Open...\tCtrl+O"), bar);
  open->setObjectName(QStringLiteral("57601"));
  QAction* const buttons[] = {open, nullptr};
  bar->LoadToolBarWithTexts(buttons, false, nullptr);
  auto* combo = new CMFCToolBarComboBoxButtonTooltip(32801);
  combo->addItem(QStringLiteral("100 %"));
  bar->addWidget(combo);
  auto* edit = new QLineEdit(QStringLiteral("toolbar edit"));
  bar->addWidget(edit);
  window->addToolBar(bar);
  // The window is the parent of the dock and takes over the toolbar and central widget as well, so
  // returning the window returns the whole tree.
  auto* dock = new QDockWidget(QStringLiteral("Camera"), window.get());
  InstallPaneTitleBar(dock, true);
  auto* list = new CListCtrlCy;
  list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  // The list takes ownership of its items, here and in the next line.
  list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Exposure"), QStringLiteral("10 ms")}));
  list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Gain"), QStringLiteral("100 %")}));
  dock->setWidget(list);
  window->addDockWidget(Qt::LeftDockWidgetArea, dock);
  window->setCentralWidget(new QLabel(QStringLiteral("image view")));
  window->resize(520, 260);
  return window;
}

std::unique_ptr<QWidget> Drawing() {
  auto label = std::make_unique<QLabel>();
  QImage image(160, 80, QImage::Format_RGB32);
  // A new QImage has undefined pixels until it is filled.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Draw3dRectD2D(p, RectI{4, 4, 40, 40}, RGB(255, 255, 255), RGB(64, 64, 64));
  // Lies one pixel inside the first rectangle on each side, so the two together form a double
  // edge.
  Draw3dRectD2D(p, RectI{5, 5, 39, 39}, RGB(200, 200, 200), RGB(128, 128, 128));
  // The five lines stand 14 pixels apart, at y 10, 24, 38, 52 and 66, and so fit the height of 80.
  // StrokeStyles must have at least five entries.
  for (int i = 0; i < 5; ++i) {
    QPen pen = StrokeStyles()[size_t(i)];
    pen.setWidth(2);
    p.setPen(pen);
    p.drawLine(50, 10 + 14 * i, 150, 10 + 14 * i);
  }
  // Painting has to be finished before the image is turned into a pixmap.
  p.end();
  label->setPixmap(QPixmap::fromImage(image));
  return label;
}

std::unique_ptr<QWidget> ColourBar() {
  // The palette must have at least 14 entries, since colours[13] is used as the current colour.
  std::vector<COLORREF> colours(kDefaultColourPalette.begin(), kDefaultColourPalette.end());
  auto popup = std::make_unique<CMFCColorPopupMenuEx>(nullptr, colours, colours[13], QStringLiteral("Automatic"),
                                                      QStringLiteral("More Colors..."), QString(),
                                                      std::vector<COLORREF>{}, 10, 0);
  // The unique_ptr owns the popup; if closing deleted it as well, it would be freed twice.
  popup->setAttribute(Qt::WA_DeleteOnClose, false);
  return popup;
}

std::unique_ptr<QWidget> PropertyGrid() {
  auto grid = std::make_unique<PropertyGridCtrl>();
  grid->resize(320, 260);
  // One property of each kind goes under a single group, so one picture shows them all. A new
  // property type needs a line here to appear in the gallery.
  auto* group = new PropertyGridProperty(QStringLiteral("Appearance"));
  auto* width = new CMFCPropertyGridProperty2(QStringLiteral("Line width"), QVariant(2));
  width->EnableSpinControl(true, 0, 8);
  group->AddSubItem(width);
  group->AddSubItem(new CMFCPropertyGridProperty2(QStringLiteral("Fill"), QVariant(true)));
  group->AddSubItem(new CMFCPropertyGridColorProperty2(QStringLiteral("Line color"), RGB(200, 40, 40)));
  group->AddSubItem(new CMFCPropertyGridPropertyLineStyle(QStringLiteral("Line style"), 1, 0));
  group->AddSubItem(new CMFCPropertyGridPropertyLineArrow(0, QStringLiteral("Arrow"), 5, 0));
  auto* align = new CMFCPropertyGridPropertyCombo(QStringLiteral("Text alignment"), 0);
  for (const char* o : {"Left", "Center", "Right"}) align->AddOption(QString::fromLatin1(o));
  // Set after the options have been added, so that they are there when the value arrives.
  align->SetValue(QVariant(2));
  group->AddSubItem(align);
  auto* label = new CMFCPropertyGridPropertyLabel(QStringLiteral("Label"), 0);
  label->AddItem(QStringLiteral("Name"), true, "name");
  label->AddItem(QStringLiteral("Length"), true);
  group->AddSubItem(label);
  group->AddSubItem(new CMFCPropertyGridPropertyEditDlg(QStringLiteral("Text"), QVariant(QStringLiteral("Sample")), 0));
  grid->AddProperty(group);
  // Expanded so that the sub-items are visible in the picture.
  group->Expand(true);
  return grid;
}

std::unique_ptr<QWidget> OptionTree() {
  auto tree = std::make_unique<CTreeOptionsCtrl>();
  tree->resize(300, 220);
  QTreeWidgetItem* group = tree->InsertGroup(QStringLiteral("Export"), QIcon());
  // The box is itself the parent of the next two, which gives the picture a third level of the
  // tree.
  QTreeWidgetItem* box = tree->InsertCheckBox(QStringLiteral("Write metadata"), group);
  tree->InsertCheckBox(QStringLiteral("Keep EXIF"), box);
  tree->InsertCheckBox(QStringLiteral("Keep scale"), box);
  // Only the first of the two children is set, so the parent box has children in different states.
  tree->SetCheckBox(box->child(0), true);
  QTreeWidgetItem* off = tree->InsertCheckBox(QStringLiteral("Disabled"), group, true);
  tree->SetCheckBoxEnable(off, false);
  tree->InsertRadioButton(QStringLiteral("TIFF"), group, true);
  tree->InsertRadioButton(QStringLiteral("PNG"), group);
  QTreeWidgetItem* colour = tree->InsertGroup(QStringLiteral("Grid colour"), QIcon(), group);
  // The item starts as a plain group; its record is marked as a colour before the colour value is
  // given.
  tree->Record(colour)->kind = kTreeItemColour;
  tree->SetColourValue(colour, RGB(0, 160, 80));
  QTreeWidgetItem* buffers = tree->InsertGroup(QStringLiteral("Buffers"), QIcon(), group);
  tree->SetEditText(buffers, QStringLiteral("8"));
  // Comes after the last insertion so that items on every level are shown.
  tree->expandAll();
  return tree;
}

// Supplies the resolution dialog with fixed units and one magnification, so its picture does not
// depend on stored settings.
class GalleryResolution final : public ResolutionProviders {
 public:
  std::vector<ResolutionUnit> Units() const override {
    // The third values of nanometre and micrometre differ by 1000, the ratio of the two units.
    return {{"pixel", "px", 1, true}, {"nanometre", "nm", 1, true}, {"micrometre", "um", 1000, true}};
  }
  int DecimalsIndex() const override { return 2; }
  std::vector<MagnificationPreset> Magnifications() const override { return {{"10x", 650}}; }
};

std::unique_ptr<QWidget> ResolutionDialog() {
  // Static because the dialog is returned and may go on using both objects; locals would be gone
  // by then. The same objects serve both styles.
  static GalleryResolution providers;
  static MemoryProfileStore profile;
  auto dialog = std::make_unique<CResDlg>(1500, providers, profile);
  // The dialog is never executed, so its initialisation is called by hand. The other dialogs with
  // an OnInitDialog call do the same.
  dialog->OnInitDialog();
  return dialog;
}

std::unique_ptr<QWidget> CompareDialog() {
  std::vector<CompareCandidate> candidates;
  // The candidates carry just a name, with null for the other two members.
  for (const char* name : {"/img/a.tif", "/img/b.tif", "/img/c.tif"})
    candidates.push_back(CompareCandidate{nullptr, QString::fromLatin1(name), nullptr});
  auto dialog = std::make_unique<CCompareDlg>(candidates, QStringLiteral("/img/current.tif"));
  dialog->OnInitDialog();
  return dialog;
}

// The file dialogs list a folder of their own holding one small picture.
const QTemporaryDir& PictureFolder() {
  // Created at the first call and kept until the program ends, so the open and save dialogs list
  // the same folder in both styles. The temporary folder is removed when the static object is
  // destroyed.
  static const QTemporaryDir folder = [] {
    QTemporaryDir dir;
    QImage picture(160, 100, QImage::Format_RGB888);
    QPainter painter(&picture);
    // Covers the whole picture, whose pixels are undefined until then.
    painter.fillRect(picture.rect(), QColor(30, 60, 120));
    painter.setBrush(QColor(240, 200, 40));
    painter.drawEllipse(QPoint(80, 50), 35, 35);
    // The painter must release the picture before it is saved.
    painter.end();
    picture.save(dir.filePath(QStringLiteral("moon.png")));
    return dir;
  }();
  return folder;
}

std::unique_ptr<QWidget> OpenDialog() {
  static MemoryProfileStore profile;
  auto dialog = std::make_unique<COpenDlg>(kestrix::Edition::kStandard, profile);
  dialog->SetNameFilters({QStringLiteral("Pictures (*.png *.jpg *.tif)")});
  // The folder is set before OnInitDone and before the file in it is selected.
  dialog->SetDirectory(PictureFolder().path());
  dialog->OnInitDone();
  const QString picture = PictureFolder().filePath(QStringLiteral("moon.png"));
  dialog->FileDialog()->selectFile(picture);
  // The handler is called directly with the same path, so the dialog's response to a selection
  // doesn't depend on a signal arriving.
  dialog->OnFileNameChange(picture);
  dialog->resize(760, 420);
  return dialog;
}

std::unique_ptr<QWidget> SaveDialog() {
  static MemoryProfileStore profile;
  auto dialog = std::make_unique<CSaveDlg>(kestrix::Edition::kStandard, profile, 8, QStringLiteral("moon.png"));
  dialog->SetDirectory(PictureFolder().path());
  dialog->SetFilters({{QStringLiteral("JPEG"), QStringLiteral("*.jpg;*.jpeg")},
                      {QStringLiteral("PNG"), QStringLiteral("*.png")},
                      {QStringLiteral("Raw"), QStringLiteral("*.raw")}});
  // The filters must be set before their patterns can be parsed. The default name is then updated
  // for jpg, the first filter, although the dialog was given a png name.
  dialog->ParseFilterPatterns();
  dialog->UpdateDefaultName(QStringLiteral("jpg"));
  dialog->OnInitDone();
  dialog->resize(640, 400);
  return dialog;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the argument check because QApplication removes the options it knows from argc
  // and argv, leaving the two folders.
  QApplication app(argc, argv);
  if (argc < 3) {
    QTextStream(stderr) << "usage: kx_gallery <output folder> <language folder>\n";
    return 2;
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  xlate_init(argv[2], "en");
  // Built before any widget and alive until main returns, so it outlasts all the pictures.
  ViewerGlobals globals;
  // Arguments arrive in the local 8-bit encoding, which matters for folder names with other than
  // ASCII letters.
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // An existing folder counts as success, so the gallery can be written over an earlier one.
  if (!QDir().mkpath(out.path())) return 1;

  const std::vector<Shot> shots = {
      {"name_dialog", [] { return std::make_unique<CNameDlg>(QStringLiteral("Preset 1"), 64, 1); }},
      {"numeric_edits", NumericEdits},
      {"colour_button", [] { return std::make_unique<CColorButton>(RGB(255, 0, 0)); }},
      {"colour_popup", ColourBar},
      {"colour_dialog", [] { return std::make_unique<CMFCColorDialogEx>(RGB(40, 120, 200)); }},
      {"themed_dialog", ThemedDialog},
      {"toolbar_and_pane", ToolbarAndPane},
      {"drawing_helpers", Drawing},
      {"property_grid", PropertyGrid},
      {"option_tree", OptionTree},
      {"progress_dialog", [] {
         auto d = std::make_unique<CProgressDlg>(nullptr);
         d->OnInitDialog();
         // Set after the initialisation, so the picture shows a partly filled bar.
         d->Bar()->setValue(42);
         return std::unique_ptr<QWidget>(std::move(d));
       }},
      {"wait_dialog", [] { return std::unique_ptr<QWidget>(std::make_unique<CWaitDlg>(5000)); }},
      {"compare_dialog", CompareDialog},
      {"open_dialog", OpenDialog},
      {"save_dialog", SaveDialog},
      {"format_reminder", [] {
         static MemoryProfileStore profile;
         auto d = std::make_unique<CSftDlg>(70000, profile);
         d->OnInitDialog();
         return std::unique_ptr<QWidget>(std::move(d));
       }},
      {"save_files_prompt", [] {
         auto d = std::make_unique<CPromptSaveDlg>();
         d->OnInitDialog();
         return std::unique_ptr<QWidget>(std::move(d));
       }},
      {"rename_dialog", [] {
         static MemoryProfileStore profile;
         // Static like the profile, since the dialog is handed this variable and outlives the
         // lambda's own scope.
         static bool showRename = true;
         auto d = std::make_unique<CQuicksaveRenameDlg>(QStringLiteral("capture_0001"), QStringLiteral("png"),
                                                        showRename, profile);
         d->OnInitDialog();
         return std::unique_ptr<QWidget>(std::move(d));
       }},
      {"resolution_dialog", ResolutionDialog},
      {"dpi_dialog", [] {
         auto d = std::make_unique<CDpiDlg>(300);
         d->OnInitDialog();
         return std::unique_ptr<QWidget>(std::move(d));
       }},
  };
  int failures = 0;
  for (int style : {0, kDarkUIStyle}) {
    // The style is selected before any widget of the pass is made, so constructors and
    // initialisation already see it.
    SelectUIStyle(style);
    for (const Shot& shot : shots) {
      std::unique_ptr<QWidget> widget = shot.make();
      // The widget has never been shown, so it is given the size its contents ask for before it is
      // rendered.
      widget->adjustSize();
      // For example name_dialog_style0.png; the style number keeps the second pass from
      // overwriting the first.
      const QString path = out.filePath(QStringLiteral("%1_style%2.png").arg(QLatin1String(shot.name)).arg(style));
      // Reading the file back also catches a PNG that was reported as saved but can't be decoded.
      // A failure is counted and the loop goes on, so one run names every picture that failed.
      if (!widget->grab().save(path) || QImage(path).isNull()) {
        QTextStream(stderr) << "kx_gallery: could not write " << path << "\n";
        ++failures;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}

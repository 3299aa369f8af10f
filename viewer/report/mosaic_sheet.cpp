/*
 * Runs a modal two-tab dialog that lays picked pictures out on mosaic pages and hands the finished
 * pages to a callback. Both tabs hold a reference to the sheet and share its public state: the
 * picked pictures, the grid, the size flags, the font and the changed flag. Edits go straight into
 * that state or the page settings and then report through NoteChange, which switches the Apply
 * button. Apply and OK both end in CPageImgList::OnApply, which computes the whole layout before
 * it composes a page. The sheet fills the shared state before it creates the tabs, because their
 * constructors read it.
 */
#include "mosaic_sheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <cstdlib>

#include "foundation/log_font_qt.h"
#include "foundation/message_box_sink.h"
#include "foundation/screen_dpi.h"
#include "image_picking.h"
#include "filter_sheet.h"
#include "xlate_qt.h"

namespace kestrix {

std::unique_ptr<QPrinter> MakeMosaicPrinter() {
  const QPrinterInfo system = QPrinterInfo::defaultPrinter();
  if (!system.isNull()) return std::make_unique<QPrinter>(system, QPrinter::HighResolution);
  auto pdf = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  pdf->setOutputFormat(QPrinter::PdfFormat);
  pdf->setResolution(300);
  return pdf;
}

QSize PaperThousandths(const QPrinter& printer) {
  const QSizeF inches = printer.pageLayout().fullRect(QPageLayout::Inch).size();
  return {int(std::lround(inches.width() * 1000)), int(std::lround(inches.height() * 1000))};
}

QSize PrinterPageSize(QSize paper_thousandths, int dpi_x, int dpi_y, bool quarter) {
  // The product is taken in 64 bits, since thousandths times dpi can pass the int range. Dividing
  // once by 1000 * q truncates only once: 8270 thousandths at 300 dpi give 2481 pixels, or 2481000
  // / 4000 = 620 at quarter size. The 4 applies to each side, so the page has about a sixteenth of
  // the pixels.
  const int64_t q = quarter ? 4 : 1;
  return {int(int64_t(paper_thousandths.width()) * dpi_x / (1000 * q)),
          int(int64_t(paper_thousandths.height()) * dpi_y / (1000 * q))};
}

QString MosaicFontText(const LogFontW& font, int dpi_y) {
  // lfHeight may carry either sign, so its magnitude counts. A height of 16 at 96 dpi is 16 * 720
  // / 96 = 120 tenths, shown as 12; 18 gives 135 tenths, shown as 14. A dpi of zero or less shows
  // 0 instead of being divided by.
  const int tenths = dpi_y > 0 ? int(std::lround(std::abs(double(font.lfHeight)) * 720.0 / dpi_y)) : 0;
  return QStringLiteral("%1  %2").arg(LogFontFaceName(font)).arg((tenths + 9) / 10);
}

// ---- The image list page ----

namespace {

QWidget* Child(const QWidget* page, int id) { return page->findChild<QWidget*>(QString::number(id)); }

}  // namespace

CPageImgList::CPageImgList(CMosaicSheet& sheet) : sheet_(sheet) {
  // The lists and buttons of the other picking pages; the mosaic keeps its own
  // rules (a picture may be picked twice, of any size), so only the controls stay.
  delete AddPickingControls(this, kAvailableSelectedPicking);
  // Row n of available_ stands for sheet_.available[n], and row n of selected_ for
  // sheet_.selected[n]. The methods below must change list and vector together to keep this true.
  available_ = findChild<QListWidget*>(QString::number(kAvailable));
  selected_ = findChild<QListWidget*>(QString::number(kSelected));
  for (QListWidget* list : {available_, selected_})
    connect(list, &QListWidget::itemSelectionChanged, this, &CPageImgList::UpdateButtons);
  connect(Button(kAdd), &QPushButton::clicked, this, &CPageImgList::OnAdd);
  connect(Button(kAddAll), &QPushButton::clicked, this, &CPageImgList::OnAddAll);
  connect(Button(kRemove), &QPushButton::clicked, this, &CPageImgList::OnRemove);
  connect(Button(kClear), &QPushButton::clicked, this, &CPageImgList::OnClear);
  xlate_dialog(this, "IDD_PROPPAGE_MOSAICMEDIUM");
  for (const MosaicImage& image : sheet_.available) available_->addItem(image.name);
  // Nothing is preselected: the user picks, and the buttons say what can be done.
  UpdateButtons();
}

QPushButton* CPageImgList::Button(int id) const { return qobject_cast<QPushButton*>(Child(this, id)); }

// The rows index sheet_.available and are added in the given order behind what is already picked;
// duplicates stay. Clearing the selection afterwards makes the next Add start from a fresh pick.
void CPageImgList::Append(const std::vector<size_t>& rows, bool regrid_always) {
  for (size_t row : rows) {
    sheet_.selected.push_back(sheet_.available[row]);
    selected_->addItem(sheet_.available[row].name);
  }
  available_->clearSelection();
  AfterChange(regrid_always || sheet_.automatic);
}

// Walks the list from top to bottom, so pictures join in list order, whatever order they were
// clicked in. Passing true makes a new grid even when Auto is off.
void CPageImgList::OnAdd() {
  std::vector<size_t> rows;
  for (int row = 0; row < available_->count(); ++row)
    if (available_->item(row)->isSelected()) rows.push_back(size_t(row));
  Append(rows, true);
}

void CPageImgList::OnAddAll() {
  std::vector<size_t> rows;
  for (int row = 0; row < available_->count(); ++row) rows.push_back(size_t(row));
  Append(rows, false);
}

void CPageImgList::OnRemove() {
  // Goes from the bottom up so that erasing a row does not shift the rows still to be checked.
  // takeItem hands the item over to the caller, hence the delete.
  for (int row = selected_->count() - 1; row >= 0; --row)
    if (selected_->item(row)->isSelected()) {
      sheet_.selected.erase(sheet_.selected.begin() + row);
      delete selected_->takeItem(row);
    }
  AfterChange(sheet_.automatic);
}

// Does not go through AfterChange: the grid returns to its default value even with Auto off, and
// with no pictures left there is nothing to apply.
void CPageImgList::OnClear() {
  selected_->clear();
  sheet_.selected.clear();
  sheet_.grid = {};
  sheet_.PagesetPage()->ShowGrid();
  sheet_.changed = false;
  sheet_.SetModified(false);
  UpdateButtons();
}

void CPageImgList::AfterChange(bool regrid) {
  if (regrid) {
    // The new grid must be stored before ShowGrid, which reads it back from the sheet.
    sheet_.grid = AutomaticGrid(sheet_.selected.size());
    sheet_.PagesetPage()->ShowGrid();
  }
  sheet_.NoteChange();
  UpdateButtons();
}

void CPageImgList::UpdateButtons() {
  Button(kAdd)->setEnabled(!available_->selectedItems().isEmpty());
  Button(kAddAll)->setEnabled(available_->count() > 0);
  Button(kRemove)->setEnabled(!selected_->selectedItems().isEmpty());
  Button(kClear)->setEnabled(selected_->count() > 0);
}

// Answers true when nothing is pending, so OK can close the sheet without drawing. A refused
// layout returns before the page loop and so delivers no page at all. On failure the changed flag
// stays set, which leaves the Apply button enabled.
bool CPageImgList::OnApply() {
  if (!sheet_.changed || sheet_.selected.empty()) return true;
  MosaicComposition composition;
  composition.page = sheet_.Settings();
  composition.font = sheet_.PageFont();
  composition.font_height = std::abs(sheet_.font.lfHeight);
  composition.images = sheet_.selected;
  LayoutRequest request;
  request.images = composition.images.size();
  request.automatic = sheet_.automatic;
  request.grid = sheet_.grid;
  request.page = composition.page;
  request.title_height = MosaicTitleHeight(composition.font);
  request.font_height = composition.font_height;
  request.memory_budget = sheet_.Services().memory_budget;
  composition.layout = ComputePageLayout(request);
  if (composition.layout.refusal != LayoutRefusal::kNone) {
    ShowMessageBox(this, LayoutRefusalText(composition.layout.refusal, composition.page), MessageIcon::Warning);
    return false;
  }
  if (sheet_.automatic) {
    sheet_.grid = composition.layout.grid;
    sheet_.PagesetPage()->ShowGrid();
  }
  for (int p = 0; p < composition.layout.pages; ++p) {
    Dib page = ComposeMosaicPage(composition, p);
    if (!page) {
      // The pages already handed out stay open.
      ShowMessageBox(this, LayoutRefusalText(LayoutRefusal::kTooLarge, composition.page), MessageIcon::Warning);
      return false;
    }
    // Each page is moved to the receiver before the next is composed, so this loop holds one
    // finished page at a time. With no deliver callback the page is dropped.
    if (sheet_.Services().deliver) sheet_.Services().deliver(std::move(page));
  }
  sheet_.changed = false;
  sheet_.SetModified(false);
  return true;
}

// ---- The page-set page ----

namespace {

struct EditRow {
  int id;
  const char* label;
};
// The order is the screen order: two label and edit pairs fill each grid row, so these eight
// entries take rows 0 to 3. The controls placed after them start at row 4, which has to move down
// if entries are added.
constexpr EditRow kEditRows[] = {
    {CPagePageset::kTitle, "Title"},         {CPagePageset::kFooter, "Footer"},
    {CPagePageset::kRows, "Rows"},           {CPagePageset::kColumns, "Columns"},
    {CPagePageset::kRowSpacing, "Row spacing"}, {CPagePageset::kColumnSpacing, "Col spacing"},
    {CPagePageset::kWidth, "Width"},         {CPagePageset::kHeight, "Height"},
};

// A control named by its id, as the language tables find it.
template <class W>
W* Named(int id, W* widget) {
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace

CPagePageset::CPagePageset(CMosaicSheet& sheet) : sheet_(sheet) {
  auto* grid = new QGridLayout(this);
  std::map<int, QLineEdit*> edits;
  for (size_t i = 0; i < std::size(kEditRows); ++i) {
    const EditRow& row = kEditRows[i];
    auto* edit = Named(row.id, new QLineEdit(this));
    edits[row.id] = edit;
    // textEdited fires for the user's typing only, so the setText calls in the Show methods do not
    // come back through OnEdit.
    connect(edit, &QLineEdit::textEdited, this, [this, id = row.id](const QString& text) { OnEdit(id, text); });
    // Entry 3, Columns, lands in row 3 / 2 = 1, with its label in column 3 % 2 * 2 = 2 and its
    // edit in column 3.
    const int r = int(i) / 2, c = int(i) % 2 * 2;
    grid->addWidget(new QLabel(QString::fromLatin1(row.label), this), r, c);
    grid->addWidget(edit, r, c + 1);
  }
  edits[kTitle]->setMaxLength(kMosaicTextMax);
  edits[kFooter]->setMaxLength(kMosaicTextMax);
  auto* automatic = Named(kAuto, new QCheckBox(QStringLiteral("Auto"), this));
  grid->addWidget(automatic, 4, 0, 1, 2);
  auto* font = Named(kFont, new QPushButton(QStringLiteral("Font..."), this));
  grid->addWidget(font, 5, 0);
  grid->addWidget(Named(kFontText, new QLabel(this)), 5, 1, 1, 3);
  auto* defaults = Named(kDefaultSize, new QRadioButton(QStringLiteral("Default size"), this));
  auto* printer = Named(kPrinterSize, new QRadioButton(QStringLiteral("Use printer's size"), this));
  auto* options = new QButtonGroup(this);
  options->addButton(defaults);
  options->addButton(printer);
  grid->addWidget(defaults, 6, 0, 1, 2);
  grid->addWidget(printer, 6, 2, 1, 2);
  auto* change = Named(kChange, new QPushButton(QStringLiteral("Change..."), this));
  grid->addWidget(change, 7, 0);
  grid->addWidget(Named(kPaperText, new QLabel(this)), 7, 1, 1, 3);
  auto* quarter = Named(kQuarter, new QCheckBox(QStringLiteral("Use 1/4 Size"), this));
  grid->addWidget(quarter, 8, 0, 1, 2);
  grid->setRowStretch(9, 1);
  // Without this, Enter in a field could press one of these buttons instead of the dialog's own
  // default.
  for (QPushButton* b : {font, change}) b->setAutoDefault(false);

  // setChecked does not emit clicked, so the setChecked calls below and in the handlers start no
  // handler.
  connect(automatic, &QCheckBox::clicked, this, &CPagePageset::OnAuto);
  connect(font, &QPushButton::clicked, this, &CPagePageset::OnFont);
  connect(defaults, &QRadioButton::clicked, this, &CPagePageset::OnDefaultSize);
  connect(printer, &QRadioButton::clicked, this, &CPagePageset::OnPrinterSize);
  connect(change, &QPushButton::clicked, this, &CPagePageset::OnChange);
  connect(quarter, &QCheckBox::clicked, this, &CPagePageset::OnQuarter);
  xlate_dialog(this, "IDD_PROPPAGE_MOSAICSET");

  // The fields show what the drawing will use: the program-wide page settings.
  const MosaicPageSettings& page = sheet_.Settings();
  edits[kTitle]->setText(page.title);
  edits[kFooter]->setText(page.footer);
  edits[kRowSpacing]->setText(QString::number(page.row_spacing));
  edits[kColumnSpacing]->setText(QString::number(page.column_spacing));
  automatic->setChecked(sheet_.automatic);
  quarter->setChecked(sheet_.quarter);
  printer->setChecked(sheet_.use_printer);
  edits[kRows]->setEnabled(!sheet_.automatic);
  edits[kColumns]->setEnabled(!sheet_.automatic);
  edits[kWidth]->setEnabled(!sheet_.use_printer);
  edits[kHeight]->setEnabled(!sheet_.use_printer);
  Text(kFontText)->setText(MosaicFontText(sheet_.font, ScreenDpiY));
  ShowPaper(PaperThousandths(sheet_.Printer()));
  ShowGrid();
  ShowSize();
}

// Each finder also checks the class: an id that names another kind of control gives null, so an id
// must be used with its own finder.
QLineEdit* CPagePageset::Edit(int id) const { return qobject_cast<QLineEdit*>(Child(this, id)); }
QCheckBox* CPagePageset::Check(int id) const { return qobject_cast<QCheckBox*>(Child(this, id)); }
QRadioButton* CPagePageset::Option(int id) const { return qobject_cast<QRadioButton*>(Child(this, id)); }
QPushButton* CPagePageset::Button(int id) const { return qobject_cast<QPushButton*>(Child(this, id)); }
QLabel* CPagePageset::Text(int id) const { return qobject_cast<QLabel*>(Child(this, id)); }

void CPagePageset::ShowGrid() {
  Edit(kRows)->setText(QString::number(sheet_.grid.rows));
  Edit(kColumns)->setText(QString::number(sheet_.grid.columns));
}

void CPagePageset::ShowSize() {
  Edit(kWidth)->setText(QString::number(sheet_.Settings().width));
  Edit(kHeight)->setText(QString::number(sheet_.Settings().height));
}

void CPagePageset::ShowPaper(QSize thousandths) {
  Text(kPaperText)->setText(QStringLiteral("%1 x %2").arg(thousandths.width()).arg(thousandths.height()));
}

// Runs on each keystroke. A title such as "12" parses as a number too, but no numeric id matches
// it, so it is stored as text only. Text that is no number, such as an emptied width, leaves the
// stored value as it was, yet still counts as a change.
void CPagePageset::OnEdit(int id, const QString& text) {
  MosaicPageSettings& page = sheet_.Settings();
  if (id == kTitle) page.title = text;
  if (id == kFooter) page.footer = text;
  if (id == kRows || id == kColumns) {
    // Out of range: the warning, and the value is not taken.
    int* field = id == kRows ? &sheet_.grid.rows : &sheet_.grid.columns;
    // A refused grid value returns before NoteChange, so it does not mark the sheet as changed.
    if (!TakeIntText(this, text, field, kMosaicGridMin, kMosaicGridMax)) return;
  }
  bool number = false;
  const int value = text.trimmed().toInt(&number);
  if (number) {
    if (id == kWidth) page.width = value;
    if (id == kHeight) page.height = value;
    if (id == kRowSpacing) page.row_spacing = value;
    if (id == kColumnSpacing) page.column_spacing = value;
  }
  sheet_.NoteChange();
}

void CPagePageset::OnAuto() {
  // The sheet's flag decides, and the box is set to match it. Turning Auto off leaves the last
  // grid in the fields as a start for the user's own values.
  sheet_.automatic = !sheet_.automatic;
  Check(kAuto)->setChecked(sheet_.automatic);
  Edit(kRows)->setEnabled(!sheet_.automatic);
  Edit(kColumns)->setEnabled(!sheet_.automatic);
  if (sheet_.automatic) {
    sheet_.grid = AutomaticGrid(sheet_.selected.size());
    ShowGrid();
  }
  sheet_.NoteChange();
}

void CPagePageset::OnFont() {
  const QFont current = sheet_.PageFont();
  std::optional<QFont> chosen;
  if (sheet_.Services().choose_font) {
    chosen = sheet_.Services().choose_font(this, current);
  } else {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, this);
    if (ok) chosen = font;
  }
  // An empty chosen means the dialog was cancelled, and the font stays. Otherwise the label is
  // rebuilt from the stored LogFontW, so it shows the stored height and not the point size picked.
  if (chosen) {
    sheet_.font = LogFontFromFont(*chosen, ScreenDpiY, sheet_.font);
    Text(kFontText)->setText(MosaicFontText(sheet_.font, ScreenDpiY));
  }
  sheet_.NoteChange();
}

// printer_size is left untouched, so OnPrinterSize can bring the printer's pixels back later.
void CPagePageset::OnDefaultSize() {
  sheet_.use_printer = false;
  sheet_.Settings().width = kDefaultPageWidth;
  sheet_.Settings().height = kDefaultPageHeight;
  ShowSize();
  Button(kChange)->setEnabled(false);
  Check(kQuarter)->setEnabled(false);
  Edit(kWidth)->setEnabled(true);
  Edit(kHeight)->setEnabled(true);
  sheet_.NoteChange();
}

void CPagePageset::OnPrinterSize() {
  sheet_.use_printer = true;
  sheet_.Settings().width = sheet_.printer_size.width();
  sheet_.Settings().height = sheet_.printer_size.height();
  ShowSize();
  Edit(kWidth)->setEnabled(false);
  Edit(kHeight)->setEnabled(false);
  Button(kChange)->setEnabled(true);
  Check(kQuarter)->setEnabled(true);
  sheet_.NoteChange();
}

void CPagePageset::OnChange() {
  QPrinter& printer = sheet_.Printer();
  const auto& setup = sheet_.Services().printing.page_setup;
  // Either path changes the printer in place, so paper and resolution are read from it again
  // afterwards.
  const bool taken = setup ? setup(this, printer) : QPageSetupDialog(&printer, this).exec() == QDialog::Accepted;
  if (taken) {
    const QSize paper = PaperThousandths(printer);
    sheet_.printer_size = PrinterPageSize(paper, printer.logicalDpiX(), printer.logicalDpiY(), sheet_.quarter);
    sheet_.Settings().width = sheet_.printer_size.width();
    sheet_.Settings().height = sheet_.printer_size.height();
    ShowSize();
    ShowPaper(paper);
  }
  sheet_.NoteChange();
}

void CPagePageset::OnQuarter() {
  QSize& size = sheet_.printer_size;
  // quarter still holds the old state here and must be flipped only after the size is converted.
  // Turning it off takes 620 x 876 to 2480 x 3504; turning it on again divides each side by 4.
  // size refers to sheet_.printer_size, so OnPrinterSize later finds the converted value.
  size = sheet_.quarter ? size * 4 : QSize(size.width() / 4, size.height() / 4);
  sheet_.Settings().width = size.width();
  sheet_.Settings().height = size.height();
  sheet_.quarter = !sheet_.quarter;
  Check(kQuarter)->setChecked(sheet_.quarter);
  ShowSize();
  sheet_.NoteChange();
}

// ---- The sheet ----

CMosaicSheet::CMosaicSheet(const std::vector<std::pair<QString, const Dib*>>& entries, MosaicServices services,
                           QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  // Entries without a path are skipped, so rows in the image list need not match positions in
  // entries. The picture pointers must stay valid while the sheet runs.
  for (const auto& [path, picture] : entries)
    if (!path.isEmpty()) available.push_back({MosaicImageName(path), picture});
  // The sheet edits this object in place and keeps no copy, so typed values are still there after
  // it closes.
  settings_ = services_.settings ? services_.settings : &ProgramMosaicSettings();
  printer_ = services_.printing.printer;
  if (printer_ == nullptr) {
    own_printer_ = MakeMosaicPrinter();
    printer_ = own_printer_.get();
  }
  printer_size = PrinterPageSize(PaperThousandths(*printer_), printer_->logicalDpiX(), printer_->logicalDpiY(), quarter);
  // ScreenDpiY is read on the next line and by the page-set page, so the dpi has to be cached
  // first.
  CacheScreenDpi();
  font = LogFontFromFont(QApplication::font("QMenu"), ScreenDpiY);
  font.lfHeight = 16;

  setWindowTitle(xlate_qstring("ids_mosaicimages"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  // The page-set page first: the image list page shows the grid in it.
  pageset_ = new CPagePageset(*this);
  images_ = new CPageImgList(*this);
  // The pages were made without a parent; addTab gives them to the tab widget, which deletes them
  // along with itself.
  tabs_->addTab(images_, xlate_qstring("ids_mosaicimage"));
  tabs_->addTab(pageset_, xlate_qstring("ids_mosaicpar"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  layout->addWidget(buttons);
  // apply_ is null until here, so the page constructors above must not reach NoteChange or
  // SetModified.
  apply_ = buttons->button(QDialogButtonBox::Apply);
  apply_->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &CMosaicSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CMosaicSheet::reject);
  connect(apply_, &QPushButton::clicked, this, &CMosaicSheet::Apply);
}

// Defined here because deleting own_printer_ needs the full QPrinter type, which the header only
// declares.
CMosaicSheet::~CMosaicSheet() = default;

QFont CMosaicSheet::PageFont() const { return FontFromLogFont(font); }

bool CMosaicSheet::Apply() { return images_->OnApply(); }

void CMosaicSheet::accept() {
  if (Apply()) QDialog::accept();
}

void CMosaicSheet::SetModified(bool modified) { apply_->setEnabled(modified); }

// With nothing selected no change counts. Edits made before that are picked up once pictures are
// added, since AfterChange calls this again.
void CMosaicSheet::NoteChange() {
  changed = !selected.empty();
  SetModified(changed);
}

void RunMosaicSheet(QWidget* owner, const std::vector<std::pair<QString, const Dib*>>& entries,
                    MosaicServices services) {
  // DoModal blocks until the sheet closes, so the pictures behind entries are needed no longer
  // than this call.
  CMosaicSheet sheet(entries, std::move(services), owner);
  sheet.DoModal();
}

}  // namespace kestrix

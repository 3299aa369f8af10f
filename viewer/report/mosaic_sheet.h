#pragma once
// The page layout sheet of "M&osaic...": which open images go on the pages, in which
// order (the image list page), and the grid, spacings, texts, font and page size (the
// page-set page). Apply composes the pages and hands each one out before the next is
// drawn. The page size can follow a printer: a QPrinter (the system's default printer
// when one is installed, else Qt's PDF printer) whose page setup runs through a seam.
// User-interface thread only; the pictures are the open views', which stay open while
// the modal sheet runs.
#include <QDialog>
#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/dib.h"
#include "log_font.h"
#include "mosaic_layout.h"
#include "mosaic_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kestrix {

// The printer the page size follows. `page_setup` answers true when the user took a
// page layout (empty: the system's page setup dialog).
struct MosaicPrinting {
  QPrinter* printer = nullptr;  // not owned; null: the sheet makes MakeMosaicPrinter()'s
  std::function<bool(QWidget* owner, QPrinter& printer)> page_setup;
};

struct MosaicServices {
  // Takes each composed page, in order; it returns once the page's window exists.
  std::function<void(Dib page)> deliver;
  uint64_t memory_budget = 0;  // bytes a page may take while it is made; 0: no limit
  MosaicPrinting printing;
  // The font dialog (empty: QFontDialog); nothing when cancelled.
  std::function<std::optional<QFont>(QWidget* owner, const QFont& current)> choose_font;
  MosaicPageSettings* settings = nullptr;  // null: the program-wide settings
};

// The system's default printer, else Qt's PDF printer at 300 dpi.
std::unique_ptr<QPrinter> MakeMosaicPrinter();
// The printer's paper (its whole sheet) in thousandths of an inch.
QSize PaperThousandths(const QPrinter& printer);
// Page pixels for a paper: thousandths x resolution / 1000, divided by 4 for a
// quarter-size page, truncated.
QSize PrinterPageSize(QSize paper_thousandths, int dpi_x, int dpi_y, bool quarter);
// "%s  %d": the face name and the size in points, rounded up from tenths.
QString MosaicFontText(const LogFontW& font, int dpi_y);

class CMosaicSheet;

class CPageImgList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 106;
  static constexpr int kAvailable = 1441, kSelected = 1440, kAdd = 1437, kAddAll = 1445, kRemove = 1438,
                       kClear = 1439;
  explicit CPageImgList(CMosaicSheet& sheet);

  void OnAdd();
  void OnAddAll();
  void OnRemove();
  void OnClear();
  void UpdateButtons();
  // Composes and hands out the pages when a setting changed; false keeps the sheet
  // open (a refused layout, or no memory for a page).
  bool OnApply();

  QListWidget* Available() const { return available_; }
  QListWidget* Selected() const { return selected_; }
  QPushButton* Button(int id) const;

 private:
  void Append(const std::vector<size_t>& rows, bool regrid_always);
  void AfterChange(bool regrid);

  CMosaicSheet& sheet_;
  QListWidget* available_ = nullptr;
  QListWidget* selected_ = nullptr;
};

class CPagePageset : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 107;
  static constexpr int kTitle = 1513, kFooter = 1514, kRows = 1502, kColumns = 1503, kAuto = 1504,
                       kRowSpacing = 1515, kColumnSpacing = 1516, kFont = 1074, kFontText = 1512,
                       kDefaultSize = 1507, kPrinterSize = 1508, kWidth = 1505, kHeight = 1506, kChange = 1509,
                       kPaperText = 1510, kQuarter = 1511;
  explicit CPagePageset(CMosaicSheet& sheet);

  void OnAuto();
  void OnFont();
  void OnDefaultSize();
  void OnPrinterSize();
  void OnChange();
  void OnQuarter();
  // Shows the sheet's grid and page size in the edits.
  void ShowGrid();
  void ShowSize();

  QLineEdit* Edit(int id) const;
  QCheckBox* Check(int id) const;
  QRadioButton* Option(int id) const;
  QPushButton* Button(int id) const;
  QLabel* Text(int id) const;

 private:
  void OnEdit(int id, const QString& text);
  void ShowPaper(QSize thousandths);

  CMosaicSheet& sheet_;
};

class CMosaicSheet : public QDialog {
  Q_OBJECT
 public:
  // (path, picture) entries of the open views; entries with an empty path are left
  // out, the others are offered in the given order.
  CMosaicSheet(const std::vector<std::pair<QString, const Dib*>>& entries, MosaicServices services,
               QWidget* parent = nullptr);
  ~CMosaicSheet() override;

  int DoModal() { return exec(); }
  // The Apply button: the pages compose; false keeps the sheet open.
  bool Apply();
  void SetModified(bool modified);
  // changed = something is selected; the page is modified accordingly.
  void NoteChange();

  CPageImgList* ImagePage() const { return images_; }
  CPagePageset* PagesetPage() const { return pageset_; }
  QTabWidget* Tabs() const { return tabs_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPrinter& Printer() const { return *printer_; }
  MosaicPageSettings& Settings() const { return *settings_; }
  const MosaicServices& Services() const { return services_; }
  QFont PageFont() const;

  // The per-sheet state the pages share.
  std::vector<MosaicImage> available;
  std::vector<MosaicImage> selected;
  MosaicGrid grid;
  bool automatic = true;
  bool quarter = true;
  bool use_printer = true;
  QSize printer_size;  // the page pixels the printer gives
  LogFontW font;
  bool changed = false;

  // OK: Apply, and the sheet closes unless Apply refused.
  void accept() override;

 private:
  MosaicServices services_;
  std::unique_ptr<QPrinter> own_printer_;
  QPrinter* printer_ = nullptr;
  MosaicPageSettings* settings_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  CPageImgList* images_ = nullptr;
  CPagePageset* pageset_ = nullptr;
  QPushButton* apply_ = nullptr;
};

// "M&osaic..." over the open views' (title, picture) entries: the sheet, modally.
void RunMosaicSheet(QWidget* owner, const std::vector<std::pair<QString, const Dib*>>& entries,
                    MosaicServices services);

}  // namespace kestrix

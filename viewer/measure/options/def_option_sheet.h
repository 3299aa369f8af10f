// The measurement options sheet: the captions of its pages in a list on the left, the
// pages in a stack on the right, OK, Cancel and Apply below. Every page works on
// copies taken when the sheet is made; Apply and OK apply each page that was shown,
// in page order, and a page that refuses keeps the sheet open on itself.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "measurement_module.h"

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kestrix {

class CGeneralPage;
class CUnitPage;
class CAunitPage;
class CMeasureListPage;
class CPropPage;

enum MeasurementOptionPage { kGeneralOptions = 0, kLengthUnitOptions, kAngleUnitOptions, kMeasureListOptions, kObjectOptions };

// The navigation list's width for the widest caption extent, in logical pixels: the
// extent held within 64..256, then 8 and 20 added.
int OptionNavigationWidth(int widest_caption);

class CDefOptionSheet : public QDialog {
  Q_OBJECT
 public:
  CDefOptionSheet(MeasurementState& state, int initial_page, QWidget* parent = nullptr);

  int PageCount() const;
  int ActivePage() const;
  void SetActivePage(int page);
  QString PageCaption(int page) const;
  QListWidget* Navigation() const { return navigation_; }
  QPushButton* ApplyButton() const { return apply_; }

  // Applies every page that was shown; false (that page shown) when one refuses.
  bool ApplyAll();
  void accept() override;

 public slots:
  void SetModified();

 public:
  CGeneralPage* General() const { return general_; }
  CUnitPage* LengthUnits() const { return units_; }
  CAunitPage* AngleUnits() const { return angles_; }
  CMeasureListPage* MeasureList() const { return measure_list_; }
  CPropPage* Objects() const { return objects_; }

 private:
  struct Page {
    QWidget* widget;
    std::function<bool()> apply;
    bool shown = false;
  };
  void AddPage(QWidget* widget, std::function<bool()> apply);

  MeasurementState& state_;
  QListWidget* navigation_;
  QStackedWidget* stack_;
  QPushButton* apply_;
  std::vector<Page> pages_;
  CGeneralPage* general_;
  CUnitPage* units_;
  CAunitPage* angles_;
  CMeasureListPage* measure_list_;
  CPropPage* objects_;
};

// Runs the sheet modally on `page`; after OK every measurement is marked modified and
// redrawn with the new settings.
void ShowMeasurementOptions(MeasurementState& state, int page, QWidget* parent);

}  // namespace kestrix

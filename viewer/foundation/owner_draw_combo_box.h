#pragma once
// The owner-drawn drop-down lists of the property grid: a check list for label
// contents and the pen-style and line-end pickers that draw samples.
#include <QComboBox>
#include <QStyledItemDelegate>
#include <functional>

#include "colorref.h"

class PropertyGridCtrl;

// Drop-down lists are this high at 96 DPI, scaled by the vertical DPI.
constexpr int kDropDownHeight96 = 400;
// Limits the list to the scaled height in whole rows of `rowHeight`.
void SetDropDownHeight(QComboBox* combo, int rowHeight);

// A combo box whose face shows a text of the owner's (the list's rows are not
// choices but marks, pickers draw samples, ...).
class OwnerDrawComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit OwnerDrawComboBox(QWidget* parent);
  // Rows are GetOwnerDrawItemHeight high.
  int ItemHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Draws the face's content; by default the current text.
  virtual void DrawFace(QPainter& painter, const QRect& rect);
};

class CCheckComboBox : public OwnerDrawComboBox {
  Q_OBJECT
 public:
  explicit CCheckComboBox(QWidget* parent);

  // The check is the row's data (0 or 1).
  void SetCheck(int index, bool checked);
  bool GetCheck(int index) const;
  void SetDisplayText(const QString& text);
  const QString& DisplayText() const { return displayText_; }

  // The glyph's size, taken the first time a row is drawn (empty before).
  QSize GlyphSize() const { return glyph_; }
  // Draws one row of the list.
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused);

  void showPopup() override;

 signals:
  // A row was toggled: the selection changed, then ended with OK.
  void selectionChanged(int index);
  void selectionEndedOk();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void DrawFace(QPainter& painter, const QRect& rect) override;

 private:
  QSize glyph_;
  QString displayText_;
};

// Draws its rows (and its face) as samples of the row index.
class SampleComboBox : public OwnerDrawComboBox {
  Q_OBJECT
 public:
  using SampleFn = std::function<void(QPainter&, const QRect&, COLORREF ink, COLORREF background, int index)>;
  SampleComboBox(PropertyGridCtrl* grid, SampleFn sample, QWidget* parent);
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;

 protected:
  void DrawFace(QPainter& painter, const QRect& rect) override;

 private:
  PropertyGridCtrl* grid_;
  SampleFn sample_;
};

class CComboBoxLineStyle : public SampleComboBox {
  Q_OBJECT
 public:
  CComboBoxLineStyle(PropertyGridCtrl* grid, QWidget* parent);
};

class CComboBoxLineArrow : public SampleComboBox {
  Q_OBJECT
 public:
  // Mode 1 lists only the two arrows: row i draws end type i + 1.
  CComboBoxLineArrow(PropertyGridCtrl* grid, int mode, QWidget* parent);
  int Mode() const { return mode_; }

 private:
  int mode_;
};

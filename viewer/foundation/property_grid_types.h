#pragma once
// The measurement property rows on top of the property grid: rows updated
// without flicker, fixed-choice lists, pen-style and line-end pickers, the
// label check list, segment-value lists, the colour row with the program's
// pop-up, and a row whose "..." asks the grid's owner to open a dialog.
#include <QEvent>
#include <QPointer>
#include <string>
#include <vector>

#include "color_bar_listener.h"
#include "property_grid_color_property.h"
#include "property_grid_ctrl.h"

#include "color_popup_menu_ex.h"

// Posted to the grid by an edit-dialog row's "..." button.
class PropertyGridEvent : public QEvent {
 public:
  PropertyGridEvent(QEvent::Type type, PropertyGridProperty* property) : QEvent(type), property_(property) {}
  PropertyGridProperty* Property() const { return property_; }

 private:
  PropertyGridProperty* property_;
};

class CMFCPropertyGridProperty2 : public PropertyGridProperty {
 public:
  using PropertyGridProperty::PropertyGridProperty;
  // 0, or 'X', 'Y' or 'N' on coordinate rows.
  quint64 tag = 0;
  // Only the row's own type is taken; a row being edited is edited again
  // with the new value.
  void SetValue(const QVariant& value) override;
};

class CMFCPropertyGridPropertyCombo : public CMFCPropertyGridProperty2 {
 public:
  CMFCPropertyGridPropertyCombo(const QString& name, quint64 data);
  // An integer selects the option of that index (its text becomes the value).
  void SetValue(const QVariant& value) override;
  // The option equal to the value text, -1 when none.
  int FindPropertyOptionIndex() const;

 protected:
  // Options chosen from a list as tall as the scaled drop-down height.
  QComboBox* CreateCombo(QWidget* parent) override;
};

// The values of a segmented object, as a segment-list row lists them.
class ISegmentValues {
 public:
  virtual int GetSegmentCount() const = 0;
  virtual bool GetSegmentLength(int index, double& length) const = 0;
  virtual int GetAngleCount() const = 0;
  virtual bool GetSegmentAngle(int index, double& radians) const = 0;

 protected:
  ~ISegmentValues() = default;
};

// Result-row kinds a segment list is made for.
constexpr int kResultSegmentLengths = 15;
constexpr int kResultSegmentAngles = 16;

class CMFCPropertyGridPropertySegment : public CMFCPropertyGridPropertyCombo {
 public:
  using CMFCPropertyGridPropertyCombo::CMFCPropertyGridPropertyCombo;
  // Lists up to ten values of the row's object (angles in `angleUnit`: 0 radian,
  // 1 degree, 2 the half-turn unit), "..." when there are more, and the three
  // export entries; `decimals` 0..6.
  void Fill(int kind, const ISegmentValues* object, int decimals, int angleUnit);
  // The option index of the first export entry.
  int FirstExportOption() const { return firstExport_; }

 private:
  int firstExport_ = -1;
};

struct LabelItem {
  int optionIndex = -1;
  std::string key;
  bool checked = false;
};

class CMFCPropertyGridPropertyLabel : public CMFCPropertyGridPropertyCombo {
 public:
  using CMFCPropertyGridPropertyCombo::CMFCPropertyGridPropertyCombo;

  bool AddItem(const QString& text, bool checked, const std::string& key = {});
  void SetItemCheck(const std::string& key, bool checked);
  // Sets the check of the item at `index` (in the order added).
  void SetItemCheckAt(size_t index, bool checked) {
    if (index < items_.size()) items_[index].checked = checked;
  }
  // 1 or 0, -1 when no item has the key.
  int GetItemCheck(const std::string& key) const;
  bool HasItem(const std::string& key) const;
  const std::vector<LabelItem>& Items() const { return items_; }

  // The checked texts joined with "; ", or the "none" text.
  QString FormatProperty() const override;
  bool OnEdit() override;
  bool OnUpdateValue() override;
  void OnSelectCombo() override;

 protected:
  QComboBox* CreateCombo(QWidget* parent) override;

 private:
  std::vector<LabelItem> items_;
};

class CMFCPropertyGridPropertyLineStyle : public CMFCPropertyGridProperty2 {
 public:
  CMFCPropertyGridPropertyLineStyle(const QString& name, int style, quint64 data);
  void OnDrawValue(QPainter& painter, const QRect& rect) const override;

 protected:
  QComboBox* CreateCombo(QWidget* parent) override;
};

class CMFCPropertyGridPropertyLineArrow : public CMFCPropertyGridProperty2 {
 public:
  // Mode 0: end types 0..5; mode 1: open and filled arrow; mode 2: none, open, filled.
  CMFCPropertyGridPropertyLineArrow(int mode, const QString& name, int arrow, quint64 data);
  int Mode() const { return mode_; }
  // The end type the value draws.
  int EndType() const;
  void OnDrawValue(QPainter& painter, const QRect& rect) const override;

 protected:
  QComboBox* CreateCombo(QWidget* parent) override;

 private:
  int mode_;
};

class CMFCPropertyGridPropertyEditDlg : public CMFCPropertyGridProperty2 {
 public:
  using CMFCPropertyGridProperty2::CMFCPropertyGridProperty2;
  void SetMessage(QEvent::Type message) { message_ = message; }
  QEvent::Type Message() const { return message_; }
  bool HasButton() const override { return true; }
  // Posts the message to the grid with this row.
  void OnClickButton(const QPoint& point) override;

 private:
  QEvent::Type message_ = QEvent::None;
};

class CMFCPropertyGridColorProperty2 : public PropertyGridColorProperty, private IColorBarListener {
 public:
  using PropertyGridColorProperty::PropertyGridColorProperty;
  ~CMFCPropertyGridColorProperty2() override;
  // Opens the program's colour pop-up below the row at the value column.
  void OnClickButton(const QPoint& point) override;
  CMFCColorPopupMenuEx* Popup() const { return popup_; }

 private:
  void OnColorChosen(COLORREF colour) override;
  void OnColorBarDestroyed() override;
  void OnColorDialog(bool) override {}
  QPointer<CMFCColorPopupMenuEx> popup_;
};

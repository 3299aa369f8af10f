#pragma once
// Our own property grid: groups that expand, a name and a value column, read-only
// rows, and in-place editors (line edit, drop-down list, spin box within bounds,
// date-time edit, "..." button) that a property creates over its value cell while
// it is edited. Properties are owned by their group, top-level ones by the grid.
// Everything here lives on the user-interface thread.
#include <QComboBox>
#include <QToolButton>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>
#include <memory>
#include <vector>

class PropertyGridCtrl;




class PropertyGridProperty {
 public:
  // A group (heading row that expands).
  explicit PropertyGridProperty(const QString& groupName, quint64 data = 0);
  // A value row. The value's type is the property's type; an invalid QVariant
  // leaves it open until the first SetValue.
  PropertyGridProperty(const QString& name, const QVariant& value, quint64 data = 0);
  virtual ~PropertyGridProperty();
  PropertyGridProperty(const PropertyGridProperty&) = delete;
  PropertyGridProperty& operator=(const PropertyGridProperty&) = delete;

  // Takes ownership. Answers false (and deletes it) for a value row.
  bool AddSubItem(PropertyGridProperty* child);
  int GetSubItemsCount() const { return int(children_.size()); }
  PropertyGridProperty* GetSubItem(int index) const;
  // Deletes every sub-item.
  void RemoveAllSubItems();
  PropertyGridProperty* GetParent() const { return parent_; }
  PropertyGridCtrl* GetGrid() const { return grid_; }
  bool IsGroup() const { return group_; }

  const QString& GetName() const { return name_; }
  void SetName(const QString& name);
  quint64 GetData() const { return data_; }
  void SetData(quint64 data) { data_ = data; }

  const QVariant& GetValue() const { return value_; }
  // Stores a value of the property's own type (others are ignored) without
  // repainting: a caller that sets many values updates the grid once.
  virtual void SetValue(const QVariant& value);
  // The value's type; QMetaType::UnknownType while it has none.
  int ValueType() const { return value_.typeId(); }

  // Choices offered by a drop-down list. `noDuplicates` refuses a text already there.
  bool AddOption(const QString& text, bool noDuplicates = true);
  void RemoveAllOptions() { options_.clear(); }
  int GetOptionCount() const { return int(options_.size()); }
  QString GetOption(int index) const;

  void AllowEdit(bool allow) { allowEdit_ = allow; }
  bool IsAllowEdit() const { return allowEdit_; }
  // A disabled row is shown greyed and never edited.
  void Enable(bool enable);
  bool IsEnabled() const { return enabled_; }
  // Integer values edit in a spin box within [minimum, maximum].
  void EnableSpinControl(bool enable, int minimum, int maximum);
  bool HasSpinControl() const { return spin_; }
  int SpinMinimum() const { return spinMin_; }
  int SpinMaximum() const { return spinMax_; }

  void Expand(bool expand = true);
  bool IsExpanded() const;
  bool IsInPlaceEditing() const;
  QTreeWidgetItem* Item() const { return item_.get(); }
  // The value cell in viewport coordinates; empty when the row is not shown.
  QRect GetValueRect() const;
  QRect GetRect() const;

  // The value as text (Booleans by the grid's texts).
  virtual QString FormatProperty() const;
  // The value's text becomes the value cell's accessible text (set with every value).
  void ShowValueToAssistiveTechnology();
  // Paints the value cell.
  virtual void OnDrawValue(QPainter& painter, const QRect& rect) const;
  // True when the row shows a "..." button while edited.
  virtual bool HasButton() const { return false; }
  virtual void OnClickButton(const QPoint& point);

  // In-place editing. OnEdit opens the controls; OnUpdateValue takes their
  // content into the value (and tells the grid when it changed); OnEndEdit
  // destroys them.
  virtual bool OnEdit();
  virtual bool OnUpdateValue();
  virtual void OnEndEdit();
  // A choice was made in the drop-down list.
  virtual void OnSelectCombo();
  // The drop-down list of this property; null when it cannot be made.
  virtual QComboBox* CreateCombo(QWidget* parent);
  // The in-place edit; null when the value is not typed.
  virtual QWidget* CreateInPlaceEdit(QWidget* parent);

  QComboBox* InPlaceCombo() const { return combo_; }
  QWidget* InPlaceEdit() const { return edit_; }
  QToolButton* InPlaceButton() const { return button_; }
  // The text the in-place controls show now.
  QString InPlaceText() const;

 protected:
  // A value that displays as a list of options (Booleans and option lists).
  bool IsList() const;
  // Called by the grid when the property joins it.
  virtual void OnAttached() {}
  // Tells the grid the user changed the value (after any edit in progress ended).
  void NotifyChanged();

 private:
  friend class PropertyGridCtrl;
  void Attach(PropertyGridCtrl* grid, QTreeWidgetItem* parentItem);
  QVariant ValueFromText(const QString& text) const;

  QString name_;
  QVariant value_;
  quint64 data_ = 0;
  bool group_ = false;
  bool allowEdit_ = true;
  bool enabled_ = true;
  bool spin_ = false;
  int spinMin_ = 0;
  int spinMax_ = 0;
  QStringList options_;
  PropertyGridProperty* parent_ = nullptr;
  PropertyGridCtrl* grid_ = nullptr;
  std::vector<std::unique_ptr<PropertyGridProperty>> children_;
  std::unique_ptr<QTreeWidgetItem> item_;
  QPointer<QComboBox> combo_;
  QPointer<QWidget> edit_;
  QPointer<QToolButton> button_;
};

class PropertyGridCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit PropertyGridCtrl(QWidget* parent = nullptr);
  ~PropertyGridCtrl() override;

  // Takes ownership.
  void AddProperty(PropertyGridProperty* property);
  void RemoveAll();
  int GetPropertyCount() const { return int(properties_.size()); }
  PropertyGridProperty* GetProperty(int index) const;
  // The property (at any depth) whose data word is `data`, or null.
  PropertyGridProperty* FindItemByData(quint64 data) const;
  PropertyGridProperty* PropertyOfItem(const QTreeWidgetItem* item) const;

  void SetBooleanLabels(const QString& trueText, const QString& falseText);
  const QString& TrueText() const { return trueText_; }
  const QString& FalseText() const { return falseText_; }

  // Text and background colours of the value cells; invalid = the palette's.
  void SetCustomColors(const QColor& background, const QColor& text);
  // The same, and the group rows' background and text (invalid = the palette's).
  void SetCustomColors(const QColor& background, const QColor& text, const QColor& groupBackground,
                       const QColor& groupText);
  QColor GroupBackgroundColor() const { return groupBackground_; }
  QColor GroupTextColor() const { return groupText_; }
  QColor TextColor() const;
  QColor BackgroundColor() const;

  int NameColumnWidth() const { return columnWidth(0); }

  // Starts editing `property` in place (selects it); false when it cannot be edited.
  bool EditItem(PropertyGridProperty* property);
  // Ends the edit in progress; `commit` takes the controls' value first.
  void EndEditItem(bool commit = true);
  PropertyGridProperty* GetCurSel() const;
  PropertyGridProperty* EditedProperty() const { return edited_; }

  // A property tells the grid that its value changed through the user.
  virtual void OnPropertyChanged(PropertyGridProperty* property);

  // Places the in-place controls of the edited property over its value cell.
  void LayoutInPlaceControls();

 signals:
  void propertyChanged(PropertyGridProperty* property);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class PropertyGridProperty;
  PropertyGridProperty* FindIn(const std::vector<std::unique_ptr<PropertyGridProperty>>& list, quint64 data) const;
  // A property's value changed through the user; told after any edit in progress ended.
  void PropertyValueChanged(PropertyGridProperty* property);

  std::vector<std::unique_ptr<PropertyGridProperty>> properties_;
  PropertyGridProperty* edited_ = nullptr;
  bool ending_ = false;
  PropertyGridProperty* changedWhileEnding_ = nullptr;
  QString trueText_ = QStringLiteral("True");
  QString falseText_ = QStringLiteral("False");
  // Paints a group row in the group colours; ColourGroups does every group of `list`
  // at any depth.
  void PaintGroupItem(QTreeWidgetItem& item) const;
  void ColourGroups(const std::vector<std::unique_ptr<PropertyGridProperty>>& list) const;

  QColor background_;
  QColor text_;
  QColor groupBackground_;
  QColor groupText_;
};

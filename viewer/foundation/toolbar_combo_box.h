#pragma once
// A combo box on a toolbar, for a command. Its tooltip is the command's
// registered text, else the frame's tooltip for the command; it is drawn in the
// theme colours.
#include <QComboBox>
#include <QString>

// A main window that supplies tooltips for toolbar buttons it knows.
class IFrameToolTips {
 public:
  virtual QString ToolBarButtonToolTip(unsigned commandId) const = 0;

 protected:
  ~IFrameToolTips() = default;
};

class CMFCToolBarComboBoxButtonTooltip : public QComboBox {
  Q_OBJECT
 public:
  CMFCToolBarComboBoxButtonTooltip(unsigned commandId, QWidget* parent = nullptr);

  unsigned CommandId() const { return commandId_; }
  // Empty when neither the toolbar nor the frame has one.
  QString CustomTooltip() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  unsigned commandId_;
};

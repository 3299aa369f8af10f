/*
 * Finds the tooltip of a toolbar combo box and paints the box in the theme colours. A hover event
 * asks CustomTooltip, which looks in the map the toolbars fill and then asks the frame two parents
 * up.
 */
#include "toolbar_combo_box.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "tooltip_text.h"
#include "viewer_globals.h"
#include "visual_style.h"

CMFCToolBarComboBoxButtonTooltip::CMFCToolBarComboBoxButtonTooltip(unsigned commandId, QWidget* parent)
    : QComboBox(parent), commandId_(commandId) {
  setObjectName(QString::number(commandId));
}

QString CMFCToolBarComboBoxButtonTooltip::CustomTooltip() const {
  const auto& map = Globals().ToolbarTooltips;
  if (const auto it = map.find(commandId_); it != map.end()) return it->second;
  // The toolbar's parent frame, when it knows the command.
  const QWidget* toolbar = parentWidget();
  const QWidget* frame = toolbar ? toolbar->parentWidget() : nullptr;
  // The cast gives null both for a missing frame and for one that does not supply tooltips, so one
  // test covers both.
  if (const auto* tips = dynamic_cast<const IFrameToolTips*>(frame)) return tips->ToolBarButtonToolTip(commandId_);
  return {};
}

bool CMFCToolBarComboBoxButtonTooltip::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    ShowTooltipText(static_cast<QHelpEvent*>(event), CustomTooltip(), this);
    // Returning here keeps QComboBox from showing its own tooltip over this one.
    return true;
  }
  return QComboBox::event(event);
}

void CMFCToolBarComboBoxButtonTooltip::paintEvent(QPaintEvent*) {
  // QComboBox's own painting, with the theme's colours in the option's palette.
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The disabled group is left as initStyleOption set it. Colours are read at each paint, so a new
  // look shows at the next repaint.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
      option.palette.setColor(group, role, ToQColor(GetThemeBackColor()));
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      option.palette.setColor(group, role, ToQColor(GetThemeTextColor()));
  }
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

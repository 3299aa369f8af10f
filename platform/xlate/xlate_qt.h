// Qt side of the language tables. Dialogs built in code name each control by its
// control id (objectName "1039") and take every text from the table; menu actions
// name themselves by their command id (objectName "57664"), and so do the actions
// of popups that have an id of their own.
#pragma once

#include <QString>

#include "xlate.h"
#include "xlate_format.h"

class QWidget;

// Sets the window title from the template's "caption" and the text of every
// descendant whose objectName is a control id the template holds: the "text"
// property where the widget has one (labels, buttons, edits), else "title" (group
// boxes). Controls without an entry keep their text.
void xlate_dialog(QWidget* dialog, const char* templ);

// Sets the text of every action of `menu` (a QMenu, a QMenuBar or any widget with
// actions), and of the actions of its popups, whose command id the table holds.
void xlate_menu(QWidget* menu);

// xlate_string as a QString.
QString xlate_qstring(const char* key);

// xlate_format as a QString.
template <class... Args>
QString xlate_qformat(const char* key, const Args&... args) {
  return QString::fromStdString(xlate_format(key, args...));
}

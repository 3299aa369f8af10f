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

namespace xlate::detail {
// QString arguments go in as UTF-8 text; everything else as it is.
template <class T>
const T& qt_arg(const T& v) {
  return v;
}
inline std::string qt_arg(const QString& v) { return v.toStdString(); }
}  // namespace xlate::detail

// xlate_format as a QString; QString arguments are accepted where a "%s" reads.
template <class... Args>
QString xlate_qformat(const char* key, const Args&... args) {
  return QString::fromStdString(xlate_format(key, xlate::detail::qt_arg(args)...));
}

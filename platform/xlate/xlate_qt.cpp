/*
 * Puts table texts into Qt widgets, using each object's name as the lookup key. xlate_dialog sets
 * the window title and the child controls, and xlate_menu follows actions into their popups. Where
 * the lookup gives null, the widget keeps the text it has.
 */
#include "xlate_qt.h"

#include <QAction>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

namespace {

// Sets the first writable property of the two, so a group box, which has a title but no text, is
// covered as well.
void set_text_property(QObject* object, const QString& text) {
  const QMetaObject* meta = object->metaObject();
  for (const char* name : {"text", "title"}) {
    const int index = meta->indexOfProperty(name);
    if (index >= 0 && meta->property(index).isWritable()) {
      object->setProperty(name, text);
      return;
    }
  }
}

void translate_actions(QWidget* widget, QList<QWidget*>& seen) {
  if (seen.contains(widget)) return;  // a popup reachable twice, or a cycle
  // Recorded before the recursion, so a popup that leads back here ends at the check above.
  seen.push_back(widget);
  for (QAction* action : widget->actions()) {
    const QByteArray id = action->objectName().toUtf8();
    if (!id.isEmpty()) {
      if (const char* text = xlate_menu_text(id.constData())) action->setText(QString::fromUtf8(text));
    }
    if (QMenu* popup = action->menu()) translate_actions(popup, seen);
  }
}

}  // namespace

void xlate_dialog(QWidget* dialog, const char* templ) {
  if (dialog == nullptr || templ == nullptr) return;
  if (const char* caption = xlate_dialog_text(templ, "caption"))
    dialog->setWindowTitle(QString::fromUtf8(caption));
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    const QByteArray id = child->objectName().toUtf8();
    // "caption" is the key of the window title, so a child with that name must not receive it.
    if (id.isEmpty() || id == "caption") continue;
    if (const char* text = xlate_dialog_text(templ, id.constData()))
      set_text_property(child, QString::fromUtf8(text));
  }
}

void xlate_menu(QWidget* menu) {
  if (menu == nullptr) return;
  QList<QWidget*> seen;
  translate_actions(menu, seen);
}

QString xlate_qstring(const char* key) { return QString::fromUtf8(xlate_string(key)); }

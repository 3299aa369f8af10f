/*
 * Turns an errno or a Win32 code into a text and shows it as a warning. An errno is first mapped
 * to a Win32 code, whose text comes from strerror, and a generic line takes over where there is
 * none. The Show functions pass on what the text functions compose, so text and box agree.
 */
#include "error_boxes.h"

#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include "win/hresult.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Becomes null by itself when the owner is destroyed, so no box gets a dangling parent.
QPointer<QWidget> g_owner;

QString Generic() { return xlate_qstring("ids_errgeneric"); }

QString Hex(uint32_t code) { return QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0')); }

QString Bounded(QString text) {
  // Cuts from the end, so an overlong prefix pushes out the code.
  text.truncate(kErrorBoxMaxChars);
  return text;
}

void Show(const QString& text) { ShowMessageBox(g_owner, text, MessageIcon::Warning); }

}  // namespace

QString GetSystemErrorText(uint32_t code) {
  // Negative means the code has no errno; 0 is a valid result with a text of its own.
  const int error_number = win::ErrnoFromWin32Error(code);
  if (error_number < 0) return {};
  const QString text = QString::fromLocal8Bit(std::strerror(error_number));
  return text.isEmpty() ? QString() : text + QLatin1Char('\n');
}

QString LastErrorBoxText(int error_number) {
  if (error_number == 0) return Bounded(Generic());
  return SystemErrorBoxText(win::Win32ErrorFromErrno(error_number));
}

QString SystemErrorBoxText(uint32_t code) {
  const QString system = GetSystemErrorText(code);
  return Bounded(system.isEmpty() ? Generic() + QLatin1Char('\n') + Hex(code) : system + Hex(code));
}

QString PrefixedSystemErrorBoxText(uint32_t code, const QString& prefix) {
  const QString system = GetSystemErrorText(code);
  const QString body = system.isEmpty() ? Generic() + QLatin1Char('\n') : system;
  return Bounded(prefix + QLatin1Char('\n') + body + Hex(code));
}

void SetErrorBoxOwner(QWidget* owner) { g_owner = owner; }

void ShowLastErrorBox() {
  // Copied before anything else runs, as building the text may change errno.
  const int error_number = errno;
  Show(LastErrorBoxText(error_number));
}

void ShowSystemErrorBox(uint32_t code) { Show(SystemErrorBoxText(code)); }

void ShowErrnoErrorBox(int error_number) { ShowSystemErrorBox(win::Win32ErrorFromErrno(error_number)); }

void ShowPrefixedSystemErrorBox(uint32_t code, const QString& prefix) {
  Show(PrefixedSystemErrorBoxText(code, prefix));
}

}  // namespace kestrix

/*
 * Picks the openable files out of the program's arguments and hands them one by one to
 * OpenDocumentFile, in the order given. An argument passes on its name alone, which is put first
 * to the image library and then to a short suffix list for the edition; the test does not look at
 * the disk. Two further helpers recognise URLs and find the tab already showing a path.
 */
#include "command_line_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

#include "main_frame.h"
#include "open_documents.h"
#include "open_image_views.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

#include "rastio/rastio.h"

namespace kestrix {
namespace {

constexpr std::array kStandardExtras = {".tft"};
// Both spellings are needed: a name ending in .fits does not end in .fit.
constexpr std::array kAstronomyExtras = {".ser", ".fit", ".fits"};

template <size_t N>
bool EndsWithAny(const QString& argument, const std::array<const char*, N>& suffixes) {
  for (const char* s : suffixes)
    if (argument.endsWith(QLatin1String(s), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

bool PassesCommandLineFileTest(const QString& argument, Edition edition) {
  if (Rastio_GetExtFmt(argument.toUtf8().constData()) != 0) return true;
  return edition == Edition::kStandard ? EndsWithAny(argument, kStandardExtras)
                                       : EndsWithAny(argument, kAstronomyExtras);
}

QStringList CommandLineFiles(const QStringList& arguments, Edition edition) {
  QStringList files;
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (PassesCommandLineFileTest(arguments[i], edition)) files.append(arguments[i]);
  return files;
}

bool IsUrl(const QString& text) {
  // Anchored at the start and needing both slashes, so C:/a.png is not a URL.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  return scheme.match(text).hasMatch();
}

QWidget* FindFrameShowing(const CMainFrame& frame, const QString& path) {
  // A listed view's frame is the tab that holds it.
  const OpenImageViews* views = OpenImageViews::Current();
  const QWidget* view = views ? views->FindShowing(path) : nullptr;
  const TabGroupArea* area = frame.TabGroups();
  for (int g = 0; g < area->GroupCount(); ++g)
    for (int i = 0; i < area->Group(g)->count(); ++i) {
      QWidget* child = area->Group(g)->widget(i);
      // The view may be the tab's widget itself or lie deeper inside it; when no view was found,
      // the path property alone decides.
      if (view && (child == view || child->isAncestorOf(view))) return child;
      if (child->property("path").toString().compare(path, Qt::CaseInsensitive) == 0) return child;
    }
  return nullptr;
}

void OpenCommandLineFiles(CMainFrame* frame, const QStringList& arguments, Edition edition) {
  for (const QString& path : CommandLineFiles(arguments, edition)) OpenDocumentFile(frame, path);
}

}  // namespace kestrix

/*
 * Shows the properties of one file, through the desktop's file manager when it is there and takes
 * the request, else in a modal dialog. The dialog fills its rows once, in the constructor, with
 * the picture's size from the caller or from opening the file. Each value label has its row's id
 * as object name, and Value() finds the text again by that name.
 */
#include "browse_file_ops_properties.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "browse_file_ops.h"
#include "rastio/rastio.h"
#include "view/view_file_commands.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The picture's size as Rastio reads it; nothing for a file it cannot open.
std::optional<QSize> ReadPictureSize(const QString& path) {
  ImageInfo info{};
  BITMAPINFOHEADER* dib = Rastio_Open(QFile::encodeName(path).constData(), &info);
  if (!dib) return std::nullopt;
  // A DIB stored top-down has a negative height: a biHeight of -480 gives 480.
  const QSize size(dib->biWidth, std::abs(dib->biHeight));
  Rastio_Free(dib);
  return size;
}

QString TimeText(const QDateTime& time) {
  // Some file systems keep no creation time; the time is then invalid and its row stays empty.
  return time.isValid() ? QLocale().toString(time, QLocale::LongFormat) : QString();
}

}  // namespace

CBrowsePropertiesDlg::CBrowsePropertiesDlg(const QString& path, std::optional<QSize> picture, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Properties"));
  const QFileInfo file(path);
  if (!picture) picture = ReadPictureSize(path);
  const QString pictureText = picture ? QStringLiteral("%1 %2 %3").arg(picture->width()).arg(xlate_qstring("ids_mul")).arg(picture->height())
                                      : QString();
  const struct {
    int id;
    const char* label;
    QString value;
  } rows[] = {
      {kPath, "Path:", file.absoluteFilePath()},
      {kSize, "Size:", file.exists() ? QLocale().toString(file.size()) : QString()},
      {kModified, "Modified:", TimeText(file.lastModified())},
      {kCreated, "Created:", TimeText(file.birthTime())},
      {kPicture, "Picture:", pictureText},
  };
  auto* form = new QFormLayout;
  for (const auto& row : rows) {
    auto* label = new QLabel(QString::fromUtf8(row.label), this);
    // The caption of row 1002 is named 1102, so a search for 1002 finds only the value.
    label->setObjectName(QString::number(row.id + 100));
    auto* value = new QLabel(row.value, this);
    value->setObjectName(QString::number(row.id));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, value);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Runs last, when the title, the labels and the button are there to be translated.
  xlate_dialog(this, "IDD_BROWSE_PROPERTIES");
}

QString CBrowsePropertiesDlg::Value(int id) const {
  const auto* label = findChild<QLabel*>(QString::number(id));
  return label ? label->text() : QString();
}

void ShowBrowseProperties(QWidget* owner, const QString& path, std::optional<QSize> picture) {
  if (FileManagerAvailable() && ShowFileProperties(path)) return;
  CBrowsePropertiesDlg dialog(path, picture, owner);
  dialog.exec();
}

}  // namespace kestrix

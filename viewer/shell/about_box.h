// The about box: product line, version, build stamp, compatibility, rights notice,
// contact lines and a link, all assembled from the branding values, the program's
// version and the language texts; it offers the updater's install button and copies
// its texts on Ctrl+C. Controls are placed as on the original template, widened and
// moved where their texts need more room at the current font and DPI; hiding the
// contact lines moves the link up and shortens the dialog by their height.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "about_texts.h"

class QLabel;
class QPushButton;

namespace kestrix {

// The brand's rights years: the first, and the last when the build date gives none.
inline constexpr int kRightsFirstYear = 2011;
inline constexpr int kRightsLastYear = 2026;

// The year of a compiler date ("Mmm dd yyyy"), else kRightsLastYear.
int RightsLastYear(const char* buildDate);
// The rights notice of the brand's company for the years up to `lastYear`.
QString RightsNotice(const std::string& company, int lastYear);

// The build's date ("Mmm dd yyyy") and time ("hh:mm:ss") as the compiler gave them.
const char* ProgramBuildDate();
const char* ProgramBuildTime();

struct AboutInputs {
  AboutBranding branding;
  std::string version;   // the program's version text
  std::string language;  // the user-interface language in use
  QString rightsNotice;
  QString buildDate, buildTime;
  // The updater's ready setup: its version, empty when there is none.
  std::function<std::string()> readyUpdateVersion;
  // The install command (verifies the setup again and shows its package).
  std::function<void(QWidget* parent)> installUpdate;
};

// The inputs of the program's own about box.
AboutInputs ProgramAboutInputs(AboutBranding branding, std::string version, std::string language);

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 134;

  CAboutDlg(AboutInputs inputs, QWidget* parent = nullptr);

  // The control with that id (objectName), or null.
  QWidget* Control(int id) const;
  QString ControlText(int id) const;
  // What Ctrl+C puts on the clipboard.
  QString CopyText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void LayOutControls();

  AboutInputs inputs_;
};

}  // namespace kestrix

#pragma once
// The preferences page of the astronomy targets: the list of names that the main
// toolbar's target box offers, with Add, Remove, Up, Down, Import and Export. The page
// edits a copy; OK hands the copy to the program. The target file and the program's
// list are the shell's, reached through the page's services.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CNameDlg;
class QPushButton;
class QTreeWidget;

namespace kestrix {

struct TargetPageServices {
  // Reads a target file (false: refused, `names` untouched) and writes one (false:
  // nothing written).
  std::function<bool(const QString& path, QStringList* names)> readFile{};
  std::function<bool(const QString& path, const QStringList& names)> writeFile{};
  // The page's list becomes the program's (saved and shown in the toolbar's box).
  std::function<void(const QStringList& names)> apply{};
  // The file dialogs (`save`: the export's); empty text: cancelled. Empty: the
  // program's own dialogs.
  std::function<QString(QWidget* parent, bool save)> chooseFile{};
  // The name dialog; none when cancelled. Empty: the program's own dialog.
  std::function<std::optional<QString>(QWidget* parent)> askName{};
};

// The name dialog of Add: "IDD_NAME" titled "ids_target", OK only for a name that is
// not blank once trimmed; no length limit.
std::unique_ptr<CNameDlg> MakeTargetNameDlg(QWidget* parent);

class CTargetPage : public QWidget {
  Q_OBJECT
 public:
  CTargetPage(QStringList names, TargetPageServices services, QWidget* parent = nullptr);

  const QStringList& Names() const { return names_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;

  void OnAdd();
  void OnRemove();
  void OnUp();
  void OnDown();
  void OnImport();
  void OnExport();
  // Hands the list to the program.
  bool OnApply();

 signals:
  void Modified();

 private:
  void Fill(int selected);
  void UpdateButtons();
  int SingleSelection() const;  // -1 unless exactly one row is selected
  void Swap(int row, int other);

  QStringList names_;
  TargetPageServices services_;
  QTreeWidget* list_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* up_;
  QPushButton* down_;
  QPushButton* import_;
  QPushButton* export_;
};

}  // namespace kestrix

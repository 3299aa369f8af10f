#pragma once
// The option tree's date and IP-address editors.
#include <QDateEdit>
#include <QWidget>
#include <array>

class QLineEdit;

class CTreeOptionsDateCtrl : public QDateEdit {
  Q_OBJECT
 public:
  explicit CTreeOptionsDateCtrl(QWidget* parent = nullptr);
  // The locale's short date; empty for an invalid date.
  static QString FormatDate(const QDate& date, const QLocale& locale = QLocale());
  // True for this control and the windows it owns (its drop-down calendar).
  bool IsOwnWindow(const QWidget* window) const;
};

// Four fields of 0..255, the most significant first.
class CTreeOptionsIPAddressCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CTreeOptionsIPAddressCtrl(QWidget* parent = nullptr);
  static QString FormatAddress(quint32 address);
  void SetAddress(quint32 address);
  // The address and the number of fields that hold a number.
  int GetAddress(quint32& address) const;
  bool IsOwnWindow(const QWidget* window) const;
  QLineEdit* Field(int i) const { return fields_[size_t(i)]; }

 private:
  std::array<QLineEdit*, 4> fields_;
};

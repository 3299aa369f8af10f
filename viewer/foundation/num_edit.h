#pragma once
// An edit that takes only a number within a range and shows as many decimals as
// the values it has shown. Numbers are read and shown in the C-locale form in
// every language, so what is typed and what is shown agree. Invalid typing is
// undone at once; with the clear-invalid flag the user is also told why.
#include <QLineEdit>
#include <cstdint>

class CNumEdit : public QLineEdit {
  Q_OBJECT
 public:
  // Check codes of IsValid and Verify.
  enum Check { Valid = 0, OutOfRange = 1, NotANumber = 2, SignOnly = 3 };

  explicit CNumEdit(QWidget* parent = nullptr);

  virtual void ChangeAmount(int steps);
  virtual float GetDelta() const;
  virtual void SetDelta(float step);
  virtual void GetRange(float& minimum, float& maximum) const;
  virtual void SetRange(float minimum, float maximum);
  virtual int GetClearInvalid() const;
  virtual void SetClearInvalid(int flag);
  virtual int Verify(const QString& text);
  virtual int IsValid();
  // False, text unchanged, when the value lies outside the range.
  virtual bool SetValue(float value);
  // The number shown when the text checks 0, otherwise the minimum.
  virtual float GetValue();
  virtual QByteArray ConstructFormat(float value);

  int Decimals() const { return decimals_; }

  static const char* const kOutOfRangeText;
  static const char* const kNotANumberText;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The check without telling the user.
  int CheckText(const QString& text, float* number) const;
  int Report(int code);
  void UpdateDecimals(float value);

  uint8_t decimals_ = 0;
  int clearInvalid_ = 0;
  float step_ = 1.0f;
  float minimum_;
  float maximum_;
};

// Parses a finite decimal number in C-locale form ([+-]digits[.digits][e[+-]digits],
// blanks around it allowed); false for anything else, "nan", "inf" and hexadecimal
// forms included.
bool ParseDecimalNumber(const QString& text, double* value);

// Value lists over arbitrary texts: a stored text split and joined again is the same
// text, and values that the stored form can hold (the ones the value dialog accepts)
// join and split back to the same values.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "db_schema.h"

namespace {

// Each value on its own: the form writes ";" as "$$", so "$$" in a value cannot survive.
bool Keepable(const QString& value) { return SplitValueList(JoinValueList({value})) == QStringList{value}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  // As another client may have stored it.
  const QStringList split = SplitValueList(text);
  if (JoinValueList(split) != text) abort();
  if (text.isEmpty() != split.isEmpty()) abort();
  // As the dialog builds it: the input's lines are the values.
  QStringList values = text.split(u'\n');
  // One empty value and no value share the empty text: an empty input is no values.
  if (values.size() == 1 && values.front().isEmpty()) values.clear();
  bool keepable = true;
  for (const QString& v : values) keepable = keepable && Keepable(v);
  if (keepable && SplitValueList(JoinValueList(values)) != values) abort();
  return 0;
}

// The program's own binding of the sibling library (BindVarnix) against the built
// libvarnix.so: every name the program binds is there.
#include "library_binding.h"

#include <gtest/gtest.h>

#include <QString>

namespace kestrix {
namespace {

TEST(VarnixBinding, TheProgramsBindingFindsEveryEntryPoint) {
  QString message;
  const auto varnix = BindVarnix(QString::fromUtf8(KX_SDK_DIR) + QStringLiteral("/libvarnix.so"), &message);
  ASSERT_TRUE(varnix.has_value()) << message.toStdString();
  EXPECT_EQ(varnix->library.prefix, "Varnix");
  for (size_t i = 0; i < varnix->entries.size(); ++i) {
    EXPECT_NE(varnix->entries[i], nullptr) << kVarnixNames[i];
    EXPECT_EQ(varnix->entries[i], varnix->library.Plain((std::string("Varnix_") + kVarnixNames[i]).c_str()))
        << kVarnixNames[i];
  }
}

}  // namespace
}  // namespace kestrix

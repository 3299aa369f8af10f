/*
 * Checks format_signature from both sides, with one table of accepted formats and the kinds they
 * read and one list of formats that must give nullopt.
 */
#include "printf_conversions.h"

#include <gtest/gtest.h>

namespace {

using xlate::ArgKind;
using xlate::format_signature;
using xlate::FormatSignature;

struct Case {
  const char* text;
  // An empty signature is a valid result for a text that reads nothing, and it compares unequal to
  // nullopt.
  std::optional<FormatSignature> expected;
};

constexpr auto I = ArgKind::Int;
// This is the 64-bit kind, not printf's L length, which the second test expects to be refused.
constexpr auto L = ArgKind::Int64;
constexpr auto D = ArgKind::Double;
constexpr auto S = ArgKind::String;
constexpr auto P = ArgKind::Pointer;

TEST(FormatSignature, ReadsTheArgumentKindsOfEachConversion) {
  // In "%*d and %.*s" each '*' adds an Int before its value, hence I, I, I, S. The five flags in
  // "%+ #'05d" add nothing.
  const Case cases[] = {
      {"no conversions at all", FormatSignature{}},
      {"100%% done", FormatSignature{}},
      {"between %d and %d", FormatSignature{I, I}},
      {"%u %s %u", FormatSignature{I, S, I}},
      {"%s: %hhu, %hhu, %hhu", FormatSignature{S, I, I, I}},
      {"%s: %.1f%%", FormatSignature{S, D}},
      {"%-8.3e|%G|%a", FormatSignature{D, D, D}},
      {"%ld %llu %zu %jd %td", FormatSignature{L, L, L, L, L}},
      {"0x%08x %X %o %i %c", FormatSignature{I, I, I, I, I}},
      {"%*d and %.*s", FormatSignature{I, I, I, S}},
      {"at %p", FormatSignature{P}},
      {"%+ #'05d", FormatSignature{I}},
  };
  for (const auto& c : cases) EXPECT_EQ(format_signature(c.text), c.expected) << c.text;
}

TEST(FormatSignature, RefusesFormsATableMustNotUse) {
  // "%I64d" fails at the 'I', which is taken for the conversion letter, and "%5.2" fails because
  // the text ends before one.
  for (const char* text : {
           "written %n",       // writes through an argument
           "%1$s and %2$d",    // positional: reorders the reads
           "%ls",              // wide string
           "%lc",              // wide character
           "%Lf",              // long double
           "%I64d",            // Windows length
           "%S", "%C",         // Windows wide forms
           "unfinished %",     // nothing after '%'
           "unfinished %5.2",  // no conversion
           "%y",               // unknown conversion
           "%hf",              // short double does not exist
       }) {
    EXPECT_EQ(format_signature(text), std::nullopt) << text;
  }
}

}  // namespace

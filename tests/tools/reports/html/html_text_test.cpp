/*
 * Runs each case through one of three functions that append a text to HTML, and compares the whole
 * result. They differ in how they read bytes: ride text as code page 437, names as UTF-8 with
 * other bytes as code page 437, and plain text as UTF-8 with a replacement character for what is
 * broken.
 */
#include "tools/reports/html/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velotrak {
namespace {

struct Case {
  const char* name;
  // A std::string, not a char pointer, so that an input can hold a NUL byte.
  std::string input;
  std::string expected;
  void (*append)(std::string&, std::string_view);
};

class HtmlTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(HtmlTextCases, EscapesAndConverts) {
  std::string out;
  GetParam().append(out, GetParam().input);
  EXPECT_EQ(out, GetParam().expected);
}

// The name of a case becomes part of its test's name, so it must be unique and hold no spaces or
// punctuation. In BrokenUtf8IsReplaced the unfinished sequence E2 82 gives two replacement
// characters, one for each byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlTextCases,
    // clang-format off
    ::testing::Values(
        Case{"Markup", "<script>alert(\"x\")</script> & 'y'",
             "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;", append_html_text},
        Case{"ReferenceStaysText", "&amp;", "&amp;amp;", append_html_text},
        Case{"RideTextIsCodePage437", "Caf\x82 \x01", "Caf\xC3\xA9 \xE2\x98\xBA", append_html_ride_text},
        Case{"NulIsABlank", std::string("a\0b", 3), "a b", append_html_ride_text},
        Case{"DeleteIsItsSymbol", "a\x7F", "a\xE2\x8C\x82", append_html_ride_text},
        Case{"NameKeepsUtf8", "V\xC3\xA9lo<1>.dat", "V\xC3\xA9lo&lt;1&gt;.dat", append_html_name},
        Case{"NameOtherBytesAreCodePage437", "B\x82", "B\xC3\xA9", append_html_name},
        Case{"C1ControlIsReplaced", "a\xC2\x85", "a\xEF\xBF\xBD", append_html_text},
        Case{"NoncharacterIsReplaced", "\xEF\xBF\xBE", "\xEF\xBF\xBD", append_html_text},
        Case{"BrokenUtf8IsReplaced", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD", append_html_text},
        Case{"TabIsItsSymbol", "a\tb", "a\xE2\x97\x8B" "b", append_html_text}),
    [](const ::testing::TestParamInfo<Case>& case_info) { return std::string(case_info.param.name); });
// clang-format on

}  // namespace
}  // namespace velotrak

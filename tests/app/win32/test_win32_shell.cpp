// The Windows shell's own pieces that the driven test cannot reach with typed input:
// text beyond ASCII at the UTF-16 boundary, the program's title from its path with
// the system's lower case, and the test log's escaping.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/win32/application_title.hpp"
#include "app/win32/window_log.hpp"
#include "runtime/wide_text.hpp"
#include "tests/support/files.hpp"

namespace {

using namespace kalvenor::app::win32;
using kalvenor::utf8_from_wide;
using kalvenor::wide_from_utf8;

TEST(WideText, NamesBeyondAsciiRoundTrip) {
    const std::string utf8 = "C:\\Daten\\\xC3\xA9t\xC3\xA9 \xCE\xA9mega \xF0\x9F\x98\x80.bin";
    const std::wstring wide = wide_from_utf8(utf8);
    EXPECT_EQ(wide, L"C:\\Daten\\\u00E9t\u00E9 \u03A9mega \U0001F600.bin");
    EXPECT_EQ(utf8_from_wide(wide), utf8);
    EXPECT_EQ(wide_from_utf8(""), L"");
    EXPECT_EQ(utf8_from_wide(L""), "");
    // A byte that starts no character becomes the replacement character.
    EXPECT_EQ(wide_from_utf8("a\xFF"
                             "b"),
              L"a\uFFFDb");
}

// The rule itself is the toolkit-free suite's; here the shell's file name from a
// path with either slash, and the system's lower case beyond ASCII.
TEST(ApplicationTitle, FromTheProgramPathWithTheSystemsLowerCase) {
    const struct {
        const wchar_t* path;
        const char* title;
    } cases[] = {
        {L"D:\\a.b\\Kal.Venor.exe", "Kal"},
        {L"D:/x/Tool", "Tool"},
        {L"E:\\\u00C4\u00D6\u00DC.exe", "\xC3\x84\xC3\xB6\xC3\xBC"},  // "ÄÖÜ" gives "Äöü"
    };
    for (const auto& c : cases)
        EXPECT_EQ(title_from_program_path(c.path), c.title);
}

TEST(WindowLog, OneEscapedLinePerCallOnlyWhenAsked) {
    const kalvenor::test::ScratchFolder dir;
    const std::filesystem::path path = dir.path() / L"\u00E9t\u00E9.log";
    ASSERT_EQ(_wputenv_s(L"KALVENOR_TEST_WINDOW_LOG", path.c_str()), 0);
    {
        WindowLog log = WindowLog::from_environment();
        log.write({"", "tab\there", "back\\slash", "BIN file: x\r\nline 2\r\n"});
        log.write({"ready"});
    }
    EXPECT_EQ(kalvenor::test::read_text(path),
              "\ttab\\there\tback\\\\slash\tBIN file: x\\r\\nline 2\\r\\n\nready\n");

    ASSERT_EQ(_wputenv_s(L"KALVENOR_TEST_WINDOW_LOG", L""), 0);
    WindowLog none = WindowLog::from_environment();
    none.write({"nothing"});  // no file, nothing written, no failure
    EXPECT_EQ(kalvenor::test::read_text(path).find("nothing"), std::string::npos);
}

}  // namespace

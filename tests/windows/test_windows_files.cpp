// The Windows forms of the core's file access: bytes read as they are, which file a
// path leads to, paths and names as Windows resolves them, the all-or-nothing output
// and names outside ASCII.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "matrix/file_bytes.hpp"
#include "runtime/path_text.hpp"
#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"
#include "runtime/system_path.hpp"
#include "tests/support/files.hpp"
#include "tests/windows/held_file.hpp"

namespace kalvenor {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// A whole output in the order AtomicOutput needs: open, write, commit. Without the commit the
// target would stay as it was.
void write_output(const fs::path& target, const std::string& text) {
    AtomicOutput out(target);
    out.write(text.data(), text.size());
    out.commit();
}

// Gives the message of the RunError that the action throws, or an empty string when it throws
// nothing, so a comparison with an expected message also fails if the action succeeds. Exceptions
// outside RunError pass through to the test framework.
std::string failure_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunError& e) {
        return e.what();
    }
    return "";
}

// The length 11 is passed because the literal holds a NUL, at which a conversion from a plain C
// string would stop after nine bytes. Comparing both content and size would show a CR dropped or a
// read ended early at Ctrl-Z.
TEST(WindowsFiles, BytesAreReadAsTheyAreWithLineEndsAndEndOfTextMarks) {
    const test::ScratchFolder dir;
    // CR LF pairs, a lone LF, Ctrl-Z (a text-mode end of file) and NUL.
    const std::string bytes{"a\r\nb\nc\x1a\r\n\0d", 11};
    test::write_file(dir / "m.csv", bytes);
    EXPECT_EQ(read_file_bytes(dir / "m.csv", 1000), bytes);
    EXPECT_EQ(open_read_only(dir / "m.csv").size, bytes.size());
}

// Both files get the same content, so only the identity can tell them apart, while the hard link
// is a second name for the first file and must share its identity.
TEST(WindowsFiles, IdentityTellsFilesApartAndFindsLinks) {
    const test::ScratchFolder dir;
    test::write_file(dir / "a.bin", std::string("same bytes"));
    test::write_file(dir / "b.bin", std::string("same bytes"));
    fs::create_hard_link(dir / "a.bin", dir / "link.bin");

    const auto a = identity_of(dir / "a.bin");
    const auto b = identity_of(dir / "b.bin");
    ASSERT_TRUE(a.has_value());
    EXPECT_NE(a, b);
    EXPECT_EQ(a, identity_of(dir / "link.bin"));
    EXPECT_EQ(a, open_read_only(dir / "link.bin").identity);
    EXPECT_NE(a, identity_of(dir.path()));
    EXPECT_FALSE(identity_of(dir / "missing.bin").has_value());
    // A file held without sharing still tells who it is.
    const test::HeldFile held(dir / "b.bin", test::kNoSharing);
    EXPECT_EQ(identity_of(dir / "b.bin"), b);
    // Needed beside the comparison above, which would also hold if both identities were empty.
    EXPECT_TRUE(identity_of(dir / "b.bin").has_value());
}

TEST(WindowsFiles, AFolderIsNoFileToRead) {
    const test::ScratchFolder dir;
    EXPECT_NE(failure_of([&] { open_read_only(dir.path()); }).find("Cannot open file"),
              std::string::npos);
}

TEST(WindowsFiles, OutputReplacesTheTargetWholeOrLeavesItAsItWas) {
    const test::ScratchFolder dir;
    const fs::path target = dir / "out.csv";
    write_output(target, "first");
    write_output(target, "second, longer");
    EXPECT_EQ(test::read_text(target), "second, longer");
    {
        // Leaving the scope without a commit drops the output. The target must keep its earlier
        // text, and the folder listing below shows that no temporary file remains either.
        AtomicOutput out(target);
        out.write("never committed", 15);
    }
    EXPECT_EQ(test::read_text(target), "second, longer");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
}

TEST(WindowsFiles, ATargetAnotherProgramHoldsOpenIsNamedAndKept) {
    const test::ScratchFolder dir;
    const fs::path target = dir / "report.csv";
    test::write_file(target, std::string("open in a spreadsheet"));
    test::HeldFile held(target, test::kNoSharing);
    const std::string message = failure_of([&] { write_output(target, "new"); });
    EXPECT_EQ(message, "Cannot create file \"" + path_text(target) + "\". " +
                           std::string(AtomicOutput::kHeldByAnotherProgram));
    // The handle shares nothing, not even with this process, so it must be released before the
    // test can read the target back.
    held.release();
    EXPECT_EQ(test::read_text(target), "open in a spreadsheet");
    EXPECT_EQ(dir.names(), std::set<std::string>{"report.csv"});
    write_output(target, "new");
    EXPECT_EQ(test::read_text(target), "new");
}

TEST(WindowsFiles, ReadOnlyTargetsAndTheInputAreRefused) {
    const test::ScratchFolder dir;
    const fs::path target = dir / "kept.csv";
    test::write_file(target, std::string("kept"));
    // Windows has one read-only attribute rather than a write bit for each class of user, so all
    // three bits are removed together.
    fs::permissions(target,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_NE(failure_of([&] { write_output(target, "new"); }), "");
    // DeleteFileW refuses a read-only file, so clearing the attribute keeps it from hindering the
    // removal of the scratch folder.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(test::read_text(target), "kept");

    test::write_file(dir / "in.bin", std::string("input"));
    fs::create_hard_link(dir / "in.bin", dir / "in_UniCorr.binx");
    const std::string message = failure_of([&] {
        // The constructor alone must refuse: nothing is written or committed here. The target is a
        // hard link to the input, so the identity passed in finds the match although the names
        // differ.
        AtomicOutput out(dir / "in_UniCorr.binx", open_read_only(dir / "in.bin").identity);
    });
    EXPECT_NE(message.find(AtomicOutput::kItIsTheInput), std::string::npos);
    EXPECT_EQ(test::read_text(dir / "in.bin"), "input");
}

TEST(WindowsFiles, LeftoversOfAKilledRunGoAndLiveOutputsStay) {
    const test::ScratchFolder dir;
    // The first two names have the same form, with eight characters between the hyphen and ".tmp",
    // so only the open handle sets the live one apart. The third has four characters there and
    // must stay because it does not fit the form.
    const std::string leftover = ".out.csv.kalvenor-abcdEFGH.tmp";
    const std::string live = ".out.csv.kalvenor-12345678.tmp";
    const std::string not_ours = ".out.csv.kalvenor-1234.tmp";
    for (const std::string& name : {leftover, live, not_ours})
        test::write_file(dir / name, std::string("x"));
    // This handle lets others delete the file, so a plain delete would succeed; the file stays
    // only if the clean-up heeds that it is open.
    const test::HeldFile held(dir / live, test::kAsALiveOutput);
    // A file of the call's own, named like a leftover by chance, is an input and stays.
    const std::string input = ".data.kalvenor-ABCDefgh.tmp";
    test::write_file(dir / input, std::string("a user's data"));
    // The file must already exist here, as an empty identity may not be dereferenced.
    const std::vector<FileIdentity> keep{*identity_of(dir / input)};
    {
        AtomicOutput out(dir / "out.csv", std::nullopt, keep);
        out.write("done", 4);
        out.commit();
    }
    EXPECT_EQ(dir.names(), (std::set<std::string>{live, not_ours, input, "out.csv"}));
    EXPECT_EQ(test::read_text(dir / input), "a user's data");
}

// The path of a short (8.3) name Windows gives `path`; empty when it has none.
fs::path short_name_of(const fs::path& path) {
    std::wstring buffer(1024, L'\0');
    const DWORD n = ::GetShortPathNameW(path.c_str(), buffer.data(), 1024);
    // On success n leaves out the terminator. When the buffer is too small, n is the size needed
    // with the terminator, so a value of 1024 or more means there is no usable path.
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return fs::path(buffer);
}

TEST(WindowsFiles, PathsAreResolvedAsWindowsOpensThem) {
    const test::ScratchFolder dir;
    test::write_file(dir / "run file long.bin", std::string("x"));
    const std::string folder = path_text(dir.path());
    std::string forward = folder;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    const fs::path short_name = short_name_of(dir / "run file long.bin");
    ASSERT_FALSE(short_name.empty());
    // Where a volume makes no short names, the call can return the long name unchanged. The test
    // stops here then, as the short-name case below would prove nothing.
    ASSERT_NE(short_name.filename(), fs::path("run file long.bin"));

    const std::string literal = "\\\\?\\" + folder + "\\x.bin.";
    // No file x.bin and no folder sub exist, so trailing dots, blanks and ".." must be settled
    // from the text alone. Only the short name leads to a real file, whose long name is expected
    // back.
    const struct {
        std::string given;
        std::string resolved;
    } cases[] = {
        {folder + "\\x.bin.", folder + "\\x.bin"},
        {folder + "\\x.bin .. ", folder + "\\x.bin"},
        {forward + "/sub/../x.bin", folder + "\\x.bin"},
        {path_text(short_name), folder + "\\run file long.bin"},
        {literal, literal},  // taken literally by the system, and so kept whole
        {folder + "\\con.bin", folder + "\\con.bin"},  // by its name, not the device's
    };
    for (const auto& [given, resolved] : cases) {
        std::error_code error;
        EXPECT_EQ(path_text(system_path(text_path(given), error)), resolved) << given;
        EXPECT_FALSE(error) << given;
        EXPECT_EQ(shown_path(text_path(given)), resolved) << given;
    }
}

// Equal folded names stand for one file to Windows. Case is ignored for accented letters as for
// ASCII, and trailing dots and blanks fall away, so "x.bin . " folds like "x.bin". None of these
// files exists, so the names alone must suffice.
TEST(WindowsFiles, NamesAreToldApartAsWindowsTellsThem) {
    const test::ScratchFolder dir;
    const auto folded = [&](const std::string& name) {
        return folded_name(dir.path(), text_path(name));
    };
    EXPECT_EQ(folded("Run.BINX"), folded("run.binx"));
    EXPECT_EQ(folded("x.bin."), folded("X.BIN"));
    EXPECT_EQ(folded("x.bin . "), folded("x.bin"));
    EXPECT_EQ(folded("\xC3\x89T\xC3\x89.bin"), folded("\xC3\xA9t\xC3\xA9.bin"));  // ÉTÉ, été
    EXPECT_NE(folded("a.bin"), folded("b.bin"));
    // A name that is merely the beginning of another must stay distinct.
    EXPECT_NE(folded("a.bin"), folded("a.bi"));
}

TEST(WindowsFiles, DeviceNamesAreKnownInAnyCaseAndWithAnyExtension) {
    // The base is the part before the first dot, without trailing blanks and in the case given:
    // "prn .csv" gives "prn" and "AUX.x.binx" gives "AUX". An empty base marks an ordinary name:
    // COM10 has a digit too many, and in "a.con" the device's name is only the extension.
    const struct {
        const char* name;
        std::optional<std::string> base;
    } cases[] = {
        {"CON", "CON"},      {"con.bin", "con"},   {"Nul.BIN", "Nul"}, {"AUX.x.binx", "AUX"},
        {"prn .csv", "prn"}, {"COM1.bin", "COM1"}, {"lpt9", "lpt9"},   {"COM0.bin", {}},
        {"COM10.bin", {}},   {"console.bin", {}},  {"a.con", {}},      {"nul_UniCorr.BIN", {}},
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ(device_name_base(fs::path("Z:\\data") / name), base) << name;

    const test::ScratchFolder dir;
    // Reading and writing both refuse such names, each with its own opening words, and the message
    // repeats the base as it was typed, "Con" and "nul".
    EXPECT_EQ(failure_of([&] { open_read_only(dir / "Con.bin"); }),
              "Cannot open file \"" + path_text(dir / "Con.bin") +
                  "\". Con is a device name on Windows, not a file");
    EXPECT_EQ(failure_of([&] { write_output(dir / "nul.csv", "x"); }),
              "Cannot create file \"" + path_text(dir / "nul.csv") +
                  "\". nul is a device name on Windows, not a file");
}

TEST(WindowsFiles, AnInputAnotherProgramHoldsOpenIsSaidSo) {
    const test::ScratchFolder dir;
    test::write_file(dir / "in.bin", std::string("input"));
    test::HeldFile held(dir / "in.bin", test::kNoSharing);
    EXPECT_EQ(failure_of([&] { open_read_only(dir / "in.bin"); }),
              "Cannot open file \"" + path_text(dir / "in.bin") + "\". " +
                  std::string(msg::kHeldByAnotherProgram));
    held.release();
    // Opening works once the handle is gone, which shows that the handle alone caused the refusal.
    // The size is that of "input", five bytes.
    EXPECT_EQ(open_read_only(dir / "in.bin").size, 5u);
}

TEST(WindowsFiles, NamesOutsideAsciiKeepTheirCharacters) {
    const test::ScratchFolder dir;
    const std::string name = "\xC3\xA9t\xC3\xA9 \xCE\xA9mega.binx";  // "été Ωmega.binx"
    const fs::path path = dir / name;
    EXPECT_EQ(path_text(path.filename()), name);
    EXPECT_EQ(text_path(path_text(path)), path);
    write_output(path, "bytes");
    EXPECT_EQ(dir.names(), std::set<std::string>{name});
    // Checks the UTF-16 name itself, since a round trip through path_text and text_path would also
    // succeed if both were wrong in matching ways.
    EXPECT_EQ(path.filename().wstring(), L"\u00e9t\u00e9 \u03a9mega.binx");
    EXPECT_NE(shown_path(path).find(name), std::string::npos);
}

}  // namespace
}  // namespace kalvenor

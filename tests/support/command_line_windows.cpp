/*
 * Runs kalvenor-cli on Windows through CreateProcessW, with no shell between. run_cli opens the
 * output files as inheritable handles, builds a wide command line and environment block, starts
 * the program and waits for it without a time limit. Only then does it read the files and remove
 * those it made under its own names. Those names are fixed, so runs that overlap need different
 * folders.
 */
#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "runtime/path_text.hpp"
#include "runtime/wide_text.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/files.hpp"

namespace kalvenor::test {

namespace {

// An inheritable handle that writes `path` from its start.
HANDLE output_handle(const fs::path& path) {
    // Without bInheritHandle the child could not use the handle as its stdout or stderr.
    SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                .lpSecurityDescriptor = nullptr,
                                .bInheritHandle = TRUE};
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path_text(path));
    return handle;
}

// This process's environment with the NAME=value settings of `env` put in, as a
// block for CreateProcessW.
std::wstring environment_block(const std::string& env) {
    std::vector<std::wstring> settings;
    const wchar_t* own = ::GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its terminator.
    for (const wchar_t* p = own; *p != L'\0'; p += std::wcslen(p) + 1)
        settings.emplace_back(p);
    ::FreeEnvironmentStringsW(const_cast<wchar_t*>(own));
    std::istringstream words(env);
    for (std::string word; words >> word;) {
        const std::wstring setting = wide_from_utf8(word);
        // The name keeps its '=', so that setting A=1 drops an old A=0 but leaves AB=2 alone.
        const std::wstring name = setting.substr(0, setting.find(L'=') + 1);
        std::erase_if(settings, [&](const std::wstring& s) { return s.starts_with(name); });
        settings.push_back(setting);
    }
    std::wstring block;
    for (const std::wstring& s : settings)
        block += s + L'\0';
    // The extra null ends the block: A=1 and B=2 become A=1\0B=2\0\0.
    return block + L'\0';
}

}  // namespace

std::filesystem::path cli_path() {
    const char* bin = std::getenv("KALVENOR_BIN_DIR");
    if (bin == nullptr) throw std::runtime_error("KALVENOR_BIN_DIR is not set");
    return std::filesystem::path(bin) / "kalvenor-cli.exe";
}

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path_text(path) + "\"";
}

CliRun run_cli(const std::string& args, const std::filesystem::path& folder, const std::string& env,
               const std::string& stdout_to) {
    const fs::path out = stdout_to.empty() ? folder / "stdout.txt" : text_path(stdout_to);
    const fs::path err = folder / "stderr.txt";
    const HANDLE out_handle = output_handle(out);
    const HANDLE err_handle = output_handle(err);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out_handle;
    startup.hStdError = err_handle;
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed. The quotes around the program's path keep a folder name with spaces in one piece.
    std::wstring command = wide_from_utf8(quoted(cli_path()) + " " + args);
    std::wstring environment = environment_block(env);
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                                          &startup, &process) != 0;
    ::CloseHandle(out_handle);
    ::CloseHandle(err_handle);
    // This process's file handles are closed before the check, so a failed start leaves neither
    // open.
    if (!started) throw std::runtime_error("cannot start " + path_text(cli_path()));
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    CliRun result;
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    result.status = static_cast<int>(code);
    result.out = stdout_to.empty() ? read_text(out) : "";
    result.err = read_text(err);
    std::error_code ignored;
    // A file named by stdout_to stays for the caller.
    if (stdout_to.empty()) fs::remove(out, ignored);
    fs::remove(err, ignored);
    return result;
}

}  // namespace kalvenor::test

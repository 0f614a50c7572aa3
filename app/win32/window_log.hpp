#pragma once
// For the tests that drive the window by real input: when KALVENOR_TEST_WINDOW_LOG
// names a file, the window appends to it, one line each, what it shows (the texts its
// controls hold, read back from them, where they are on the screen, every dialog and
// message box as it opens), so that a test can see the window without reading another
// process's memory. Without the variable it writes nothing.

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace kalvenor::app::win32 {

class WindowLog {
  public:
    // The log the environment asks for; a closed one when it asks for none.
    static WindowLog from_environment();

    // One line: the fields separated by tabs, with backslash, tab, CR and LF in them
    // written as \\, \t, \r and \n. Written through at once.
    void write(std::initializer_list<std::string_view> fields);

  private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace kalvenor::app::win32

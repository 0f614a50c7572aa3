#pragma once
// The program's command line as UTF-8 text, which every path and message of the
// programs is made of. POSIX systems hand main the bytes as given; Windows hands it
// text in the old code page (where "Ωmega.bin" arrives as "Omega.bin"), so there the
// arguments are taken anew from the wide command line, and a console is set to show
// UTF-8 for as long as the program runs and put back however it ends, Ctrl-C
// included (output to a file or a pipe goes as it is), and standard output and error
// write their lines' LF as it is, as on every system.

#include <string>
#include <vector>

namespace kalvenor::cli {

class ProgramArguments {
  public:
    ProgramArguments(int argc, char** argv);
    ~ProgramArguments();
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int argc() const { return static_cast<int>(text_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> text_;
    std::vector<char*> pointers_;  // into text_, ending in a null pointer as main's
};

#ifdef _WIN32
// Puts the console's code page back as it was before the program set UTF-8, where it
// did; for a program about to end without unwinding (ExitProcess).
void restore_console_code_page();
#endif

}  // namespace kalvenor::cli

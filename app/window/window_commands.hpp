#pragma once
// The window's two commands, the same in every shell: which dialog they open, what
// they read and write, what they say and in which order. A shell's click handlers
// call them with the window's members.

#include <filesystem>
#include <optional>
#include <string>

#include "app/window/file_open_dialog.hpp"
#include "app/window/window_services.hpp"
#include "matrix/correction_matrix.hpp"

namespace kalvenor::app {

// Where a command shows itself: the desktop's services, the window, and the caption
// of every message box (the application's title).
struct CommandContext {
    WindowServices& services;
    FormView& form;
    std::string caption;
};

// "Read correction matrix file": the matrix, the file it came from (`matrix_file`) and
// the label naming it are replaced only when the whole file was read.
void read_matrix_command(const CommandContext& context, FileOpenDialog& dlgCSV,
                         std::optional<CorrectionMatrix>& CorrMatrix,
                         std::filesystem::path& matrix_file);

// "Make corrected BIN file": Shift is noted first; the corrected copy is written beside
// the chosen file and, with Shift held, the statistics report shown. The clean-up of
// leftovers the pass makes leaves the matrix's file and the data file alone, however
// they are named.
void correct_file_command(const CommandContext& context, FileOpenDialog& dlgBIN,
                          const std::optional<CorrectionMatrix>& CorrMatrix,
                          const std::filesystem::path& matrix_file);

}  // namespace kalvenor::app

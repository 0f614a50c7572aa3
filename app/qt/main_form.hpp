#pragma once
// The main window in Qt: two buttons for the two commands, the label naming the
// matrix file, the box for the statistics report, the two file dialogs and the matrix.
// What the commands do is the window's shared behaviour (window_commands); this
// class shows it.

#include <QWidget>
#include <filesystem>
#include <optional>

#include "app/window/file_open_dialog.hpp"
#include "app/window/window_services.hpp"
#include "matrix/correction_matrix.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kalvenor::app {

class TKalvenorMainForm : public QWidget, private FormView {
    Q_OBJECT

  public:
    explicit TKalvenorMainForm(WindowServices& services, QWidget* parent = nullptr);

    // The controls, owned by the window.
    QPushButton* const btnCorrFile;
    QPushButton* const btnCorr;
    FileOpenDialog dlgBIN;
    FileOpenDialog dlgCSV;
    QLabel* const lblCorrFile;
    QPlainTextEdit* const memoStatistics;

    // The matrix of the last file read in full; empty until one was.
    const std::optional<CorrectionMatrix>& correction_matrix() const { return CorrMatrix; }

    void btnCorrFileClick();
    void btnCorrClick();

  private:
    // The design's own name, kept like the controls'; the other members follow the
    // project's rule (snake_case, ending in an underscore).
    std::optional<CorrectionMatrix> CorrMatrix;
    std::filesystem::path matrix_file_;  // the file CorrMatrix was read from

    WindowServices& services_;
    const std::string application_title_;  // caption of every message box

    void set_correction_file_text(std::string_view text) override;
    void show_report(std::string_view report) override;
    void hide_report() override;
    void begin_busy() override;
    void end_busy() override;
};

}  // namespace kalvenor::app

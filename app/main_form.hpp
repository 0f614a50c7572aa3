#pragma once
// The main window: two buttons for the two commands, the label naming the matrix
// file, the box for the statistics report, the two file dialogs and the matrix.

#include <QWidget>
#include <optional>

#include "app/file_open_dialog.hpp"
#include "app/window_services.hpp"
#include "matrix/correction_matrix.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kalvenor::app {

class TKalvenorMainForm : public QWidget {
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

    // "Read correction matrix file": replaces the matrix and names its file only when
    // the whole file was read.
    void btnCorrFileClick();
    // "Make corrected BIN file": writes the corrected copy beside the chosen file and,
    // with Shift held at the start, shows the statistics report.
    void btnCorrClick();

  private:
    // The design's own name, kept like the controls'; the other members follow the
    // project's rule (snake_case, ending in an underscore).
    std::optional<CorrectionMatrix> CorrMatrix;

    WindowServices& services_;
    const QString application_title_;  // caption of every message box

    void set_correction_file_text(const QString& text);
};

}  // namespace kalvenor::app

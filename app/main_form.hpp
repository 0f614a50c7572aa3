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

namespace kalvenor {

class TKalvenorMainForm : public QWidget {
    Q_OBJECT

  public:
    explicit TKalvenorMainForm(app::WindowServices& services, QWidget* parent = nullptr);

    // The controls, owned by the window.
    QPushButton* const btnCorrFile;
    QPushButton* const btnCorr;
    app::FileOpenDialog dlgBIN;
    app::FileOpenDialog dlgCSV;
    QLabel* const lblCorrFile;
    QPlainTextEdit* const memoStatistics;

    // The matrix of the last file read in full; empty until one was.
    const std::optional<CorrectionMatrix>& correctionMatrix() const { return CorrMatrix; }

    // "Read correction matrix file": replaces the matrix and names its file only when
    // the whole file was read.
    void btnCorrFileClick();
    // "Make corrected BIN file": writes the corrected copy beside the chosen file and,
    // with Shift held at the start, shows the statistics report.
    void btnCorrClick();

  private:
    std::optional<CorrectionMatrix> CorrMatrix;

    app::WindowServices& services_;
    const QString applicationTitle_;  // caption of every message box

    void setCorrectionFileText(const QString& text);
};

}  // namespace kalvenor

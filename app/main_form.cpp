/*
 * Builds the window at the screen's dpi and runs its two commands. Each button's click reaches a
 * handler that hands its work to run_command as a lambda, so a std::exception ends that command in
 * a message box. The first handler fills CorrMatrix from a chosen file, and the second needs it
 * filled before it will open its own dialog. A correction runs under the busy cursor, and its
 * outcome decides between an error box and a success message, with the report box shown or hidden
 * to match.
 */
#include "app/main_form.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "app/application_title.hpp"
#include "app/busy_cursor.hpp"
#include "app/command_runner.hpp"
#include "app/form_layout.hpp"
#include "app/push_button.hpp"
#include "app/window_texts.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/pass_messages.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/locale_decimal_separator.hpp"

namespace kalvenor::app {

namespace {

// On Unix-like systems encodeName gives the bytes Qt itself uses for the file name, which is also
// the form a path stores there.
std::filesystem::path to_path(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

QString to_qstring(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QPushButton* make_button(QWidget* parent, QLatin1String text) {
    return new app::PushButton(text, parent);
}

}  // namespace

TKalvenorMainForm::TKalvenorMainForm(WindowServices& services, QWidget* parent)
    : QWidget(parent),
      btnCorrFile(make_button(this, text::kReadMatrixButton)),
      btnCorr(make_button(this, text::kCorrectButton)),
      dlgBIN({text::kBinFilter, text::kAllFilesFilter}, text::kBinSuffix),
      dlgCSV({text::kCsvFilter, text::kAllFilesFilter}, text::kCsvSuffix),
      lblCorrFile(new QLabel(this)),
      memoStatistics(new QPlainTextEdit(this)),
      services_(services),
      application_title_(application_title(QCoreApplication::applicationFilePath())) {
    const double dpi = logicalDpiY();

    setWindowTitle(text::kWindowTitle);
    // The button-face colour behind the controls, the window-text colour for text.
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::WindowText);
    setAutoFillBackground(true);
    QFont font(QString::fromLatin1(layout::kFontFamily));
    font.setStyleHint(QFont::SansSerif);  // where Tahoma is missing, a plain sans face
    // Set in pixels because the height is already scaled by the dpi; Qt would scale a point size
    // once more.
    font.setPixelSize(layout::scaled(layout::kFontPixelHeight, dpi));
    setFont(font);
    resize(layout::scaled(layout::kClientWidth, dpi), layout::scaled(layout::kClientHeight, dpi));

    btnCorrFile->setGeometry(layout::scaled(layout::kReadMatrixButton, dpi));
    btnCorr->setGeometry(layout::scaled(layout::kCorrectButton, dpi));

    lblCorrFile->setTextFormat(Qt::PlainText);  // a path is never markup
    lblCorrFile->setWordWrap(false);
    lblCorrFile->move(layout::scaled(layout::kCorrectionFileLabel, dpi).topLeft());
    // Follows setFont(), since the label's width is measured in the font it inherits from the
    // window.
    set_correction_file_text(text::kCorrectionFilePrefix);

    memoStatistics->setGeometry(layout::scaled(layout::kStatisticsBox, dpi));
    // Comes before the interaction flags, because setReadOnly() puts in flags of its own and would
    // overwrite them.
    memoStatistics->setReadOnly(true);
    // Read-only, but the user can still move through the report and copy from it.
    memoStatistics->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                            Qt::TextSelectableByKeyboard);
    memoStatistics->setFocusPolicy(Qt::StrongFocus);
    memoStatistics->setTabChangesFocus(true);
    memoStatistics->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoStatistics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoStatistics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Base is Qt's name for the system's window colour, the background of text boxes.
    memoStatistics->setBackgroundRole(QPalette::Base);
    // Hidden explicitly, or the window's show() would bring the box up with the other children.
    memoStatistics->hide();

    setTabOrder(btnCorrFile, btnCorr);
    setTabOrder(btnCorr, memoStatistics);

    connect(btnCorrFile, &QPushButton::clicked, this, &TKalvenorMainForm::btnCorrFileClick);
    connect(btnCorr, &QPushButton::clicked, this, &TKalvenorMainForm::btnCorrClick);
}

void TKalvenorMainForm::set_correction_file_text(const QString& text) {
    lblCorrFile->setText(text);
    // One line whose width follows its text, at the designed height.
    lblCorrFile->resize(lblCorrFile->sizeHint().width(),
                        layout::scaled(layout::kCorrectionFileLabel.height, logicalDpiY()));
}

void TKalvenorMainForm::btnCorrFileClick() {
    run_command(services_, this, application_title_, [this] {
        // A confirmed choice is remembered by dlgCSV before the read starts, so even after a
        // failed read the dialog opens at that file again.
        const std::optional<QString> file = dlgCSV.execute(services_, this);
        if (!file) return;
        // The reader returns a whole matrix or throws: a failed read leaves the matrix
        // in use and the label naming its file as they were.
        CorrMatrix = read_correction_matrix(to_path(*file), locale_decimal_separator());
        set_correction_file_text(text::kCorrectionFilePrefix + *file);
    });
}

void TKalvenorMainForm::btnCorrClick() {
    run_command(services_, this, application_title_, [this] {
        // Sampled before any dialog opens, so letting go of the key while choosing a file or
        // during the correction changes nothing.
        const bool shift_held = services_.shiftHeld();
        if (!CorrMatrix) {
            services_.showError(this, application_title_, text::kReadMatrixFirst);
            return;
        }
        const std::optional<QString> file = dlgBIN.execute(services_, this);
        if (!file) return;

        const CorrectionOptions options{.statistics = shift_held,
                                        .decimal_separator = locale_decimal_separator()};
        CorrectionOutcome outcome;
        {
            // The block ends the cursor guard before any message box opens. If the correction
            // throws, unwinding restores the cursor before run_command shows the error.
            const BusyCursor busy;
            outcome = correct_bin_file(to_path(*file), *CorrMatrix, options);
        }

        // The first two outcomes return early and, like a thrown error, leave the report box as it
        // was, shown or hidden.
        switch (outcome.kind) {
            case CorrectionOutcome::Kind::UnsupportedVersion:
                services_.showError(this, application_title_,
                                    to_qstring(msg::unsupported_version(outcome.version)));
                return;
            case CorrectionOutcome::Kind::IncompleteDiscGroup:
                services_.showError(this, application_title_,
                                    to_qstring(std::string(msg::kIncompleteDiscGroup)));
                return;
            case CorrectionOutcome::Kind::Corrected:
                break;
        }
        // The same sample asked for the statistics above, so the report is shown only when it was
        // requested.
        if (shift_held) {
            memoStatistics->setPlainText(to_qstring(outcome.report));
            memoStatistics->show();
        } else {
            memoStatistics->hide();  // its text stays as it was
        }
        services_.showInformation(this, application_title_,
                                  to_qstring(msg::corrected_file_stored(outcome.output.string())));
    });
}

}  // namespace kalvenor::app

/*
 * Lays out the window and acts as the view for the shared commands. A click handler passes on the
 * services, the form itself, the title, a dialog, the matrix and its path. Through the overrides a
 * command can change the label, the report box and the cursor without touching Qt. Text arrives as
 * UTF-8 and becomes a QString here through qt_text.
 */
#include "app/qt/main_form.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/qt/application_title.hpp"
#include "app/qt/push_button.hpp"
#include "app/qt/qt_text.hpp"
#include "app/window/form_layout.hpp"
#include "app/window/window_commands.hpp"
#include "app/window/window_texts.hpp"

namespace kalvenor::app {

namespace {

// QRect's four-number constructor takes a width and a height, not a far corner, so the fields
// carry over unchanged.
QRect qt_rect(const layout::DesignRect& rect) {
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

QPushButton* make_button(QWidget* parent, std::string_view text) {
    return new app::PushButton(qt_text(text), parent);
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
      application_title_(application_title(QCoreApplication::applicationFilePath()).toStdString()) {
    const double dpi = logicalDpiY();

    setWindowTitle(qt_text(text::kWindowTitle));
    // The button-face colour behind the controls, the window-text colour for text.
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::WindowText);
    setAutoFillBackground(true);
    QFont font(QString::fromLatin1(layout::kFontFamily));
    font.setStyleHint(QFont::SansSerif);  // where Tahoma is missing, a plain sans face
    // The height is scaled already, so it is given in pixels; a point size would pass through the
    // dpi a second time.
    font.setPixelSize(layout::scaled(layout::kFontPixelHeight, dpi));
    setFont(font);
    resize(layout::scaled(layout::kClientWidth, dpi), layout::scaled(layout::kClientHeight, dpi));

    btnCorrFile->setGeometry(qt_rect(layout::scaled(layout::kReadMatrixButton, dpi)));
    btnCorr->setGeometry(qt_rect(layout::scaled(layout::kCorrectButton, dpi)));

    lblCorrFile->setTextFormat(Qt::PlainText);  // a path is never markup
    lblCorrFile->setWordWrap(false);
    // Only the position is taken from the design here; set_correction_file_text() sets the size,
    // from the text's width and the scaled height.
    const layout::DesignRect label = layout::scaled(layout::kCorrectionFileLabel, dpi);
    lblCorrFile->move(label.left, label.top);
    set_correction_file_text(text::kCorrectionFilePrefix);

    memoStatistics->setGeometry(qt_rect(layout::scaled(layout::kStatisticsBox, dpi)));
    // setReadOnly() chooses interaction flags itself, so it has to run before the flags are set
    // below.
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
    // A child hidden by its own hide() stays hidden when the window is shown.
    memoStatistics->hide();

    setTabOrder(btnCorrFile, btnCorr);
    setTabOrder(btnCorr, memoStatistics);

    connect(btnCorrFile, &QPushButton::clicked, this, &TKalvenorMainForm::btnCorrFileClick);
    connect(btnCorr, &QPushButton::clicked, this, &TKalvenorMainForm::btnCorrClick);
}

void TKalvenorMainForm::set_correction_file_text(std::string_view text) {
    lblCorrFile->setText(qt_text(text));
    // One line whose width follows its text, at the designed height.
    lblCorrFile->resize(lblCorrFile->sizeHint().width(),
                        layout::scaled(layout::kCorrectionFileLabel.height, logicalDpiY()));
}

void TKalvenorMainForm::show_report(std::string_view report) {
    memoStatistics->setPlainText(qt_text(report));
    memoStatistics->show();
}

// Only hides the box: its text stays until the next show_report() replaces it.
void TKalvenorMainForm::hide_report() {
    memoStatistics->hide();
}

// Puts one cursor on Qt's stack of override cursors; without a matching end_busy() the whole
// application would keep the wait cursor.
void TKalvenorMainForm::begin_busy() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void TKalvenorMainForm::end_busy() {
    QApplication::restoreOverrideCursor();
}

// FormView is a private base, so the conversion of *this to the view has to happen inside the
// class.
void TKalvenorMainForm::btnCorrFileClick() {
    read_matrix_command({services_, *this, application_title_}, dlgCSV, CorrMatrix, matrix_file_);
}

// Passes the same CorrMatrix and matrix_file_ as the read handler, which is how a matrix read
// there reaches the correction.
void TKalvenorMainForm::btnCorrClick() {
    correct_file_command({services_, *this, application_title_}, dlgBIN, CorrMatrix, matrix_file_);
}

}  // namespace kalvenor::app

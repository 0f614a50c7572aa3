// The window driven offscreen through its seams: start state, layout and tab order,
// both commands with real files, and every kind of message box.

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

#include "app/application_title.hpp"
#include "app/design_font.hpp"
#include "app/form_layout.hpp"
#include "app/main_form.hpp"
#include "app/qt_window_services.hpp"
#include "binfile/correction_pass.hpp"
#include "demo/record_builder.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/locale_decimal_separator.hpp"
#include "scripted_services.hpp"
#include "test_files.hpp"

using kalvenor::app::TKalvenorMainForm;
using kalvenor::test::ScriptedServices;
using kalvenor::test::ShownBox;
namespace layout = kalvenor::app::layout;
namespace t = kalvenor::test;

namespace {

// The test program is named "KalvenorTest.window", so the default error box's
// caption shows the title rule at work: cut at the first full stop, the rest lowered.
const QString kCaption = QStringLiteral("Kalvenortest");
// The dialogs' filter entries: the first is the file kind's own, the second lists
// every file.
constexpr std::size_t kOwnKind = 0;
constexpr std::size_t kAllFiles = 1;
const std::vector<kalvenor::app::FileFilter> kCsvFilters{{"CSV files", "*.CSV"},
                                                         {"All files", "*"}};
const std::vector<kalvenor::app::FileFilter> kBinFilters{{"BIN files", "*.bin;*.binx"},
                                                         {"All files", "*"}};

// Turns a design rectangle into the type that QWidget::geometry() returns, so that QCOMPARE can
// set the two side by side.
QRect qrect(const layout::DesignRect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

// In units of 1e-5: cell (59, 59) is 100000 + 5900 + 59 = 105959, a factor of 1.05959. Row and
// column weigh differently, so a transposed matrix shows: (0, 1) is 100001 but (1, 0) is 100100.
std::int64_t rising(int r, int c) {
    return 100000 + 100 * r + c;
}
// Starts at a factor of 2.0 and goes down. It would meet rising() only where 100 * r + c is 50000,
// far beyond a 119 by 119 matrix, so one matrix cannot pass for the other in any cell.
std::int64_t falling(int r, int c) {
    return 200000 - 100 * r - c;
}

// Compares with exact equality on purpose: matrix_cell() gives the double nearest to the decimal
// value, so a reader that is off by one last bit fails. A form that has no matrix yet holds
// nothing.
bool holds(const TKalvenorMainForm& form, const t::MatrixUnits& units) {
    if (!form.correction_matrix()) return false;
    for (int r = 0; r < kalvenor::kMatrixSize; ++r) {
        for (int c = 0; c < kalvenor::kMatrixSize; ++c) {
            if ((*form.correction_matrix())[r][c] != t::matrix_cell(units, r, c)) return false;
        }
    }
    return true;
}

// Copies the bytes out because a record's dose need not be aligned for a float. A dose that would
// reach past the end gives 0, so the empty array of an output that could not be read leads to a
// failed comparison and not to a read out of bounds.
float dose_at(const QByteArray& file, std::size_t record_offset, kalvenor::BinRecordLayout l) {
    float dose = 0;
    const std::size_t at = record_offset + kalvenor::layout_spec(l).dose.offset;
    if (at + sizeof dose <= static_cast<std::size_t>(file.size())) {
        std::memcpy(&dose, file.constData() + at, sizeof dose);
    }
    return dose;
}

// The separator the window takes from the locale, as the command-line tool does.
QString decimal_point() {
    // The separator is a whole code point, which fromUcs4 turns into one or two UTF-16 units.
    const char32_t c = kalvenor::locale_decimal_separator();
    return QString::fromUcs4(&c, 1);
}

}  // namespace

// Qt Test runs each private slot as a test, apart from the reserved names and the _data functions,
// which is why the helpers stand in a section without slots. init() and cleanup() surround every
// test function and every data row, so each row starts with an empty directory, an empty script
// and a new form.
class MainFormTest : public QObject {
    Q_OBJECT

  private:
    // The order of these members matters: they are destroyed from last to first, so the form goes
    // before the services it was given by reference.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedServices> services_;
    std::unique_ptr<TKalvenorMainForm> form_;

    QString path(const QString& name) const { return dir_->filePath(name); }

    QString writeMatrix(const QString& name, const t::MatrixUnits& units) {
        t::write_file(path(name), t::matrix_file_text(units));
        return path(name);
    }

    // One matrix read through the window, the dialog answering `file`.
    void readMatrix(const QString& file, std::size_t filter = kOwnKind) {
        // The answer is queued before the click, because the form asks for it while the click is
        // being handled. Callers can therefore check the result as soon as this returns.
        services_->choose(file, filter);
        QTest::mouseClick(form_->btnCorrFile, Qt::LeftButton);
    }
    // Shift comes from the scripted flag, not from a modifier on the click. The flag is set on
    // every call, so a true from an earlier pass does not linger. A matrix must have been read
    // before, or the form refuses without opening the dialog and the queued answer stays for the
    // next one.
    void correct(const QString& file, bool shift) {
        services_->shift = shift;
        services_->choose(file, kOwnKind);
        QTest::mouseClick(form_->btnCorr, Qt::LeftButton);
    }

    // Expects exactly one box since the list was last cleared, with the default caption and the
    // busy cursor already taken down. A test that goes through several commands clears the list in
    // between. The details are printed here because QVERIFY in the caller reports no more than the
    // failed expression.
    bool onlyBox(ShownBox::Kind kind, const QString& text) const {
        if (services_->boxes.size() != 1) {
            qWarning() << "boxes shown:" << services_->boxes.size();
            return false;
        }
        const ShownBox& box = services_->boxes.front();
        if (box.kind != kind || box.caption != kCaption || box.text != text || box.busyCursor) {
            qWarning() << "box:" << box.caption << box.text << "busy" << box.busyCursor;
            return false;
        }
        return true;
    }

  private slots:
    // Runs once, before init() builds the first form, so that the design font can be found when
    // the form sets its fonts.
    void initTestCase() { kalvenor::app::make_design_font_available(); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        // On failure QVERIFY returns from init() at once, so no form is built on a directory that
        // does not exist.
        QVERIFY(dir_->isValid());
        services_ = std::make_unique<ScriptedServices>();
        form_ = std::make_unique<TKalvenorMainForm>(*services_);
    }
    // The form is destroyed first, while its services are still there. The override cursor belongs
    // to the whole application, so one left up by a command would carry over into the next test;
    // here it fails the test that left it.
    void cleanup() {
        form_.reset();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // Each row gives a program path and the title made from it. "/opt/Kal.Venor.exe" first loses
    // its folders and then everything from the first full stop, which leaves "Kal". The first row
    // shows that a small first letter is not raised, the last that the lowering goes beyond ASCII.
    void titleRule_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/kalvenor"
                               << "kalvenor";
        QTest::newRow("first letter kept, rest lowered") << "/opt/KALVENOR"
                                                         << "Kalvenor";
        QTest::newRow("cut at the first full stop") << "/opt/Kal.Venor.exe"
                                                    << "Kal";
        QTest::newRow("dots in folders do not count") << "/a.b/c.d/Tool"
                                                      << "Tool";
        QTest::newRow("letters beyond ASCII") << "/x/ÄÖÜ.bin"
                                              << "Äöü";
    }
    void titleRule() {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QCOMPARE(kalvenor::app::application_title(program), title);
    }

    // The design resolution is 120 dpi, so the factor is dpi / 120 and the result is rounded to
    // the nearest pixel: 166 * 0.8 = 132.8 gives 133, and 14 * 0.8 = 11.2 gives 11.
    void layoutScalesFromTheDesignResolution() {
        QCOMPARE(layout::scaled(743, 96), 594);  // 0.8 at 96 dpi
        QCOMPARE(layout::scaled(166, 96), 133);
        QCOMPARE(layout::scaled(14, 96), 11);
        // The factor is 1.2, and each of the four numbers is rounded by itself. With the box at
        // 256, 112, 473, 257 the height is 257 * 1.2 = 308.4, so 308; rounding the bottom edge
        // instead (369 * 1.2 = 442.8) would make it 309.
        QCOMPARE(qrect(layout::scaled(layout::kStatisticsBox, 144)), QRect(307, 134, 568, 308));
        QCOMPARE(qrect(layout::scaled(layout::kCorrectButton, 120)), QRect(10, 114, 214, 32));
    }

    void startState() {
        TKalvenorMainForm& f = *form_;
        // The expected sizes are worked out from the form's own resolution, so the test does not
        // depend on the screen it runs on.
        const double dpi = f.logicalDpiY();
        QCOMPARE(f.windowTitle(),
                 QStringLiteral("Kalvenor V.1.5: Correction of SG dose in BIN file for "
                                "non-uniformity"));
        QCOMPARE(f.size(), QSize(layout::scaled(743, dpi), layout::scaled(166, dpi)));
        QCOMPARE(f.font().family(), QStringLiteral("Tahoma"));
        // install-deps brings a Tahoma, so the design font itself is used, not a fallback.
        QCOMPARE(QFontInfo(f.font()).family(), QStringLiteral("Tahoma"));
        QCOMPARE(f.font().pixelSize(), layout::scaled(14, dpi));
        // Checked separately, since a platform can give push buttons a font of their own instead
        // of the window's.
        QCOMPARE(f.btnCorr->font().pixelSize(), f.font().pixelSize());

        QCOMPARE(f.btnCorrFile->text(), QStringLiteral("Read correction matrix file"));
        // The numbers are design pixels written out here, not taken from the layout constants, so
        // a constant changed by mistake shows up.
        QCOMPARE(f.btnCorrFile->geometry(), qrect(layout::scaled({10, 10, 180, 33}, dpi)));
        QCOMPARE(f.btnCorr->text(), QStringLiteral("Make corrected BIN file"));
        QCOMPARE(f.btnCorr->geometry(), qrect(layout::scaled({10, 114, 214, 32}, dpi)));
        for (QPushButton* button : {f.btnCorrFile, f.btnCorr}) {
            // With no default button in the window, Enter has to act through the button that has
            // the focus; enterPressesTheFocusedButton() covers that.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }

        QCOMPARE(f.lblCorrFile->text(), QStringLiteral("Correction file: "));
        QCOMPARE(f.lblCorrFile->pos(), QPoint(layout::scaled(10, dpi), layout::scaled(67, dpi)));
        QCOMPARE(f.lblCorrFile->height(), layout::scaled(17, dpi));
        // The width follows the text and not the design, so it is compared with the size hint;
        // without word wrap the text stays on one line.
        QCOMPARE(f.lblCorrFile->width(), f.lblCorrFile->sizeHint().width());
        QVERIFY(!f.lblCorrFile->wordWrap());

        QPlainTextEdit* memo = f.memoStatistics;
        // isHidden() tells whether the box itself was hidden. isVisible() would prove nothing
        // here, as the form has not been shown and all its children count as invisible.
        QVERIFY(memo->isHidden());
        QVERIFY(memo->isReadOnly());
        QVERIFY(memo->toPlainText().isEmpty());
        QCOMPARE(memo->geometry(), qrect(layout::scaled({256, 112, 473, 257}, dpi)));
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);

        QVERIFY(!f.correction_matrix());
        // Building the form must not ask the services for anything: no dialog, no box and no look
        // at Shift.
        QVERIFY(services_->calls.isEmpty());
    }

    void tabOrder() {
        TKalvenorMainForm& f = *form_;
        // Keyboard focus exists only in an active window, so the form is shown, activated and
        // waited for before the first key.
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The focused widget is looked up on each call, so every Tab goes to where the one before
        // it led.
        const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

        f.btnCorrFile->setFocus();
        QCOMPARE(QApplication::focusWidget(), f.btnCorrFile);
        tab();
        QCOMPARE(QApplication::focusWidget(), f.btnCorr);
        tab();  // the hidden report box is skipped
        QCOMPARE(QApplication::focusWidget(), f.btnCorrFile);

        // The focus is on the matrix button again, so with the box visible two Tabs lead over the
        // correction button into the box, and a third closes the circle.
        f.memoStatistics->show();
        tab();
        tab();
        QCOMPARE(QApplication::focusWidget(), f.memoStatistics);
        tab();  // Tab leaves the report box instead of being typed into it
        QCOMPARE(QApplication::focusWidget(), f.btnCorrFile);
    }

    void dialogsKeepTheirFiltersAndLastConfirmedChoice() {
        const QString first = writeMatrix("first.csv", rising);
        readMatrix(first, kAllFiles);
        // A cancel is an answer too: this click opens the second dialog, which returns no file.
        services_->cancel();
        QTest::mouseClick(form_->btnCorrFile, Qt::LeftButton);
        readMatrix(writeMatrix("second.csv", falling));

        // A reference to the list itself, so the request added by the later correct() call is seen
        // through it as well.
        const std::vector<kalvenor::app::FileDialogRequest>& asked = services_->requests;
        QCOMPARE(asked.size(), std::size_t{3});
        QVERIFY(asked[0].filters == kCsvFilters);
        QCOMPARE(asked[0].default_suffix, "csv");
        QVERIFY(asked[0].file.empty());
        QCOMPARE(asked[0].filter, kOwnKind);
        // The cancel in between changed nothing: still the first file and its filter.
        for (std::size_t i : {1, 2}) {
            // Request 1 is the dialog that was cancelled and request 2 the one after it. Both must
            // open on first.csv with filter 1; the choice of second.csv would show only in a
            // further matrix dialog.
            QCOMPARE(QString::fromStdString(asked[i].file), first);
            QCOMPARE(asked[i].filter, kAllFiles);
        }

        // The data-file dialog is a dialog of its own.
        correct(path("nothing.bin"), false);
        // The matrix read above is what lets this command get as far as its dialog. The file need
        // not exist, since only the request is looked at; its empty file name shows that the
        // matrix dialog's last choice does not carry over.
        QCOMPARE(asked.size(), std::size_t{4});
        QVERIFY(asked[3].filters == kBinFilters);
        QCOMPARE(asked[3].default_suffix, "bin");
        QVERIFY(asked[3].file.empty());
    }

    // The real dialog shows the entries' names only, and "All files" lists names
    // without a dot too.
    void allFilesListsEveryFile() {
        // Two of the names have no dot, so a pattern such as "*.*" would miss them, while "*"
        // lists all three.
        for (const char* name : {"data", "run1", "x.bin"})
            t::write_file(path(QString::fromLatin1(name)), QByteArray("x"));
        QFileDialog dialog;
        // The dialog is configured with the form's own filters and suffix but not shown; its state
        // can be read without that.
        kalvenor::app::configure_open_dialog(dialog,
                                             {.filters = form_->dlgBIN.filters(),
                                              .default_suffix = form_->dlgBIN.defaultSuffix(),
                                              .file = path("x.bin").toStdString(),
                                              .filter = kAllFiles});
        // Qt separates the patterns of one filter with spaces, so "*.bin;*.binx" has to come out
        // as "(*.bin *.binx)".
        QCOMPARE(kalvenor::app::qt_name_filters(form_->dlgBIN.filters()),
                 QStringList({"BIN files (*.bin *.binx)", "All files (*)"}));
        QVERIFY(dialog.testOption(QFileDialog::HideNameFilterDetails));
        // With the details hidden, Qt reports the filter without its pattern.
        QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("All files"));
        // The model is an inner part of Qt's own dialog, found by type, hence the null check. Its
        // name filters are the patterns in force, and applying them to the real directory shows
        // what the user would see, sorted by name.
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        QCOMPARE(QDir(dir_->path()).entryList(model->nameFilters(), QDir::Files),
                 QStringList({"data", "run1", "x.bin"}));
    }

    // Enter on a focused button presses it, as Space does.
    void enterPressesTheFocusedButton() {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as
        // different keys.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // Each round must record exactly one "open", so the list starts empty. No answer is
            // scripted, which the form sees as a cancelled dialog, and nothing else happens.
            services_->calls.clear();
            form_->btnCorrFile->setFocus();
            QTest::keyClick(form_->btnCorrFile, key);
            QCOMPARE(services_->calls, QStringList({"open"}));
        }
    }

    void matrixReadAndSecondReadReplacingIt() {
        const QString first = writeMatrix("first.csv", rising);
        readMatrix(first);
        QVERIFY(services_->boxes.empty());
        QCOMPARE(form_->lblCorrFile->text(), "Correction file: " + first);
        QVERIFY(holds(*form_, rising));
        QCOMPARE(form_->lblCorrFile->width(), form_->lblCorrFile->sizeHint().width());

        const QString second = writeMatrix("a much longer name for the second matrix.csv", falling);
        // Kept before the second read: the longer name has to widen the label, which shows that it
        // is fitted again after each read and not just once.
        const int width_before = form_->lblCorrFile->width();
        readMatrix(second);
        QVERIFY(services_->boxes.empty());
        QCOMPARE(form_->lblCorrFile->text(), "Correction file: " + second);
        QVERIFY(form_->lblCorrFile->width() > width_before);
        QVERIFY(holds(*form_, falling));

        // Cancelling the dialog leaves label and matrix alone.
        services_->cancel();
        // The cancelled dialog comes after a successful read, so there is a label and a matrix
        // that it could damage.
        QTest::mouseClick(form_->btnCorrFile, Qt::LeftButton);
        QCOMPARE(form_->lblCorrFile->text(), "Correction file: " + second);
        QVERIFY(holds(*form_, falling));
    }

    // Only a comma separates fields, and a full stop is always read as the decimal
    // separator: under a comma locale too, a matrix written with full stops reads.
    void matrixUsesLocaleSeparator() {
        // The environment variable names the separator that the locale of this run should give.
        // Without it the check is left out, and the rest of the test holds under any locale.
        const QByteArray expected = qgetenv("KALVENOR_TEST_DECIMAL_POINT");
        if (!expected.isEmpty()) QCOMPARE(decimal_point(), QString::fromUtf8(expected));

        QByteArray text = t::matrix_file_text(rising);
        // "row 0," is 6 characters long, so this is where the first value starts.
        const qsizetype first_value = text.indexOf("row 0,") + 6;
        // Replaces the 9 characters of "100000E-5", up to but not including the comma, so the
        // number of fields stays the same. The spaces around 1.5 have to be ignored by the reader.
        text.replace(first_value, text.indexOf(',', first_value) - first_value, " 1.5 ");
        t::write_file(path("m.csv"), text);
        readMatrix(path("m.csv"));

        QVERIFY(services_->boxes.empty());
        QCOMPARE((*form_->correction_matrix())[0][0], 1.5);
        // The neighbour still reads as 1.00001, so the changed field did not shift the ones after
        // it.
        QCOMPARE((*form_->correction_matrix())[0][1], t::matrix_cell(rising, 0, 1));
    }

    // With Shift the report appears in the box; a later pass without Shift hides the box
    // and leaves its text. Both write what the core writes for the same file.
    void correctionWithShiftShowsReport() {
        readMatrix(writeMatrix("m.csv", rising));
        const auto l = kalvenor::BinRecordLayout::Header507;
        std::vector<std::uint8_t> bytes;
        // The first disc lies at the start of the file, unshifted and unturned, and the offset
        // returned is that of its grain 45 record, whose dose is checked below.
        const std::size_t centre_grain = t::append_disc(bytes, l, {.run = 1, .position = 1});
        for (std::int32_t run = 2; run <= 6; ++run) {
            // Ten more discs with differing geometry, so that the statistics have something to
            // report. Run 5 at position 1 has its centre at 305 and grain 100 at x = 305 + 200 + 2
            // = 507; at position 2 the centre is at 295 and that grain at 295 + 200 + 5 = 500.
            t::append_disc(bytes, l, {.run = run, .position = 1, .shift = run, .turn = run % 3});
            t::append_disc(bytes, l, {.run = run, .position = 2, .shift = -run, .turn = run});
        }
        const QString input = path("run1.bin");
        const QString output = path("run1_UniCorr.binx");
        t::write_file(input, bytes);

        correct(input, true);
        // mid(1) leaves out the "open" of the matrix read.
        QCOMPARE(services_->calls.mid(1),
                 QStringList({"shift", "open", "information"}));  // Shift before the dialog
        QVERIFY(onlyBox(ShownBox::Kind::Information,
                        "Dose field corrected bin-file " + output + " succesfully stored"));
        // Read now, because the reference pass below writes to the same output name.
        const QByteArray corrected = t::read_file(output);
        QCOMPARE(corrected.size(), static_cast<qsizetype>(bytes.size()));
        // Grain 45 sits in the middle of the disc, which falls on the middle cell, 59 of 0 to 118,
        // with the factor 1.05959. The product is formed in double and rounded to float once;
        // multiplying in float could differ in the last bit.
        QCOMPARE(dose_at(corrected, centre_grain, l),
                 static_cast<float>(double{t::kDose} * t::matrix_cell(rising, 59, 59)));
        QVERIFY(!form_->memoStatistics->isHidden());
        const QString shown = form_->memoStatistics->toPlainText();

        // The core, on the same input with the same matrix and separator.
        const kalvenor::CorrectionOutcome reference = kalvenor::correct_bin_file(
            input.toStdString(),
            kalvenor::read_correction_matrix(path("m.csv").toStdString(), U'.'),
            {.statistics = true,
             .decimal_separator = static_cast<char32_t>(decimal_point().toUcs4().front())});
        QVERIFY(reference.kind == kalvenor::CorrectionOutcome::Kind::Corrected);
        QCOMPARE(t::read_file(output), corrected);
        // The report has CR LF line ends while toPlainText() gives plain LF, so they are converted
        // for the comparison; this check makes sure that there was something to convert.
        QVERIFY(reference.report.find("\r\n") != std::string::npos);
        QCOMPARE(shown, QString::fromStdString(reference.report).replace("\r\n", "\n"));

        // onlyBox() counts all boxes in the list, so the first pass's box has to go. The output is
        // removed as well, so that the bytes read next can come only from the second pass.
        services_->boxes.clear();
        QFile::remove(output);
        correct(input, false);
        QVERIFY(onlyBox(ShownBox::Kind::Information,
                        "Dose field corrected bin-file " + output + " succesfully stored"));
        QCOMPARE(t::read_file(output), corrected);
        QVERIFY(form_->memoStatistics->isHidden());
        QCOMPARE(form_->memoStatistics->toPlainText(), shown);
    }

    // A camera reader's region-of-interest records between the discs (one with
    // RecordLength 0) come out as they went in; the rest as the core corrects it.
    void cameraFileCorrected() {
        readMatrix(writeMatrix("m.csv", rising));
        const auto l = kalvenor::BinRecordLayout::Header507;
        std::vector<std::uint8_t> bytes;
        std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> regions;
        for (std::int32_t run = 1; run <= 3; ++run) {
            // The offset is noted before the region's bytes are added, so it is where the region
            // starts. Only the region before run 2 has RecordLength 0.
            regions.emplace_back(
                bytes.size(),
                kalvenor::demo::build_region_record(
                    {.regions = run,
                     .record_length = run == 2 ? std::optional<std::int64_t>{0} : std::nullopt}));
            bytes.insert(bytes.end(), regions.back().second.begin(), regions.back().second.end());
            t::append_disc(bytes, l, {.run = run, .shift = run});
        }
        const QString input = path("cam.bin");
        t::write_file(input, bytes);
        correct(input, false);
        QVERIFY(onlyBox(
            ShownBox::Kind::Information,
            "Dose field corrected bin-file " + path("cam_UniCorr.binx") + " succesfully stored"));
        const QByteArray corrected = t::read_file(path("cam_UniCorr.binx"));
        QCOMPARE(corrected.size(), static_cast<qsizetype>(bytes.size()));
        // The output is as long as the input, so the offsets noted while building the input hold
        // in the output too.
        for (const auto& [at, region] : regions) {
            QCOMPARE(
                corrected.mid(static_cast<qsizetype>(at), static_cast<qsizetype>(region.size())),
                QByteArray(reinterpret_cast<const char*>(region.data()),
                           static_cast<qsizetype>(region.size())));
        }
        // Without this check a plain copy of the file would pass the loop above.
        QVERIFY(corrected != QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size())));
    }

    // A file named like a corrected copy is corrected only after a Yes; No (the
    // default) leaves everything as it was.
    void correctedCopyAskedAboutFirst() {
        readMatrix(writeMatrix("m.csv", rising));
        std::vector<std::uint8_t> bytes;
        t::append_disc(bytes, kalvenor::BinRecordLayout::Header507, {});
        // The ending is in small letters, unlike the _UniCorr that the window writes, so the name
        // has to be recognised whatever its case.
        const QString input = path("run1_unicorr.binx");
        t::write_file(input, bytes);
        const QString question =
            input +
            "\n\nNot corrected: the name ends in _UniCorr, as a corrected copy's does, and "
            "correcting a corrected copy again multiplies every dose a second time.\n\nCorrect "
            "it all the same?";

        // Drops the "open" of the matrix read, so the lists below hold this command's calls alone.
        services_->calls.clear();
        correct(input, false);  // no answer scripted: No
        QCOMPARE(services_->calls, QStringList({"shift", "open", "question"}));
        QVERIFY(onlyBox(ShownBox::Kind::Question, question));
        // The same two files as before: the No came before any corrected copy was put in the
        // folder.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files),
                 QStringList({"m.csv", "run1_unicorr.binx"}));

        services_->boxes.clear();
        services_->calls.clear();
        // Scripts a Yes for the one question to come; the queue is empty again after it.
        services_->yes.push_back(true);
        correct(input, false);
        QCOMPARE(services_->calls, QStringList({"shift", "open", "question", "information"}));
        // The old ending stays and a new one is added behind it, so the copy does not overwrite
        // its own input.
        QVERIFY(QFile::exists(path("run1_unicorr_UniCorr.binx")));
    }

    // The clean-up of leftovers before the corrected copy is written removes a killed
    // pass's temporary file, but never the matrix or the data file, named like one.
    void cleanUpLeavesTheInputs() {
        // Matrix, data file and leftover share the shape of a temporary name: a leading dot,
        // ".kalvenor-", eight characters and ".tmp". The name alone therefore cannot tell the
        // clean-up which of them to remove.
        const QString matrix = writeMatrix(".m.csv.kalvenor-abcdefgh.tmp", rising);
        readMatrix(matrix);
        std::vector<std::uint8_t> bytes;
        t::append_disc(bytes, kalvenor::BinRecordLayout::Header507, {});
        const QString input = path(".run1.bin.kalvenor-ABCDEFGH.tmp");
        t::write_file(input, bytes);
        // Has the same stem as the data file and differs from it only in the eight characters, so
        // a clean-up that spared everything with that stem would fail here.
        const QString leftover = path(".run1.bin.kalvenor-12345678.tmp");
        t::write_file(leftover, bytes);

        services_->boxes.clear();
        correct(input, false);
        QCOMPARE(services_->boxes.size(), std::size_t{1});
        QCOMPARE(services_->boxes.front().kind, ShownBox::Kind::Information);
        QVERIFY(QFile::exists(matrix));
        QVERIFY(QFile::exists(input));
        QVERIFY(!QFile::exists(leftover));
        // Only the last extension, ".tmp", gives way to the new ending; the dots before it remain
        // part of the name.
        QVERIFY(QFile::exists(path(".run1.bin.kalvenor-ABCDEFGH_UniCorr.binx")));
    }

    // Warnings of a pass come in a box of their own after the success box: here a
    // disc without a grain-1 record, corrected with the geometry of the disc before it.
    void passWarningsAfterSuccessBox() {
        readMatrix(writeMatrix("m.csv", rising));
        const auto l = kalvenor::BinRecordLayout::Header507;
        std::vector<std::uint8_t> bytes;
        t::append_disc(bytes, l, {});
        // Its grain-1 record follows the whole-disc record and its 3-value data block.
        const std::size_t group = kalvenor::header_size(l) + 3 * 4;
        // Run 2 consists of this single grain 45 record, so the one disc group in the file is that
        // of run 1.
        kalvenor::demo::append_record(bytes, l,
                                      {.version = 8,
                                       .run = 2,
                                       .position = 1,
                                       .grain = 45,
                                       .dose = t::kDose,
                                       .point_count = 3});
        const QString input = path("run1.bin");
        t::write_file(input, bytes);

        services_->calls.clear();
        correct(input, false);
        QCOMPARE(services_->calls, QStringList({"shift", "open", "information", "warning"}));
        // onlyBox() does not fit a pass that ends in two boxes, so their order, captions and
        // cursor state are checked one by one.
        QCOMPARE(services_->boxes.size(), std::size_t{2});
        QCOMPARE(services_->boxes[0].text, "Dose field corrected bin-file " +
                                               path("run1_UniCorr.binx") + " succesfully stored");
        const ShownBox& warning = services_->boxes[1];
        QCOMPARE(warning.caption, kCaption);
        QVERIFY(!warning.busyCursor);
        QCOMPARE(warning.text,
                 "Warning: run 2, set 1, position 1: 1 single-grain record corrected with the "
                 "geometry of run 1, set 1, position 1 (disc group at byte " +
                     QString::number(group) + "); their own disc has no disc group there");
    }

    void correctionRefusedBeforeAnyMatrix() {
        std::vector<std::uint8_t> bytes;
        t::append_disc(bytes, kalvenor::BinRecordLayout::Header272, {.version = 4});
        t::write_file(path("run1.bin"), bytes);
        // Queued although it must not be used: a form that opened the dialog all the same would
        // get a real file, and both the recorded call and the corrected copy would give it away.
        services_->choose(path("run1.bin"), kOwnKind);

        QTest::mouseClick(form_->btnCorr, Qt::LeftButton);
        QVERIFY(onlyBox(ShownBox::Kind::Error, "Read a correction matrix file first"));
        QVERIFY(!services_->calls.contains("open"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList({"run1.bin"}));
        QVERIFY(form_->memoStatistics->isHidden());
    }

    // The flag picks the failure to build. True gives the first disc version 5 and keeps the
    // second complete; false keeps version 8 and leaves grain 91 out of the second disc.
    void expectedFailuresInErrorBoxes_data() {
        QTest::addColumn<bool>("unsupported");
        QTest::addColumn<QString>("text");
        QTest::newRow("version 5") << true << "Bin file Version  5 is not supported";
        QTest::newRow("grain 91 missing")
            << false
            << "Dose field corrected bin-file can only be generated if grain 1-100 are all "
               "measured";
    }
    void expectedFailuresInErrorBoxes() {
        QFETCH(bool, unsupported);
        QFETCH(QString, text);
        readMatrix(writeMatrix("m.csv", rising));
        std::vector<std::uint8_t> bytes;
        const auto l = kalvenor::BinRecordLayout::Header507;
        t::append_disc(bytes, l, {.version = static_cast<std::uint16_t>(unsupported ? 5 : 8)});
        t::append_disc(bytes, l, {.run = 2, .with_grain_91 = unsupported});
        t::write_file(path("run1.bin"), bytes);
        // Puts a report in the box beforehand. The pass below runs with Shift, so one that reached
        // its end would replace this text.
        form_->memoStatistics->setPlainText("earlier report");
        form_->memoStatistics->show();

        correct(path("run1.bin"), true);
        QVERIFY(onlyBox(ShownBox::Kind::Error, text));
        // A pass that ends early leaves the report box as it was.
        QVERIFY(!form_->memoStatistics->isHidden());
        QCOMPARE(form_->memoStatistics->toPlainText(), QStringLiteral("earlier report"));
        // For the missing grain nothing is said about an output file; its absence is checked for
        // the unsupported version alone.
        if (unsupported) QVERIFY(!QFile::exists(path("run1_UniCorr.binx")));
    }

    // Run-time errors of either command end up in the default error box: the
    // application's title as caption, a full stop added unless the message ends in a
    // character at or below it. The matrix and the label stay as they were, and the
    // window goes on working.
    void runTimeErrorsInDefaultErrorBox_data() {
        QTest::addColumn<bool>("matrix");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // Row 0, column 5 is the one cell with 100005 units, since row 1 already starts at 100100;
        // so exactly one field turns into "abc".
        const QByteArray bad_value = t::matrix_file_text(rising).replace("100005E-5,", "abc,");
        std::vector<std::uint8_t> disc;
        t::append_disc(disc, kalvenor::BinRecordLayout::Header447, {.version = 7});
        // Takes 5 bytes off the last record, so the file ends in the middle of it.
        disc.resize(disc.size() - 5);
        const QByteArray cut_short(reinterpret_cast<const char*>(disc.data()),
                                   static_cast<qsizetype>(disc.size()));
        // The %1 stays open here and is filled in by the test function, because init() makes a new
        // directory for each row and the path is not known before that.
        const QString missing =
            QStringLiteral("Cannot open file \"%1\". No such file or directory.");

        QTest::newRow("matrix file missing")
            << true << "missing.csv" << false << QByteArray() << missing;
        // The message ends in ")", character 41, which is below the full stop, 46, so none is
        // added. The messages that end in a letter get one. Index 6 is the line where
        // matrix_file_text() puts row 0, after its six header lines.
        QTest::newRow("matrix file empty: no full stop after a parenthesis")
            << true << "empty.csv" << true << QByteArray() << "List index out of bounds (6)";
        QTest::newRow("matrix value not a number") << true << "bad.csv" << true << bad_value
                                                   << "'abc' is not a valid floating point value.";
        QTest::newRow("data file cut short")
            << false << "short.binx" << true << cut_short << "Stream read error.";
        // The window shows the refusal of a file joining versions as it stands.
        std::vector<std::uint8_t> joined;
        t::append_disc(joined, kalvenor::BinRecordLayout::Header272, {.version = 3});
        // The size after the first disc is the offset of the second disc's first record, which is
        // the byte the message names.
        const std::size_t second = joined.size();
        t::append_disc(joined, kalvenor::BinRecordLayout::Header507, {.run = 2});
        QTest::newRow("data file joining versions 3 and 8")
            << false << "joined.bin" << true
            << QByteArray(reinterpret_cast<const char*>(joined.data()),
                          static_cast<qsizetype>(joined.size()))
            << QStringLiteral(
                   "the file's first record is version 3, the record at byte %1 is "
                   "version 8: files that join several versions cannot be "
                   "corrected; split it or export it again.")
                   .arg(second);
        QTest::newRow("data file missing")
            << false << "missing.bin" << false << QByteArray() << missing;
    }
    void runTimeErrorsInDefaultErrorBox() {
        QFETCH(bool, matrix);
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        // A good matrix comes first in every row. It is the state that the failure must leave
        // alone, and without it the correction command would refuse before touching the data file.
        const QString good = writeMatrix("good.csv", rising);
        readMatrix(good);
        QVERIFY(services_->boxes.empty());
        if (exists) t::write_file(path(file), content);

        if (matrix) {
            readMatrix(path(file));
        } else {
            // Run with Shift, so the report box staying hidden afterwards shows that the failed
            // pass did not get as far as its report.
            correct(path(file), true);
        }
        const QString expected = text.contains("%1") ? text.arg(path(file)) : text;
        QVERIFY(onlyBox(ShownBox::Kind::Error, expected));
        QCOMPARE(form_->lblCorrFile->text(), "Correction file: " + good);
        QVERIFY(holds(*form_, rising));
        QVERIFY(form_->memoStatistics->isHidden());

        // The error box is cleared so that any box found next belongs to the second read, which
        // must succeed and replace the matrix kept through the failure.
        services_->boxes.clear();
        readMatrix(writeMatrix("next.csv", falling));
        QVERIFY(services_->boxes.empty());
        QVERIFY(holds(*form_, falling));
    }
};

// Creates the application object that widgets need and runs the slots. The class is defined in a
// source file, so its moc output has to be included after the definition.
QTEST_MAIN(MainFormTest)
#include "test_main_form.moc"

// The Qt window's own wiring, offscreen: its controls, layout, font and tab order,
// the Qt file dialog, its keys, and that each button runs its command on the widgets
// with the program's title as caption and the busy cursor ended before a box. What
// the commands do is the toolkit-free suite's (tests/app/window).

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/qt/application_title.hpp"
#include "app/qt/design_font.hpp"
#include "app/qt/main_form.hpp"
#include "app/qt/qt_window_services.hpp"
#include "app/window/form_layout.hpp"
#include "binfile/correction_pass.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/path_text.hpp"
#include "tests/app/window/scripted_window.hpp"
#include "tests/app/window/window_files.hpp"
#include "tests/support/files.hpp"

using kalvenor::app::TKalvenorMainForm;
using kalvenor::test::ScriptedServices;
using kalvenor::test::ShownBox;
namespace layout = kalvenor::app::layout;
namespace t = kalvenor::test;

namespace {

// The test program is named "KalvenorTest.window", so the caption of every box shows
// the title rule at work on the program's own name.
const std::string kCaption = "Kalvenortest";
constexpr std::size_t kAllFiles = 1;

QRect qrect(const layout::DesignRect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedServices> services_;
    std::unique_ptr<TKalvenorMainForm> form_;

    QString path(const QString& name) const { return dir_->filePath(name); }

    void click(QPushButton* button, const QString& file, bool shift = false) {
        services_->shift = shift;
        services_->choose(file.toStdString(), 0);
        QTest::mouseClick(button, Qt::LeftButton);
    }

  private slots:
    void initTestCase() { kalvenor::app::make_design_font_available(); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        services_ = std::make_unique<ScriptedServices>(
            [] { return QGuiApplication::overrideCursor() != nullptr; });
        form_ = std::make_unique<TKalvenorMainForm>(*services_);
    }
    void cleanup() {
        form_.reset();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // The rule itself is the toolkit-free suite's; here Qt's file name and lower case.
    void titleFromTheProgramPath_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("dots in folders do not count") << "/a.b/c.d/Tool"
                                                      << "Tool";
        QTest::newRow("letters beyond ASCII") << "/x/ÄÖÜ.bin"
                                              << "Äöü";
    }
    void titleFromTheProgramPath() {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QCOMPARE(kalvenor::app::application_title(program), title);
    }

    void startState() {
        TKalvenorMainForm& f = *form_;
        const double dpi = f.logicalDpiY();
        QCOMPARE(f.windowTitle(),
                 QStringLiteral("Kalvenor V.1.5: Correction of SG dose in BIN file for "
                                "non-uniformity"));
        QCOMPARE(f.size(), QSize(layout::scaled(743, dpi), layout::scaled(166, dpi)));
        QCOMPARE(f.font().family(), QStringLiteral("Tahoma"));
        // install-deps brings a Tahoma, so the design font itself is used, not a fallback.
        QCOMPARE(QFontInfo(f.font()).family(), QStringLiteral("Tahoma"));
        QCOMPARE(f.font().pixelSize(), layout::scaled(14, dpi));
        QCOMPARE(f.btnCorr->font().pixelSize(), f.font().pixelSize());

        QCOMPARE(f.btnCorrFile->text(), QStringLiteral("Read correction matrix file"));
        QCOMPARE(f.btnCorrFile->geometry(), qrect(layout::scaled({10, 10, 180, 33}, dpi)));
        QCOMPARE(f.btnCorr->text(), QStringLiteral("Make corrected BIN file"));
        QCOMPARE(f.btnCorr->geometry(), qrect(layout::scaled({10, 114, 214, 32}, dpi)));
        for (QPushButton* button : {f.btnCorrFile, f.btnCorr}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }

        QCOMPARE(f.lblCorrFile->text(), QStringLiteral("Correction file: "));
        QCOMPARE(f.lblCorrFile->pos(), QPoint(layout::scaled(10, dpi), layout::scaled(67, dpi)));
        QCOMPARE(f.lblCorrFile->height(), layout::scaled(17, dpi));
        QCOMPARE(f.lblCorrFile->width(), f.lblCorrFile->sizeHint().width());
        QVERIFY(!f.lblCorrFile->wordWrap());

        QPlainTextEdit* memo = f.memoStatistics;
        QVERIFY(memo->isHidden());
        QVERIFY(memo->isReadOnly());
        QVERIFY(memo->toPlainText().isEmpty());
        QCOMPARE(memo->geometry(), qrect(layout::scaled({256, 112, 473, 257}, dpi)));
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);

        QVERIFY(!f.correction_matrix());
        QVERIFY(services_->calls.empty());
    }

    void tabOrder() {
        TKalvenorMainForm& f = *form_;
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

        f.btnCorrFile->setFocus();
        QCOMPARE(QApplication::focusWidget(), f.btnCorrFile);
        tab();
        QCOMPARE(QApplication::focusWidget(), f.btnCorr);
        tab();  // the hidden report box is skipped
        QCOMPARE(QApplication::focusWidget(), f.btnCorrFile);

        f.memoStatistics->show();
        tab();
        tab();
        QCOMPARE(QApplication::focusWidget(), f.memoStatistics);
        tab();  // Tab leaves the report box instead of being typed into it
        QCOMPARE(QApplication::focusWidget(), f.btnCorrFile);
    }

    // The real dialog shows the entries' names only, and "All files" lists names
    // without a dot too.
    void allFilesListsEveryFile() {
        for (const char* name : {"data", "run1", "x.bin"})
            t::write_file(kalvenor::text_path(path(QString::fromLatin1(name)).toStdString()),
                          std::string("x"));
        QFileDialog dialog;
        kalvenor::app::configure_open_dialog(dialog,
                                             {.filters = form_->dlgBIN.filters(),
                                              .default_suffix = form_->dlgBIN.defaultSuffix(),
                                              .file = path("x.bin").toStdString(),
                                              .filter = kAllFiles});
        QCOMPARE(kalvenor::app::qt_name_filters(form_->dlgBIN.filters()),
                 QStringList({"BIN files (*.bin *.binx)", "All files (*)"}));
        QVERIFY(dialog.testOption(QFileDialog::HideNameFilterDetails));
        QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("All files"));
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
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            services_->calls.clear();
            form_->btnCorrFile->setFocus();
            QTest::keyClick(form_->btnCorrFile, key);
            QCOMPARE(services_->calls, std::vector<std::string>{"open"});
        }
    }

    // Each button runs its command on this window: the label takes the matrix file's
    // name and its width follows; the report box shows the core's report with Shift
    // and hides without; every box comes with the program's title and no busy cursor.
    void buttonsRunTheirCommandsOnTheWidgets() {
        const QString matrix = path("a long name for the matrix.csv");
        t::write_file(kalvenor::text_path(matrix.toStdString()), t::matrix_file_text(t::rising));
        const int width_before = form_->lblCorrFile->width();
        click(form_->btnCorrFile, matrix);
        QVERIFY(services_->boxes.empty());
        QCOMPARE(form_->lblCorrFile->text(), "Correction file: " + matrix);
        QVERIFY(form_->lblCorrFile->width() > width_before);
        QCOMPARE(form_->lblCorrFile->width(), form_->lblCorrFile->sizeHint().width());
        QVERIFY(form_->correction_matrix().has_value());

        std::vector<std::uint8_t> bytes;
        const auto l = kalvenor::BinRecordLayout::Header507;
        for (std::int32_t run = 1; run <= 6; ++run)
            t::append_disc(bytes, l, {.run = run, .shift = run, .turn = run % 3});
        const QString input = path("run1.bin");
        t::write_file(kalvenor::text_path(input.toStdString()), bytes);
        click(form_->btnCorr, input, true);
        const std::string output = path("run1_UniCorr.binx").toStdString();
        QVERIFY(services_->boxes ==
                std::vector<ShownBox>(
                    {{ShownBox::Kind::Information, kCaption,
                      "Dose field corrected bin-file " + output + " succesfully stored", false}}));
        QVERIFY(!form_->memoStatistics->isHidden());
        const kalvenor::CorrectionOutcome reference = kalvenor::correct_bin_file(
            kalvenor::text_path(input.toStdString()),
            kalvenor::read_correction_matrix(kalvenor::text_path(matrix.toStdString()), U'.'),
            {.statistics = true});
        QCOMPARE(form_->memoStatistics->toPlainText(),
                 QString::fromStdString(reference.report).replace("\r\n", "\n"));

        click(form_->btnCorr, input, false);
        QVERIFY(form_->memoStatistics->isHidden());

        // A run-time error in the default error box.
        services_->boxes.clear();
        click(form_->btnCorrFile, path("missing.csv"));
        QCOMPARE(services_->boxes.size(), std::size_t{1});
        QCOMPARE(services_->boxes[0].caption, kCaption);
        QVERIFY(services_->boxes[0].kind == ShownBox::Kind::Error);
        QVERIFY(!services_->boxes[0].busy);
    }
};

QTEST_MAIN(MainFormTest)
#include "test_main_form.moc"

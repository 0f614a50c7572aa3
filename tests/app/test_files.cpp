/*
 * Builds the input files of the window tests and reads results back. The text of a matrix file and
 * the doubles expected from it come from the same function of row and column, so the two agree by
 * construction. Discs are appended record by record to a byte vector owned by the caller, who then
 * writes it out whole.
 */
#include "test_files.hpp"

#include <QFile>

#include "demo/record_builder.hpp"
#include "matrix/correction_matrix.hpp"

namespace kalvenor::test {

QByteArray matrix_file_text(const MatrixUnits& units) {
    QByteArray text = "Correction matrix\r\nsource,test\r\n\r\n\r\n\r\ncolumns,119\r\n";
    for (int r = 0; r < kMatrixSize; ++r) {
        text += "row " + QByteArray::number(r) + ",";
        // Units of 100005 give the field "100005E-5", which is 1.00005; the exponent keeps any
        // decimal separator out of the text.
        for (int c = 0; c < kMatrixSize; ++c)
            text += QByteArray::number(units(r, c)) + "E-5,";
        text += "\r\n";
    }
    return text;
}

double matrix_cell(const MatrixUnits& units, int row, int column) {
    // Both operands are exact, so the quotient is the double nearest to units * 1e-5.
    return static_cast<double>(units(row, column)) / 100000.0;
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too and ends the test program.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

void write_file(const QString& path, const std::vector<std::uint8_t>& bytes) {
    write_file(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<qsizetype>(bytes.size())));
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

std::size_t append_disc(std::vector<std::uint8_t>& file, BinRecordLayout layout,
                        const DiscSpec& disc) {
    const std::int32_t c = 300 + disc.shift;
    demo::RecordSpec spec{.version = disc.version,
                          .run = disc.run,
                          .position = disc.position,
                          .dose = kDose,
                          .point_count = 3};
    const auto add = [&](std::int32_t grain, std::int32_t x, std::int32_t y) {
        spec.grain = grain;
        spec.x = x;
        spec.y = y;
        spec.seed = static_cast<std::uint8_t>(grain + disc.run);
        // Taken before the append, so it is where this record starts.
        const std::size_t offset = file.size();
        demo::append_record(file, layout, spec);
        return offset;
    };
    add(0, 0, 0);
    add(1, c - 200, c + 200);
    add(10, c + 200, c + 200);
    if (disc.with_grain_91) add(91, c - 200, c - 200);
    add(100, c + 200 + disc.turn, c - 200);
    return add(45, c, c);
}

}  // namespace kalvenor::test

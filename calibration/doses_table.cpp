#include "calibration/doses_table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "calibration/calibration_messages.hpp"
#include "matrix/line_splitting.hpp"
#include "matrix/value_parsing.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::calibration {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The names each column goes by, upper case; the first is the one messages use.
struct ColumnNames {
    std::string_view shown;
    std::array<std::string_view, 4> names;
};
constexpr ColumnNames kPosition{"POSITION or POS", {"POSITION", "POS"}};
constexpr ColumnNames kGrain{"GRAIN", {"GRAIN"}};
constexpr ColumnNames kDe{"DE", {"DE"}};
constexpr ColumnNames kDeError{"DE.ERROR", {"DE.ERROR", "DE_ERROR", "DE.ERR", "DE_ERR"}};
constexpr ColumnNames kRun{"RUN", {"RUN"}};
constexpr ColumnNames kSet{"SET", {"SET"}};

// What an analysis writes where it has no value: such a dose is no positive dose.
constexpr std::array<std::string_view, 7> kNoValue{"", "NA", "NAN", "INF", "-INF", "+INF", "NULL"};

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The fields of one line, each trimmed and unquoted: a field that starts with a
// double quote runs to the closing one, a doubled quote inside standing for one.
std::vector<std::string> split_fields(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (true) {
        std::string field;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Whatever follows the closing quote up to the separator belongs to the field.
            const std::size_t end = std::min(line.find(separator, i), line.size());
            field += trimmed(line.substr(i, end - i));
            i = end;
        } else {
            const std::size_t end = std::min(line.find(separator, i), line.size());
            field = std::string(trimmed(line.substr(i, end - i)));
            i = end;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) break;
        ++i;  // the separator
    }
    return fields;
}

char separator_of(std::string_view header) {
    const auto commas = std::count(header.begin(), header.end(), ',');
    const auto semicolons = std::count(header.begin(), header.end(), ';');
    return semicolons > commas ? ';' : ',';
}

bool blank_line(std::string_view line) {
    return trimmed(line).empty();
}

struct Columns {
    std::optional<std::size_t> position, grain, de, de_error, run, set;
};

std::optional<std::size_t> find_column(const std::vector<std::string>& header,
                                       const ColumnNames& names, std::int64_t line) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = upper(header[i]);
        if (std::find(names.names.begin(), names.names.end(), name) == names.names.end() ||
            name.empty()) {
            continue;
        }
        if (found) {
            throw RunError(FailureCode::RepeatedColumn,
                           msg::repeated_column(*found + 1, i + 1, names.shown))
                .at_line(line);
        }
        found = i;
    }
    return found;
}

std::size_t required(const std::optional<std::size_t>& column, const ColumnNames& names,
                     std::int64_t line) {
    if (!column)
        throw RunError(FailureCode::MissingColumn, msg::missing_column(names.shown)).at_line(line);
    return *column;
}

class RowReader {
  public:
    RowReader(const std::vector<std::string>& header, char separator, std::int64_t line)
        : header_(header), other_decimal_(separator == ';' ? U',' : U'.'), line_(line) {}

    bool no_value(std::size_t column) const {
        return std::find(kNoValue.begin(), kNoValue.end(), upper((*fields_)[column])) !=
               kNoValue.end();
    }

    double number(std::size_t column) const {
        const std::string& text = (*fields_)[column];
        try {
            return parse_matrix_value(text, U'.', other_decimal_);
        } catch (const RunError&) {
            throw RunError(FailureCode::NotANumber,
                           msg::not_a_number(column + 1, header_[column], text))
                .at_line(line_);
        }
    }

    std::int32_t whole_number(std::size_t column) const {
        const std::string& text = (*fields_)[column];
        double value = std::numeric_limits<double>::quiet_NaN();
        try {
            value = parse_matrix_value(text, U'.', other_decimal_);
        } catch (const RunError&) {
        }
        if (!(std::abs(value) <= std::numeric_limits<std::int32_t>::max()) ||
            value != std::floor(value)) {
            throw RunError(FailureCode::NotAWholeNumber,
                           msg::not_a_whole_number(column + 1, header_[column], text))
                .at_line(line_);
        }
        return static_cast<std::int32_t>(value);
    }

    void use(const std::vector<std::string>& fields, std::int64_t line) {
        fields_ = &fields;
        line_ = line;
    }

  private:
    const std::vector<std::string>& header_;
    char32_t other_decimal_;
    const std::vector<std::string>* fields_ = nullptr;
    std::int64_t line_;
};

}  // namespace

std::string_view left_out_text(LeftOut reason) {
    switch (reason) {
        case LeftOut::NoPositiveDose:
            return "no positive dose";
        case LeftOut::NoPositiveError:
            return "no positive standard error";
        case LeftOut::GrainOutOfRange:
            return "grain outside 1-100";
        case LeftOut::NotInDataFile:
            break;
    }
    return "grain not in the data file";
}

DosesTable parse_doses_table(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    const std::vector<std::string_view> lines =
        split_lines(bytes, std::numeric_limits<std::size_t>::max());

    std::size_t index = 0;
    while (index < lines.size() && blank_line(lines[index]))
        ++index;
    if (index == lines.size()) fail(FailureCode::EmptyDosesTable, msg::kEmptyTable);
    const auto header_line = static_cast<std::int64_t>(index + 1);
    const char separator = separator_of(lines[index]);
    const std::vector<std::string> header = split_fields(lines[index], separator);

    Columns c;
    c.position = find_column(header, kPosition, header_line);
    c.grain = find_column(header, kGrain, header_line);
    c.de = find_column(header, kDe, header_line);
    c.de_error = find_column(header, kDeError, header_line);
    c.run = find_column(header, kRun, header_line);
    c.set = find_column(header, kSet, header_line);
    const std::size_t position = required(c.position, kPosition, header_line);
    const std::size_t grain = required(c.grain, kGrain, header_line);
    const std::size_t de = required(c.de, kDe, header_line);

    DosesTable table;
    table.has_errors = c.de_error.has_value();
    table.has_run = c.run.has_value();
    table.has_set = c.set.has_value();
    const std::size_t needed = std::max({position, grain, de, c.de_error.value_or(0),
                                         c.run.value_or(0), c.set.value_or(0)}) +
                               1;

    RowReader reader(header, separator, header_line);
    for (++index; index < lines.size(); ++index) {
        if (blank_line(lines[index])) continue;
        const auto line = static_cast<std::int64_t>(index + 1);
        const std::vector<std::string> fields = split_fields(lines[index], separator);
        if (fields.size() < needed) {
            throw RunError(FailureCode::TooFewFields,
                           msg::too_few_fields(fields.size(), header.size()))
                .at_line(line);
        }
        reader.use(fields, line);
        ++table.rows_read;

        DoseRow row{.line = line};
        row.position = reader.whole_number(position);
        row.grain = reader.whole_number(grain);
        if (c.run) row.run = reader.whole_number(*c.run);
        if (c.set) row.set = reader.whole_number(*c.set);
        if (row.grain < 1 || row.grain > 100) {
            ++table.left_out[static_cast<std::size_t>(LeftOut::GrainOutOfRange)];
            continue;
        }
        row.de = reader.no_value(de) ? 0.0 : reader.number(de);
        if (!(row.de > 0) || !std::isfinite(row.de)) {
            ++table.left_out[static_cast<std::size_t>(LeftOut::NoPositiveDose)];
            continue;
        }
        if (c.de_error) {
            const double error = reader.no_value(*c.de_error) ? 0.0 : reader.number(*c.de_error);
            if (!(error > 0) || !std::isfinite(error)) {
                ++table.left_out[static_cast<std::size_t>(LeftOut::NoPositiveError)];
                continue;
            }
            row.de_error = error;
        }
        table.rows.push_back(row);
    }
    if (table.rows_read == 0) fail(FailureCode::NoDoseRows, msg::kNoDataRows);
    return table;
}

}  // namespace kalvenor::calibration

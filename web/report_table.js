// The statistics report as a table, built from the report's data: each line of the
// report is a row and each of its items a cell, every number as the report writes
// it (a comma as decimal separator stays inside its cell). Each position's first
// line is a row of column headings; a text (the file, the title, the note on too
// few discs) spans the empty cells after it; the first column stays in view when
// the table scrolls sideways.
const ReportTable = (() => {
    const el = Dom.el;

    // Which lines of a block are headings, and which items are texts that span.
    // The overall block: the file, the title, the headings, the values.
    const OVERALL = { heading: 2, texts: [[0, 0], [1, 3]] };
    // A position: the headings (with the discs' labels), then the x line that starts
    // with the title and holds the note when the position has too few discs; the
    // second item of the lines after the headings names the line ("x", "angle", ...).
    const POSITION = { heading: 0, title: 1, note: [1, 3], label: 1 };

    function gap_row(width) {
        return el("tr", { class: "gap" }, [el("td", { colSpan: width })]);
    }

    // `texts`: the indexes of the items that are texts spanning the empty items after
    // them; `label`: the index of a text that does not span.
    function row_of(items, width, { heading = false, texts = [], label = -1, outlier = false } = {}) {
        const row = el("tr", { class: heading ? "head" : outlier ? "outlier" : "" });
        for (let k = 0; k < width;) {
            const item = k < items.length ? items[k] : "";
            const text = texts.includes(k);
            // Only a cell with text heads its column or row: an empty header cell
            // names nothing, and a screen reader would announce it for every cell.
            const header = item !== "" && (k === 0 || heading);
            const cell = el(header ? "th" : "td", { text: item, class: text || k === label ? "text" : "" });
            if (header) cell.scope = k === 0 ? "row" : "col";
            let span = 1;
            if (text && item) {
                while (k + span < width && !(items[k + span] || "")) ++span;
                if (span > 1) {
                    cell.colSpan = span;
                    cell.classList.add("note");
                }
            }
            row.append(cell);
            k += span;
        }
        return row;
    }

    /** @param {StatisticsResult} statistics */
    function report_table(statistics) {
        const blocks = [];
        if (statistics.overall) blocks.push(statistics.overall.lines);
        for (const p of statistics.positions) blocks.push(p.lines);
        const width = Math.max(1, ...blocks.flat().map((items) => items.length));

        const body = el("tbody");
        if (statistics.overall) {
            statistics.overall.lines.forEach((items, i) => {
                const texts = OVERALL.texts.filter(([line]) => line === i).map(([, item]) => item);
                body.append(row_of(items, width, { heading: i === OVERALL.heading, texts }));
            });
            body.append(gap_row(width));
        }
        for (const p of statistics.positions) {
            p.lines.forEach((items, i) => {
                const note = !p.statistics && i === POSITION.note[0] ? [POSITION.note[1]] : [];
                body.append(row_of(items, width, {
                    heading: i === POSITION.heading,
                    texts: note,
                    label: i === POSITION.heading ? -1 : POSITION.label,
                    outlier: p.outlier && i === POSITION.title,
                }));
            });
            body.append(gap_row(width));
        }
        return el("table", {}, [body]);
    }

    return { report_table };
})();

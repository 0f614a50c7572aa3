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

    // Blocks built at once before the rest waits for later tasks: a file of many
    // discs has blocks of hundreds of cells each, and the page must keep answering.
    const BUDGET_MS = 15;

    /**
     * The table, one per block (the overall block and each position), each with a
     * gap row after it. Each block lays out on its own, and one out of view is not
     * laid out at all (page.css): the positions' blocks share no columns, and one
     * table of all of them cost seconds of layout for a large file. The blocks that
     * do not fit in a short time are added in later tasks; the element says
     * aria-busy until all are there.
     * @param {StatisticsResult} statistics
     */
    function report_table(statistics) {
        const blocks = [];
        if (statistics.overall) {
            blocks.push(statistics.overall.lines.map((items, i) => ({
                items, heading: i === OVERALL.heading,
                texts: OVERALL.texts.filter(([line]) => line === i).map(([, item]) => item),
            })));
        }
        for (const p of statistics.positions) {
            blocks.push(p.lines.map((items, i) => ({
                items,
                heading: i === POSITION.heading,
                texts: !p.statistics && i === POSITION.note[0] ? [POSITION.note[1]] : [],
                label: i === POSITION.heading ? -1 : POSITION.label,
                outlier: p.outlier && i === POSITION.title,
            })));
        }
        const block_table = (lines) => {
            const width = Math.max(1, ...lines.map((line) => line.items.length));
            const body = el("tbody", {}, lines.map((line) => row_of(line.items, width, line)));
            body.append(gap_row(width));
            return el("div", { class: "block" }, [el("table", {}, [body])]);
        };

        const tables = el("div", { class: "blocks" });
        let next = 0;
        const fill = () => {
            const until = performance.now() + BUDGET_MS;
            do {
                if (next < blocks.length) tables.append(block_table(blocks[next++]));
            } while (next < blocks.length && performance.now() < until);
            tables.setAttribute("aria-busy", String(next < blocks.length));
            if (next < blocks.length) setTimeout(() => { if (tables.isConnected) fill(); }, 0);
        };
        fill();
        return tables;
    }

    return { report_table };
})();

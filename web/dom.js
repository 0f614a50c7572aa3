// Making the page's elements: by id, and new ones with their properties and children.
const Dom = (() => {
    const by_id = (id) => document.getElementById(id);

    function el(tag, props = {}, children = []) {
        const e = document.createElement(tag);
        for (const [k, v] of Object.entries(props)) {
            if (k === "class") e.className = v;
            else if (k === "text") e.textContent = v;
            else if (k.startsWith("data-") || k.startsWith("aria-") || k === "role") e.setAttribute(k, v);
            else e[k] = v;
        }
        for (const c of children) e.append(c);
        return e;
    }

    return { by_id, el };
})();

/* Reads a receipt's or a credit note's lines back from the page the server printed, for the
 * refund form: each row of its item table holds the name in bold, "Salon Service" or
 * "Retail Add-On", then the quantity. The page is parsed into a detached document, never shown
 * and never run. */
const parse = (page) => new DOMParser().parseFromString(String(page || ''), 'text/html');

/* [{kind: "service" | "product", name, qty}] in the page's order. */
export function documentLines(page) {
  return Array.from(parse(page).querySelectorAll('table.jr-tbl tbody tr'), (tr) => {
    if (tr.cells.length < 3) return null;
    const name = (tr.cells[0].querySelector('strong') || tr.cells[0]).textContent.trim();
    const kind = /retail/i.test(tr.cells[1].textContent) ? 'product' : 'service';
    return { kind, name, qty: Number(tr.cells[2].textContent.replace(/[^\d.]/g, '')) || 0 };
  }).filter(Boolean);
}

/* The page's words, without its markup. */
export const documentText = (page) => parse(page).body.textContent || '';

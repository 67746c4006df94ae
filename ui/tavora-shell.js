/* Tavora Salon back office: the browser front end.
 * Everything the screens show comes from GET /api/state (reloaded after every change) and, for the
 * suite screen, GET /api/tavora/info and /api/tavora/rbac/config. No framework, no build step. */
(function () {
  'use strict';

  // ---------------------------------------------------------------- small helpers
  const $ = (sel, root = document) => root.querySelector(sel);
  const $$ = (sel, root = document) => Array.from(root.querySelectorAll(sel));
  const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
  const esc = (v) => String(v == null ? '' : v).replace(/[&<>"']/g, (c) => ESC[c]);
  const round2 = (x) => Math.round((Number(x) || 0) * 100 + Number.EPSILON * 100) / 100;
  const money = (x) => {
    const v = Number(x) || 0;
    const text = Math.abs(v).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
    return (v < -0.004 ? '-KES ' : 'KES ') + text;
  };
  const qty = (x) => String(round2(x));
  const icon = (name) => `<span class="fa ${esc(name)}" aria-hidden="true"></span>`;
  const todayText = () => {
    const d = new Date();
    const p = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
  };
  const options = (items, valueOf, labelOf, selected, placeholder) =>
    (placeholder != null ? `<option value="">${esc(placeholder)}</option>` : '') +
    items.map((it) => {
      const v = String(valueOf(it));
      return `<option value="${esc(v)}"${v === String(selected) ? ' selected' : ''}>${esc(labelOf(it))}</option>`;
    }).join('');

  /* Reads a form into a plain object: number inputs become numbers (left out when empty, so the
   * server's default applies), checkboxes become booleans, everything else stays text. */
  function readForm(form) {
    const out = {};
    for (const el of form.elements) {
      if (!el.name || el.disabled) continue;
      if (el.type === 'checkbox') out[el.name] = el.checked;
      else if (el.type === 'number' || el.dataset.type === 'number') {
        if (el.value.trim() !== '') out[el.name] = Number(el.value);
      } else out[el.name] = el.value;
    }
    return out;
  }
  function fillForm(form, rec) {
    for (const el of form.elements) {
      if (!el.name || !(el.name in rec)) continue;
      if (el.type === 'checkbox') el.checked = !!rec[el.name];
      else el.value = rec[el.name] == null ? '' : rec[el.name];
    }
  }

  let toastTimer = 0;
  function toast(text, kind) {
    const t = $('#toast');
    t.textContent = text;
    t.className = kind === 'error' ? 'error' : '';
    t.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { t.hidden = true; }, kind === 'error' ? 7000 : 3500);
  }
  function showMsg(el, text, kind) {
    if (!el) return;
    el.className = 'msg ' + (kind || 'error');
    el.textContent = text || '';
  }

  // ---------------------------------------------------------------- server access
  const TOKEN_KEY = 'tavora.salon.token';
  const session = { token: sessionStorage.getItem(TOKEN_KEY) || '', rbac: null };
  function setToken(t) {
    session.token = t || '';
    if (session.token) sessionStorage.setItem(TOKEN_KEY, session.token);
    else sessionStorage.removeItem(TOKEN_KEY);
  }

  class ServerDown extends Error {}

  /* One request. GET sends the session token as "_tvr_tok" in the query; POST as "_tvrToken" in the
   * JSON body. A 401 opens the sign-in; every answer comes back as {status, data}. */
  async function call(method, path, params, body) {
    const url = new URL(path, location.origin);
    for (const [k, v] of Object.entries(params || {})) if (v !== '' && v != null) url.searchParams.set(k, v);
    const init = { method, headers: {}, cache: 'no-store' };
    if (method === 'GET') {
      if (session.token) url.searchParams.set('_tvr_tok', session.token);
    } else {
      const payload = Object.assign({}, body || {});
      if (session.token) payload._tvrToken = session.token;
      init.body = JSON.stringify(payload);
      init.headers['Content-Type'] = 'application/json';
    }
    let res;
    try {
      res = await fetch(url, init);
    } catch (e) {
      setOnline(false);
      throw new ServerDown('The salon server cannot be reached.');
    }
    setOnline(true);
    let data = null;
    try { data = await res.json(); } catch (e) { data = { ok: false, error: `Unexpected answer from the server (HTTP ${res.status}).` }; }
    if (res.status === 401 && data && data.rbacRequired) openSignIn(data.error);
    return { status: res.status, ok: res.ok && data && data.ok !== false, data: data || {} };
  }
  const get = (path, params) => call('GET', path, params);
  const post = (path, body) => call('POST', path, null, body);

  /* Runs a write: shows the server's message exactly when refused, reloads the state when done. */
  async function write(path, body, msgEl, okText) {
    let r;
    try {
      r = await post(path, body);
    } catch (e) {
      showMsg(msgEl, e.message + ' Nothing was saved.', 'error');
      return null;
    }
    if (!r.ok) {
      const text = r.data.error || `Request failed (HTTP ${r.status}).`;
      if (msgEl) showMsg(msgEl, text, 'error'); else toast(text, 'error');
      return null;
    }
    if (msgEl) showMsg(msgEl, okText || 'Saved.', 'ok');
    else if (okText) toast(okText);
    await reload();
    return r.data;
  }

  // ---------------------------------------------------------------- connection state
  let online = true;
  let retryTimer = 0;
  function setOnline(up) {
    if (up === online) return;
    online = up;
    $('#conn').classList.toggle('down', !up);
    $('#conn').title = up ? 'Connected to the salon server' : 'No connection to the salon server';
    $('#offline').hidden = up;
    $('#offline-text').textContent = up ? '' :
      `Cannot reach the Tavora Salon server at ${location.host}. Check that the program is running on the counter PC; this page retries every few seconds.`;
    clearInterval(retryTimer);
    if (!up) retryTimer = setInterval(() => { reload().catch(() => {}); }, 4000);
    else reload().catch(() => {});
  }

  // ---------------------------------------------------------------- state
  let S = null; // the last /api/state snapshot
  const views = {};
  let current = '';

  async function reload() {
    const early = window.tavoraFirstState; // fetched by the page itself on the first load
    window.tavoraFirstState = null;
    const first = early ? await early : null;
    if (first && first.settings) {
      S = first;
      applyBrand(S.settings);
      renderCurrent();
      return;
    }
    let r;
    try { r = await get('/api/state'); } catch (e) { return; }
    if (!r.ok || !r.data.settings) {
      showBoot(r.data.error || `The salon state could not be loaded (HTTP ${r.status}).`);
      return;
    }
    S = r.data;
    applyBrand(S.settings);
    renderCurrent();
  }
  function showBoot(text) {
    const boot = $('#boot');
    if (boot) { boot.className = 'msg error'; boot.textContent = text; } else toast(text, 'error');
  }

  function applyBrand(st) {
    const color = /^#[0-9a-f]{3,8}$/i.test(st.brandColor || '') ? st.brandColor : '#db2777';
    document.documentElement.style.setProperty('--brand', color);
    // A light brand colour (yellow, pastel) gets dark text on it and a darker shade for text on white.
    const light = luminance(color) > 0.36;
    document.documentElement.style.setProperty('--brand-ink', light ? '#1f2430' : '#fff');
    document.documentElement.style.setProperty('--brand-text', light ? `color-mix(in srgb, ${color} 45%, #000)` : color);
    const meta = $('meta[name="theme-color"]');
    if (meta) meta.content = color;
    $('#shop-name').textContent = st.salonName || 'Tavora Salon';
    $('#shop-tagline').textContent = st.tagline || '';
    document.title = (st.salonName || 'Tavora Salon') + ' · Back office';
    const mark = $('#brand-mark');
    if (st.logoDataURI && /^data:image\//.test(st.logoDataURI)) mark.innerHTML = `<img alt="" src="${esc(st.logoDataURI)}">`;
    else mark.textContent = (st.salonName || 'T').trim().charAt(0).toUpperCase() || 'T';
  }

  /* Relative luminance of a #rgb / #rrggbb colour (0 = black, 1 = white). */
  function luminance(hex) {
    let h = hex.slice(1, 7);
    if (h.length < 6) h = h.slice(0, 3).split('').map((c) => c + c).join('');
    const ch = (i) => { const c = parseInt(h.slice(i, i + 2), 16) / 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * ch(0) + 0.7152 * ch(2) + 0.0722 * ch(4);
  }

  // ---------------------------------------------------------------- routing
  const ORDER = ['dashboard', 'checkout', 'appointments', 'catalogue', 'commissions', 'reports', 'settings', 'suite'];
  function route() {
    let name = location.hash.replace('#', '') || 'dashboard';
    if (!views[name]) name = 'dashboard'; // screens a role does not list are only left out of the menu
    showView(name);
  }
  function showView(name) {
    const main = $('#main');
    const boot = $('#boot');
    if (boot && S) boot.remove();
    if (current !== name) {
      current = name;
      for (const a of $$('#nav a')) {
        if (a.dataset.view !== name) { a.removeAttribute('aria-current'); continue; }
        a.setAttribute('aria-current', 'page');
        a.scrollIntoView({ block: 'nearest', inline: 'nearest' }); // the phone tab bar scrolls sideways
      }
      for (const sec of $$('.view', main)) sec.hidden = sec.id !== 'view-' + name;
      window.scrollTo(0, 0); // a new screen starts at its top, not where the last one was scrolled to
      if (document.activeElement && document.activeElement.closest('#nav')) $('#main').focus({ preventScroll: true }); // Tab goes on into the screen
      const v = views[name];
      if (!v.el) {
        v.el = document.createElement('section');
        v.el.className = 'view';
        v.el.id = 'view-' + name;
        v.el.setAttribute('aria-labelledby', 'h-' + name);
        main.appendChild(v.el);
        v.mount(v.el);
      }
      v.el.hidden = false;
      if (v.shown) v.shown();
    }
    renderCurrent();
  }
  function renderCurrent() {
    const v = views[current];
    if (!v || !v.el || !S) return;
    const boot = $('#boot');
    if (boot) boot.remove();
    v.render(S);
    labelCells(v.el);
    if (current === 'dashboard' && !performance.getEntriesByName('tavora-dashboard-shown').length) performance.mark('tavora-dashboard-shown');
  }
  /* Phones show a table marked "stack" as one block per row: each cell gets its column name. */
  function labelCells(root) {
    for (const t of $$('table.stack', root)) {
      const heads = $$('thead th', t).map((th) => th.textContent.trim());
      for (const tr of $$('tbody tr', t)) Array.from(tr.cells).forEach((td, i) => { if (heads[i] && !td.dataset.label) td.dataset.label = heads[i]; });
    }
  }
  function go(name) {
    if (location.hash !== '#' + name) location.hash = name; else route();
  }

  // ---------------------------------------------------------------- documents (receipts, vouchers, reports)
  function frameFor(html, title) {
    const f = document.createElement('iframe');
    f.className = 'doc-frame';
    f.title = title;
    f.setAttribute('sandbox', 'allow-same-origin allow-modals');
    f.srcdoc = html;
    f.onload = () => {
      fitFrame(f);
      if (window.ResizeObserver) new ResizeObserver(() => fitFrame(f)).observe(f);
    };
    return f;
  }
  /* A4 documents are wider than a phone: zoom them out (down to half size) so the page fits. */
  function fitFrame(f) {
    const root = f.contentDocument && f.contentDocument.documentElement;
    if (!root || !f.clientWidth) return;
    root.style.zoom = '';
    const need = root.scrollWidth;
    if (need > f.clientWidth + 1) root.style.zoom = String(Math.max(0.5, f.clientWidth / need));
  }
  function printHtml(html) {
    const f = document.createElement('iframe');
    f.setAttribute('sandbox', 'allow-same-origin allow-modals');
    f.style.cssText = 'position:fixed;width:0;height:0;border:0;right:0;bottom:0';
    f.srcdoc = html;
    f.onload = () => {
      try { f.contentWindow.focus(); f.contentWindow.print(); } catch (e) { toast('Printing is not available in this window.', 'error'); }
      setTimeout(() => f.remove(), 60000);
    };
    document.body.appendChild(f);
  }
  function thermalHtml(text) {
    return '<!doctype html><html><head><meta charset="utf-8"><title>Receipt</title><style>' +
      '@page{size:80mm auto;margin:3mm}body{margin:0}pre{font:11.5px/1.3 "DejaVu Sans Mono",Consolas,monospace;margin:0;white-space:pre}' +
      `</style></head><body><pre>${esc(text)}</pre></body></html>`;
  }
  /* Shows a document in the dialog; extra holds more nodes (the thermal text). */
  function openDoc(title, html, extra) {
    $('#doc-title').textContent = title;
    const body = $('#doc-body');
    body.innerHTML = '';
    if (extra) body.appendChild(extra);
    body.appendChild(frameFor(html, title));
    $('#doc-print').onclick = () => printHtml(html);
    const dlg = $('#doc-dialog');
    if (!dlg.open) dlg.showModal();
  }
  async function viewReceipt(key) {
    try {
      const r = await get('/api/receipt-view', /^\d+$/.test(String(key)) ? { id: key } : { no: key });
      if (!r.ok) return toast(r.data.error || 'Receipt not found.', 'error');
      openDoc('Receipt ' + r.data.receiptNo, r.data.receiptHTML, thermalBlock(r.data.thermal80mm));
    } catch (e) { toast(e.message, 'error'); }
  }
  function thermalBlock(text) {
    const wrap = document.createElement('details');
    wrap.innerHTML = `<summary>Thermal receipt (80 mm, 42 columns)</summary><pre class="thermal"></pre>
      <button class="btn small" type="button">${icon('fa-print')}Print thermal</button>`;
    $('pre', wrap).textContent = text || '';
    $('button', wrap).onclick = () => printHtml(thermalHtml(text || ''));
    wrap.style.marginBottom = '.8rem';
    return wrap;
  }
  async function viewVoucher(id) {
    try {
      const r = await get('/api/payout-view', { id });
      if (!r.ok) return toast(r.data.error || 'Voucher not found.', 'error');
      openDoc('Commission voucher ' + r.data.voucherNo, r.data.voucherHTML);
    } catch (e) { toast(e.message, 'error'); }
  }

  // ---------------------------------------------------------------- Dashboard
  views.dashboard = {
    mount(el) {
      el.innerHTML = `<header><h2 id="h-dashboard">Dashboard</h2><p data-r="status"></p></header>
        <div class="kpis" data-r="kpis"></div>
        <div class="grid two">
          <div class="card"><h3>${icon('fa-money-bill-wave')}Takings by channel</h3><div class="bars" data-r="channels"></div></div>
          <div class="card"><h3>${icon('fa-scissors')}Revenue by category</h3><div class="bars" data-r="cats" role="img"></div></div>
          <div class="card"><h3>${icon('fa-gauge-high')}Salon progress</h3><div data-r="progress"></div></div>
          <div class="card"><h3>${icon('fa-triangle-exclamation')}Low stock</h3><div data-r="low"></div></div>
        </div>
        <div class="card" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Latest sales</h3><div class="table-wrap" data-r="sales"></div></div>`;
      el.addEventListener('click', (e) => {
        const b = e.target.closest('[data-receipt]');
        if (b) viewReceipt(b.dataset.receipt);
      });
    },
    render(s) {
      const k = s.kpis, el = this.el;
      const r = (n) => $(`[data-r="${n}"]`, el);
      r('status').textContent = s.progress.statusLabel;
      const tiles = [
        ['Today\'s takings', money(k.todayRevenueKES), 'accent'], ['Total revenue', money(k.totalRevenueKES)],
        ['Sales', k.salesCount], ['Commission due', money(k.commissionDueKES)],
        ['Bookings today', k.bookingsTodayCount], ['Upcoming bookings', k.upcomingBookingsCount],
        ['Clients', k.clientsCount], ['Low-stock items', k.lowStockCount],
      ];
      r('kpis').innerHTML = tiles.map(([l, v, c]) => `<div class="kpi ${c || ''}"><span>${esc(l)}</span><strong>${esc(v)}</strong></div>`).join('');
      r('channels').innerHTML = bars([['M-Pesa', k.mpesaTotalKES], ['Cash', k.cashTotalKES], ['Card', k.cardTotalKES]], 'No takings yet.');
      const cats = r('cats');
      cats.innerHTML = bars(s.categoryBreakdown.map((c) => [c.label, c.amountKES]), 'Categories appear after the first checkout.');
      cats.setAttribute('aria-label', 'Revenue by category: ' + (s.categoryBreakdown.map((c) => `${c.label} ${money(c.amountKES)}`).join(', ') || 'none yet'));
      const p = s.progress;
      r('progress').innerHTML = `<div style="display:flex;justify-content:space-between"><b>${esc(p.statusLabel)}</b><b>${esc(p.healthPct)}%</b></div>
        <div class="progress" role="progressbar" aria-label="Salon set-up" aria-valuemin="0" aria-valuemax="100" aria-valuenow="${esc(p.healthPct)}"><div style="width:${Number(p.healthPct) || 0}%"></div></div>
        <ul class="milestones">${p.milestones.map((m) => `<li class="${m.unlocked ? 'on' : ''}">${icon(m.icon)}
          <div><b>${esc(m.title)}</b> <span class="sr-only">${m.unlocked ? '(done)' : '(not yet)'}</span><small>${esc(m.desc)}</small></div>
          ${m.unlocked ? icon('fa-circle-check') : ''}</li>`).join('')}</ul>`;
      const low = s.products.filter((x) => x.isLowStock);
      r('low').innerHTML = low.length
        ? `<ul class="list-plain">${low.map((x) => `<li><b>${esc(x.productName)}</b> <span class="badge low">${esc(qty(x.stockQty))} left</span><small>Reorder level ${esc(qty(x.reorderLevel))} · ${esc(x.sku)}</small></li>`).join('')}</ul>
           <div class="btn-row"><a class="btn small" href="#catalogue">${icon('fa-box')}Restock in catalogue</a></div>`
        : '<p class="muted">Every retail product is above its reorder level.</p>';
      r('sales').innerHTML = salesTable(s.recentSales.slice(0, 8));
    },
  };
  function bars(rows, emptyText) {
    const max = Math.max(0, ...rows.map((x) => Number(x[1]) || 0));
    if (max <= 0.009) return `<p class="muted">${esc(emptyText)}</p>`;
    return rows.map(([label, v]) => `<div class="bar-row"><span>${esc(label)}</span>
      <div class="track"><div class="fill" style="width:${Math.max(0, (Number(v) || 0) / max * 100).toFixed(1)}%"></div></div><b>${esc(money(v))}</b></div>`).join('');
  }
  function salesTable(sales) {
    if (!sales.length) return '<p class="empty">No sales yet. Start one from Checkout.</p>';
    return `<table class="stack"><thead><tr><th>Receipt</th><th>Client</th><th>Service</th><th>Stylist</th><th>Payment</th><th class="num">Total</th><th></th></tr></thead><tbody>
      ${sales.map((x) => `<tr><td class="mono">${esc(x.receiptNo)}</td><td>${esc(x.clientName)}</td><td>${esc(x.serviceName)}</td><td>${esc(x.stylistName)}</td>
        <td>${esc(x.paymentMethod)}</td><td class="num">${esc(money(x.totalAmountKES))}</td>
        <td><button class="btn small" type="button" data-receipt="${esc(x.id)}">${icon('fa-receipt')}View</button></td></tr>`).join('')}</tbody></table>`;
  }

  // ---------------------------------------------------------------- Checkout
  const cart = { services: [], products: [], bookingId: '' };
  let lineSeq = 0;
  const newServiceLine = (serviceId) => ({ key: ++lineSeq, serviceId: serviceId ? String(serviceId) : '', customName: '', price: '', qty: 1 });
  const newProductLine = () => ({ key: ++lineSeq, productId: '', qty: 1 });

  views.checkout = {
    mount(el) {
      el.innerHTML = `<header><h2 id="h-checkout">Chair checkout</h2><p>Services and retail add-ons, paid by M-Pesa, cash, card or a split.</p></header>
        <form id="sale-form" novalidate>
        <div class="grid main-side">
          <div class="grid">
            <div class="card"><h3>${icon('fa-user-tie')}Client and stylist</h3>
              <div class="fields two">
                <label>Client name<input name="clientName" autocomplete="off" placeholder="Walk-In Client"></label>
                <label>Client phone<input name="clientPhone" type="tel" autocomplete="off" placeholder="07XX XXX XXX"></label>
                <label>Stylist / barber<select name="stylistId" data-r="stylist"></select></label>
                <label>From booking (optional)<select name="bookingId" data-r="booking"></select></label>
              </div></div>
            <div class="card"><h3>${icon('fa-scissors')}Services</h3><div data-r="svc-lines"></div>
              <div class="btn-row"><button class="btn small" type="button" data-add="service">${icon('fa-plus')}Add service line</button></div></div>
            <div class="card"><h3>${icon('fa-box')}Retail products</h3><div data-r="prod-lines"></div>
              <div class="btn-row"><button class="btn small" type="button" data-add="product">${icon('fa-plus')}Add product</button></div></div>
          </div>
          <div class="card" aria-labelledby="pay-h"><h3 id="pay-h">${icon('fa-cash-register')}Payment</h3>
            <div class="pay-total"><span>Total bill</span><strong data-r="total" aria-live="polite">KES 0.00</strong></div>
            <div class="btn-row" style="margin:0 0 .6rem">
              <button class="btn small" type="button" data-fill="mpesaAmountKES">${icon('fa-mobile-screen')}All M-Pesa</button>
              <button class="btn small" type="button" data-fill="cashAmountKES">${icon('fa-money-bill-wave')}All cash</button>
              <button class="btn small" type="button" data-fill="cardAmountKES">${icon('fa-credit-card')}All card</button></div>
            <div class="fields two">
              <label>M-Pesa amount<input name="mpesaAmountKES" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0.00"></label>
              <label>M-Pesa code<input name="mpesaRef" autocomplete="off" autocapitalize="characters" placeholder="e.g. SGH7K2L9QX"></label>
              <label>Cash amount<input name="cashAmountKES" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0.00"></label>
              <label>Card amount<input name="cardAmountKES" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0.00"></label>
            </div>
            <dl class="tally" data-r="tally"></dl>
            <label>Notes<textarea name="notes" rows="2"></textarea></label>
            <p class="msg error" data-r="msg" role="alert"></p>
            <div class="btn-row"><button class="btn primary" type="submit" data-r="submit">${icon('fa-check')}Complete checkout</button>
              <button class="btn" type="button" data-r="clear">${icon('fa-xmark')}Clear</button></div>
          </div>
        </div></form>
        <div class="card" data-r="result" hidden style="margin-top:.9rem"></div>`;
      const form = $('#sale-form', el);
      form.addEventListener('input', (e) => this.onInput(e));
      form.addEventListener('change', (e) => this.onInput(e));
      form.addEventListener('click', (e) => {
        const add = e.target.closest('[data-add]');
        if (add) {
          if (add.dataset.add === 'service') cart.services.push(newServiceLine());
          else cart.products.push(newProductLine());
          this.renderLines(true);
          return;
        }
        const rm = e.target.closest('[data-remove]');
        if (rm) {
          const k = Number(rm.dataset.remove);
          cart.services = cart.services.filter((l) => l.key !== k);
          cart.products = cart.products.filter((l) => l.key !== k);
          this.renderLines();
          return;
        }
        const fill = e.target.closest('[data-fill]');
        if (fill) {
          for (const n of ['mpesaAmountKES', 'cashAmountKES', 'cardAmountKES']) form.elements[n].value = '';
          form.elements[fill.dataset.fill].value = this.total().toFixed(2);
          if (fill.dataset.fill === 'mpesaAmountKES') form.elements.mpesaRef.focus();
          this.renderTally();
        }
      });
      $('[data-r="clear"]', el).onclick = () => this.reset();
      form.addEventListener('submit', (e) => { e.preventDefault(); this.submit(); });
      cart.services = [newServiceLine()];
      cart.products = [];
    },
    shown() {
      const pending = this.pendingBooking;
      this.pendingBooking = null;
      if (pending) this.useBooking(String(pending));
    },
    render(s) {
      const el = this.el, form = $('#sale-form', el);
      const stSel = $('[data-r="stylist"]', el), bkSel = $('[data-r="booking"]', el);
      const st = stSel.value, bk = bkSel.value || cart.bookingId;
      stSel.innerHTML = options(s.stylists, (x) => x.id, (x) => `${x.stylistName} · ${x.chairNo}`, st, 'House / Walk-In');
      const open = s.bookings.filter((b) => b.status === 'BOOKED' || b.status === 'IN_CHAIR');
      bkSel.innerHTML = options(open, (b) => b.id, (b) => `${b.bookingNo} · ${b.clientName} · ${b.bookingTime}`, bk, 'No booking');
      void form;
      this.renderLines();
    },
    useBooking(id) {
      const b = S && S.bookings.find((x) => String(x.id) === id);
      const form = $('#sale-form', this.el);
      cart.bookingId = b ? id : '';
      if (!b) return;
      form.elements.bookingId.value = id;
      form.elements.clientName.value = b.clientName;
      form.elements.clientPhone.value = b.clientPhone;
      if (b.stylistId) form.elements.stylistId.value = String(b.stylistId);
      if (b.serviceId) {
        const empty = cart.services.find((l) => !l.serviceId && !l.customName);
        if (empty) empty.serviceId = String(b.serviceId);
        else if (!cart.services.some((l) => l.serviceId === String(b.serviceId))) cart.services.push(newServiceLine(b.serviceId));
      }
      this.renderLines();
    },
    onInput(e) {
      const t = e.target;
      const row = t.closest('[data-line]');
      if (row) {
        const k = Number(row.dataset.line);
        const line = cart.services.find((l) => l.key === k) || cart.products.find((l) => l.key === k);
        line[t.dataset.f] = t.value;
        if (t.dataset.f === 'serviceId' || t.dataset.f === 'productId') { this.renderLines(); return; }
        this.renderLineTotals();
        return;
      }
      if (t.name === 'bookingId' && e.type === 'change') this.useBooking(t.value);
      if (t.name === 'mpesaRef') t.value = t.value.toUpperCase();
      this.renderTally();
    },
    lineTotal(l) {
      if (l.productId !== undefined) {
        const p = S.products.find((x) => String(x.id) === l.productId);
        return p ? round2(p.sellingPriceKES * (Number(l.qty) || 0)) : 0;
      }
      const price = Number(l.price) || 0;
      if (l.serviceId === 'custom') return price > 0.009 && l.customName.trim() ? round2(price * (Number(l.qty) || 0)) : 0;
      const svc = S.services.find((x) => String(x.id) === l.serviceId);
      if (!svc) return 0;
      return round2((price > 0.009 ? price : svc.priceKES) * (Number(l.qty) || 0));
    },
    total() { return round2([...cart.services, ...cart.products].reduce((a, l) => a + this.lineTotal(l), 0)); },
    renderLines(focusLast) {
      if (!S) return;
      const el = this.el;
      const svcOpts = (sel) => options(S.services, (x) => x.id, (x) => `${x.serviceName} · ${money(x.priceKES)}`, sel, 'Choose a service…') +
        `<option value="custom"${sel === 'custom' ? ' selected' : ''}>Custom service…</option>`;
      $('[data-r="svc-lines"]', el).innerHTML = cart.services.map((l, i) => {
        const svc = S.services.find((x) => String(x.id) === l.serviceId);
        return `<div class="line" data-line="${l.key}">
          <label class="wide">Service ${i + 1}<select data-f="serviceId">${svcOpts(l.serviceId)}</select></label>
          ${l.serviceId === 'custom' ? `<label class="wide">Custom name<input data-f="customName" value="${esc(l.customName)}" placeholder="e.g. Hair wash"></label>` : ''}
          <label>Price (KES)<input data-f="price" type="number" min="0" step="0.01" inputmode="decimal" value="${esc(l.price)}" placeholder="${svc ? esc(svc.priceKES) : '0.00'}"></label>
          <label>Qty<input data-f="qty" type="number" min="1" step="1" inputmode="numeric" value="${esc(l.qty)}"></label>
          <span class="total" data-total="${l.key}">${esc(money(this.lineTotal(l)))}</span>
          <button class="btn small danger" type="button" data-remove="${l.key}" aria-label="Remove service ${i + 1}">${icon('fa-trash')}</button></div>`;
      }).join('') || '<p class="muted">No service on this bill.</p>';
      $('[data-r="prod-lines"]', el).innerHTML = cart.products.map((l, i) => {
        const p = S.products.find((x) => String(x.id) === l.productId);
        return `<div class="line" data-line="${l.key}">
          <label class="wide">Product ${i + 1}<select data-f="productId">${options(S.products, (x) => x.id,
            (x) => `${x.productName} · ${money(x.sellingPriceKES)} · ${qty(x.stockQty)} in stock`, l.productId, 'Choose a product…')}</select></label>
          <span class="stock-note ${p && p.isLowStock ? 'low' : ''}">${p ? `${esc(qty(p.stockQty))} on shelf${p.isLowStock ? ' · low stock' : ''}` : ''}</span>
          <label>Qty<input data-f="qty" type="number" min="1" step="1" inputmode="numeric" value="${esc(l.qty)}"></label>
          <span class="total" data-total="${l.key}">${esc(money(this.lineTotal(l)))}</span>
          <button class="btn small danger" type="button" data-remove="${l.key}" aria-label="Remove product ${i + 1}">${icon('fa-trash')}</button></div>`;
      }).join('') || '<p class="muted">No retail product on this bill.</p>';
      if (focusLast) {
        const all = $$('[data-line] select', el);
        const last = cart.products.length && focusLast ? $$('[data-r="prod-lines"] select', el).pop() : all.pop();
        if (last) last.focus();
      }
      this.renderTally();
    },
    renderLineTotals() {
      for (const l of [...cart.services, ...cart.products]) {
        const t = $(`[data-total="${l.key}"]`, this.el);
        if (t) t.textContent = money(this.lineTotal(l));
      }
      this.renderTally();
    },
    renderTally() {
      const form = $('#sale-form', this.el);
      const total = this.total();
      const n = (name) => Number(form.elements[name].value) || 0;
      const tendered = round2(n('mpesaAmountKES') + n('cashAmountKES') + n('cardAmountKES'));
      $('[data-r="total"]', this.el).textContent = money(total);
      const diff = round2(tendered - total);
      $('[data-r="tally"]', this.el).innerHTML = `<dt>Tendered</dt><dd>${esc(money(tendered))}</dd>` +
        (diff < -0.009 ? `<dt>Still due</dt><dd class="due">${esc(money(-diff))}</dd>` : `<dt>Change</dt><dd class="change">${esc(money(tendered > 0.009 ? diff : 0))}</dd>`);
    },
    body() {
      const f = readForm($('#sale-form', this.el));
      const body = {
        clientName: f.clientName.trim(), clientPhone: f.clientPhone.trim(),
        stylistId: Number(f.stylistId) || 0, bookingId: Number(f.bookingId) || 0,
        mpesaAmountKES: f.mpesaAmountKES || 0, cashAmountKES: f.cashAmountKES || 0, cardAmountKES: f.cardAmountKES || 0,
        mpesaRef: f.mpesaRef.trim(), notes: f.notes.trim(),
      };
      const used = [['M-Pesa', body.mpesaAmountKES], ['Cash', body.cashAmountKES], ['Card', body.cardAmountKES]].filter((x) => x[1] > 0.009);
      body.paymentMethod = used.length === 1 ? used[0][0] : used.length ? 'Split' : 'Cash';
      body.services = cart.services.filter((l) => l.serviceId).map((l) => l.serviceId === 'custom'
        ? { serviceId: 0, customName: l.customName.trim(), customPriceKES: Number(l.price) || 0, qty: Number(l.qty) || 1 }
        : { serviceId: Number(l.serviceId), customPriceKES: Number(l.price) || 0, qty: Number(l.qty) || 1 });
      body.products = cart.products.filter((l) => l.productId).map((l) => ({ productId: Number(l.productId), qty: Number(l.qty) || 1 }));
      return body;
    },
    async submit() {
      const el = this.el, btn = $('[data-r="submit"]', el), msg = $('[data-r="msg"]', el);
      showMsg(msg, '');
      btn.disabled = true;
      try {
        const data = await write('/api/sale', this.body(), msg, ' ');
        if (!data) return;
        showMsg(msg, '');
        this.showResult(data);
        this.reset(true);
      } finally { btn.disabled = false; }
    },
    showResult(d) {
      const box = $('[data-r="result"]', this.el);
      box.hidden = false;
      box.innerHTML = `<h3>${icon('fa-circle-check')}Sale recorded · <span class="mono" data-r="receipt-no">${esc(d.receiptNo)}</span></h3>
        <dl class="tally"><dt>Total</dt><dd>${esc(money(d.totalAmountKES))}</dd><dt>Change to give</dt><dd class="change">${esc(money(d.changeGivenKES))}</dd>
        <dt>Commission (${esc(d.commissionPct)}%)</dt><dd>${esc(money(d.commissionKES))}</dd></dl>
        <div class="btn-row"><button class="btn primary" type="button" data-p="a4">${icon('fa-print')}Print A4 receipt</button>
          <button class="btn" type="button" data-p="thermal">${icon('fa-receipt')}Print thermal receipt</button>
          <button class="btn" type="button" data-p="new">${icon('fa-plus')}New checkout</button></div>
        <div class="grid two" style="margin-top:.8rem"><div data-r="a4"></div><pre class="thermal" data-r="thermal"></pre></div>`;
      $('[data-r="a4"]', box).appendChild(frameFor(d.receiptHTML || '', 'A4 receipt ' + d.receiptNo));
      $('[data-r="thermal"]', box).textContent = d.thermal80mm || '';
      $('[data-p="a4"]', box).onclick = () => printHtml(d.receiptHTML || '');
      $('[data-p="thermal"]', box).onclick = () => printHtml(thermalHtml(d.thermal80mm || ''));
      $('[data-p="new"]', box).onclick = () => { box.hidden = true; $('#sale-form [name="clientName"]', this.el).focus(); };
      box.scrollIntoView({ behavior: 'smooth', block: 'start' });
      $('[data-p="a4"]', box).focus({ preventScroll: true });
    },
    reset(keepResult) {
      const form = $('#sale-form', this.el);
      form.reset();
      cart.services = [newServiceLine()];
      cart.products = [];
      cart.bookingId = '';
      if (!keepResult) { $('[data-r="result"]', this.el).hidden = true; showMsg($('[data-r="msg"]', this.el), ''); }
      this.renderLines();
    },
  };

  // ---------------------------------------------------------------- Appointments
  const STATUS_DONE = { IN_CHAIR: 'seated', COMPLETED: 'completed', CANCELLED: 'cancelled', BOOKED: 'back in the queue' };
  views.appointments = {
    filter: 'open',
    mount(el) {
      el.innerHTML = `<header><h2 id="h-appointments">Appointments</h2><p>Book a chair, seat the client, then take the booking to checkout.</p></header>
        <div class="grid main-side">
          <div class="card"><h3>${icon('fa-calendar-days')}Queue</h3>
            <div class="btn-row" role="group" aria-label="Show" style="margin:0 0 .5rem">
              <button class="btn small" type="button" data-filter="open" aria-pressed="true">Open first</button>
              <button class="btn small" type="button" data-filter="today" aria-pressed="false">Today</button>
              <button class="btn small" type="button" data-filter="all" aria-pressed="false">All</button></div>
            <div class="table-wrap" data-r="queue"></div></div>
          <form class="card" id="booking-form"><h3>${icon('fa-plus')}New booking</h3>
            <div class="fields two">
              <label>Client name<input name="clientName" required autocomplete="off"></label>
              <label>Client phone<input name="clientPhone" type="tel" autocomplete="off"></label>
              <label>Stylist / barber<select name="stylistId" data-type="number" data-r="stylist"></select></label>
              <label>Service<select name="serviceId" data-type="number" data-r="service"></select></label>
              <label>Date<input name="bookingDate" type="date"></label>
              <label>Time<input name="bookingTime" type="time"></label>
              <label>Chair / station<input name="chairStation" placeholder="From the stylist"></label>
              <label>Notes<input name="notes"></label>
            </div>
            <p class="msg" data-r="msg" role="alert"></p>
            <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-calendar-check')}Book appointment</button></div>
          </form>
        </div>`;
      const form = $('#booking-form', el);
      form.elements.bookingDate.value = todayText();
      form.addEventListener('submit', async (e) => {
        e.preventDefault();
        const d = await write('/api/booking', readForm(form), $('[data-r="msg"]', el), 'Booked.');
        if (d) {
          showMsg($('[data-r="msg"]', el), `Booked ${d.bookingNo}.`, 'ok');
          form.reset();
          // reset() would bring back the options rendered as selected: the last booking's stylist and service
          form.elements.stylistId.value = '';
          form.elements.serviceId.value = '';
          form.elements.bookingDate.value = todayText();
        }
      });
      el.addEventListener('click', async (e) => {
        const f = e.target.closest('[data-filter]');
        if (f) {
          this.filter = f.dataset.filter;
          for (const b of $$('[data-filter]', el)) b.setAttribute('aria-pressed', String(b === f));
          this.render(S);
          return;
        }
        const a = e.target.closest('[data-act]');
        if (!a) return;
        const id = Number(a.dataset.id);
        if (a.dataset.act === 'checkout') {
          views.checkout.pendingBooking = id;
          if (views.checkout.el) views.checkout.reset();
          go('checkout');
          if (current === 'checkout' && views.checkout.el) views.checkout.shown();
        } else if (a.dataset.act === 'receipt') viewReceipt(a.dataset.no);
        else await write('/api/booking-status', { bookingId: id, status: a.dataset.act }, null, `Booking ${a.dataset.no} ${STATUS_DONE[a.dataset.act]}.`);
      });
    },
    render(s) {
      const el = this.el;
      const st = $('[data-r="stylist"]', el), sv = $('[data-r="service"]', el);
      st.innerHTML = options(s.stylists, (x) => x.id, (x) => `${x.stylistName} · ${x.chairNo}`, st.value, 'Any available');
      sv.innerHTML = options(s.services, (x) => x.id, (x) => `${x.serviceName} · ${money(x.priceKES)}`, sv.value, 'General salon service');
      let list = s.bookings;
      if (this.filter === 'today') list = list.filter((b) => b.bookingDate === todayText());
      const btn = (act, label, b, cls, ic) => `<button class="btn small ${cls || ''}" type="button" data-act="${act}" data-id="${esc(b.id)}" data-no="${esc(b.bookingNo)}" data-label="${esc(label)}">${icon(ic)}${esc(label)}</button>`;
      $('[data-r="queue"]', el).innerHTML = list.length ? `<table class="stack"><thead><tr><th>When</th><th>Client</th><th>Service</th><th>Stylist · chair</th><th>Status</th><th>Actions</th></tr></thead><tbody>
        ${list.map((b) => {
          const open = b.status === 'BOOKED' || b.status === 'IN_CHAIR';
          const acts = open
            ? (b.status === 'BOOKED' ? btn('IN_CHAIR', 'Seat', b, '', 'fa-chair') : '') + btn('checkout', 'Checkout', b, 'primary', 'fa-cash-register') +
              btn('COMPLETED', 'Complete', b, '', 'fa-check') + btn('CANCELLED', 'Cancel', b, 'danger', 'fa-ban')
            : (b.saleReceiptNo ? `<button class="btn small" type="button" data-act="receipt" data-no="${esc(b.saleReceiptNo)}">${icon('fa-receipt')}${esc(b.saleReceiptNo)}</button>` : '') +
              btn('BOOKED', 'Rebook', b, '', 'fa-rotate');
          return `<tr data-booking="${esc(b.bookingNo)}"><td data-label="When" class="mono">${esc(b.bookingDate)}<br>${esc(b.bookingTime)}<br><small class="muted">${esc(b.bookingNo)}</small></td>
            <td data-label="Client">${esc(b.clientName)}<br><small class="muted">${esc(b.clientPhone)}</small></td>
            <td data-label="Service">${esc(b.serviceName)}<br><small class="muted">${esc(money(b.servicePriceKES))}</small></td>
            <td data-label="Stylist">${esc(b.stylistName || '—')}<br><small class="muted">${esc(b.chairStation)}</small></td>
            <td data-label="Status"><span class="badge ${esc(b.status)}">${esc(b.status.replace('_', ' '))}</span></td><td><div class="actions">${acts}</div></td></tr>`;
        }).join('')}</tbody></table>` : '<p class="empty">No bookings to show.</p>';
    },
  };

  // ---------------------------------------------------------------- Catalogue
  const editForm = (form, rec, label) => {
    fillForm(form, rec);
    form.dataset.editing = '1';
    $('[type="submit"]', form).lastChild.textContent = label;
    $('[data-cancel]', form).hidden = false;
    form.scrollIntoView({ behavior: 'smooth', block: 'center' });
    $('input:not([type="hidden"])', form).focus({ preventScroll: true });
  };
  const resetForm = (form, label) => {
    form.reset();
    form.elements.id.value = '';
    delete form.dataset.editing;
    $('[type="submit"]', form).lastChild.textContent = label;
    $('[data-cancel]', form).hidden = true;
  };

  views.catalogue = {
    mount(el) {
      const cancel = `<button class="btn" type="button" data-cancel hidden>Cancel edit</button>`;
      el.innerHTML = `<header><h2 id="h-catalogue">Catalogue</h2><p>The team, the service menu and the retail shelf.</p></header>
        <div class="grid">
          <div class="card"><h3>${icon('fa-users')}<span data-r="staff-h">Stylists & barbers</span></h3><div class="table-wrap" data-r="stylists"></div>
            <form id="stylist-form" style="margin-top:.8rem"><input type="hidden" name="id" data-type="number">
              <div class="fields three">
                <label>Full name<input name="stylistName" required></label><label>Phone<input name="phone" type="tel"></label>
                <label>Specialty<input name="specialty" placeholder="Hair & Grooming"></label><label>Chair<input name="chairNo" placeholder="Chair 1"></label>
                <label>Commission %<input name="commissionPct" type="number" min="0" max="100" step="0.01" data-r="pct"></label></div>
              <p class="msg" data-r="msg" role="alert"></p>
              <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-plus')}<span>Add stylist</span></button>${cancel}</div></form></div>
          <div class="card"><h3>${icon('fa-scissors')}Services</h3><div class="table-wrap" data-r="services"></div>
            <form id="service-form" style="margin-top:.8rem"><input type="hidden" name="id" data-type="number">
              <div class="fields three">
                <label>Service name<input name="serviceName" required></label><label>Category<input name="category" placeholder="Hair Styling" list="svc-cats"></label>
                <label>Price (KES)<input name="priceKES" type="number" min="0" step="0.01" inputmode="decimal"></label>
                <label>Duration (minutes)<input name="durationMins" type="number" min="10" step="5" placeholder="45"></label>
                <label>Code<input name="serviceCode" placeholder="Generated when empty"></label></div>
              <datalist id="svc-cats"></datalist>
              <p class="msg" data-r="msg" role="alert"></p>
              <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-plus')}<span>Add service</span></button>${cancel}</div></form></div>
          <div class="card"><h3>${icon('fa-box')}Retail products</h3><div class="table-wrap" data-r="products"></div>
            <form id="product-form" style="margin-top:.8rem"><input type="hidden" name="id" data-type="number">
              <div class="fields three">
                <label>Product name<input name="productName" required></label><label>Category<input name="category" placeholder="Oils & Serums"></label>
                <label>SKU<input name="sku" placeholder="Generated when empty"></label>
                <label>Buying cost (KES)<input name="buyingCostKES" type="number" min="0" step="0.01"></label>
                <label>Selling price (KES)<input name="sellingPriceKES" type="number" min="0" step="0.01"></label>
                <label>Stock on shelf<input name="stockQty" type="number" min="0" step="1"></label>
                <label>Reorder level<input name="reorderLevel" type="number" min="0" step="1" placeholder="5"></label></div>
              <p class="msg" data-r="msg" role="alert"></p>
              <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-plus')}<span>Add product</span></button>${cancel}</div></form></div>
        </div>`;
      const wire = (id, path, label, okText) => {
        const form = $('#' + id, el);
        form.addEventListener('submit', async (e) => {
          e.preventDefault();
          const body = readForm(form);
          if (!body.id) delete body.id;
          const d = await write(path, body, $('[data-r="msg"]', form), okText);
          if (d) { resetForm(form, label); showMsg($('[data-r="msg"]', form), okText, 'ok'); }
        });
        $('[data-cancel]', form).onclick = () => { resetForm(form, label); showMsg($('[data-r="msg"]', form), ''); };
      };
      wire('stylist-form', '/api/stylist', 'Add stylist', 'Stylist saved.');
      wire('service-form', '/api/service', 'Add service', 'Service saved.');
      wire('product-form', '/api/product', 'Add product', 'Product saved.');
      el.addEventListener('click', async (e) => {
        const b = e.target.closest('[data-edit]');
        if (b) {
          const [kind, id] = b.dataset.edit.split(':');
          const list = { stylist: S.stylists, service: S.services, product: S.products }[kind];
          const rec = list.find((x) => String(x.id) === id);
          if (rec) editForm($(`#${kind}-form`, el), rec, 'Save changes');
          return;
        }
        const r = e.target.closest('[data-restock]');
        if (r) {
          const input = $(`#restock-${r.dataset.restock}`, el);
          const add = Number(input.value);
          if (!(add > 0)) { input.focus(); return toast('Enter the quantity received first.', 'error'); }
          await write('/api/product', { id: Number(r.dataset.restock), addQty: add }, null, 'Stock added.');
        }
      });
    },
    render(s) {
      const el = this.el;
      $('[data-r="staff-h"]', el).textContent = `Team (${s.settings.staffLabel || 'Stylist / Barber'})`;
      const pct = $('[data-r="pct"]', el);
      pct.placeholder = String(s.settings.defaultCommissionPct);
      $('#svc-cats', el).innerHTML = [...new Set(s.services.map((x) => x.category))].map((c) => `<option value="${esc(c)}">`).join('');
      const edit = (kind, x) => `<button class="btn small" type="button" data-edit="${kind}:${esc(x.id)}" aria-label="Edit ${esc(x.stylistName || x.serviceName || x.productName)}">${icon('fa-pen')}Edit</button>`;
      $('[data-r="stylists"]', el).innerHTML = s.stylists.length ? `<table class="stack"><thead><tr><th>Name</th><th>Chair</th><th>Specialty</th><th class="num">Comm. %</th><th class="num">Sales</th>
        <th class="num">Service revenue</th><th class="num">Earned</th><th class="num">Paid</th><th class="num">Balance due</th><th></th></tr></thead><tbody>
        ${s.stylists.map((x) => `<tr><td><b>${esc(x.stylistName)}</b><br><small class="muted">${esc(x.phone)}</small></td><td>${esc(x.chairNo)}</td><td>${esc(x.specialty)}</td>
          <td class="num">${esc(x.commissionPct)}</td><td class="num">${esc(x.salesCount)}</td><td class="num">${esc(money(x.serviceRevenueKES))}</td>
          <td class="num">${esc(money(x.earnedCommissionKES))}</td><td class="num">${esc(money(x.paidCommissionKES))}</td><td class="num"><b>${esc(money(x.balanceDueKES))}</b></td>
          <td>${edit('stylist', x)}</td></tr>`).join('')}</tbody></table>` : '<p class="empty">No stylists yet: add the first one below.</p>';
      $('[data-r="services"]', el).innerHTML = s.services.length ? `<table class="stack"><thead><tr><th>Code</th><th>Service</th><th>Category</th><th class="num">Price</th><th class="num">Minutes</th><th></th></tr></thead><tbody>
        ${s.services.map((x) => `<tr><td class="mono">${esc(x.serviceCode)}</td><td><b>${esc(x.serviceName)}</b></td><td>${esc(x.category)}</td>
          <td class="num">${esc(money(x.priceKES))}</td><td class="num">${esc(x.durationMins)}</td><td>${edit('service', x)}</td></tr>`).join('')}</tbody></table>`
        : '<p class="empty">No services yet.</p>';
      $('[data-r="products"]', el).innerHTML = s.products.length ? `<table class="stack"><thead><tr><th>SKU</th><th>Product</th><th class="num">Cost</th><th class="num">Price</th>
        <th class="num">Stock</th><th class="num">Reorder</th><th class="num">Sold</th><th>Restock</th><th></th></tr></thead><tbody>
        ${s.products.map((x) => `<tr class="${x.isLowStock ? 'low' : ''}"><td class="mono">${esc(x.sku)}</td><td><b>${esc(x.productName)}</b> ${x.isLowStock ? '<span class="badge low">Low stock</span>' : ''}<br><small class="muted">${esc(x.category)}</small></td>
          <td class="num">${esc(money(x.buyingCostKES))}</td><td class="num">${esc(money(x.sellingPriceKES))}</td><td class="num"><b>${esc(qty(x.stockQty))}</b></td>
          <td class="num">${esc(qty(x.reorderLevel))}</td><td class="num">${esc(qty(x.soldQty))}</td>
          <td><div class="actions"><label class="sr-only" for="restock-${esc(x.id)}">Quantity received for ${esc(x.productName)}</label>
            <input id="restock-${esc(x.id)}" type="number" min="1" step="1" style="width:80px;min-height:34px" placeholder="+ qty">
            <button class="btn small" type="button" data-restock="${esc(x.id)}">${icon('fa-plus')}Add</button></div></td>
          <td>${edit('product', x)}</td></tr>`).join('')}</tbody></table>` : '<p class="empty">No retail products yet.</p>';
    },
  };

  // ---------------------------------------------------------------- Commissions
  views.commissions = {
    mount(el) {
      el.innerHTML = `<header><h2 id="h-commissions">Commissions</h2><p>Earned on every checkout; paid out against signed vouchers.</p></header>
        <div class="grid main-side">
          <div class="card"><h3>${icon('fa-users')}Balances</h3><div class="table-wrap" data-r="balances"></div></div>
          <form class="card" id="payout-form"><h3>${icon('fa-hand-holding-dollar')}Pay out commission</h3>
            <div class="fields">
              <label>Stylist / barber<select name="stylistId" data-type="number" data-r="stylist" required></select></label>
              <label>Amount (KES)<input name="amountKES" type="number" min="0" step="0.01" inputmode="decimal" required></label>
              <label>Method<select name="paymentMethod"><option>Cash</option><option>M-Pesa</option><option>Bank Transfer</option><option>Card</option></select></label>
              <label>Reference<input name="paymentRef" placeholder="M-Pesa or bank reference"></label>
              <label>Notes<input name="notes"></label></div>
            <p class="msg" data-r="msg" role="alert"></p>
            <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-hand-holding-dollar')}Pay and issue voucher</button></div>
          </form>
        </div>
        <div class="card" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Past vouchers</h3><div class="table-wrap" data-r="vouchers"></div></div>`;
      const form = $('#payout-form', el);
      form.elements.stylistId.addEventListener('change', () => this.suggest());
      form.addEventListener('submit', async (e) => {
        e.preventDefault();
        const d = await write('/api/commission-payout', readForm(form), $('[data-r="msg"]', form), ' ');
        if (!d) return;
        showMsg($('[data-r="msg"]', form), `Voucher ${d.voucherNo} issued: ${money(d.amountKES)} paid, ${money(d.balanceAfterKES)} still due.`, 'ok');
        form.elements.paymentRef.value = '';
        form.elements.notes.value = '';
        this.suggest();
        openDoc('Commission voucher ' + d.voucherNo, d.voucherHTML || '');
      });
      el.addEventListener('click', (e) => {
        const p = e.target.closest('[data-pay]');
        if (p) {
          form.elements.stylistId.value = p.dataset.pay;
          this.suggest();
          form.elements.amountKES.focus();
        }
        const v = e.target.closest('[data-voucher]');
        if (v) viewVoucher(v.dataset.voucher);
      });
    },
    suggest() {
      const form = $('#payout-form', this.el);
      const st = S.stylists.find((x) => String(x.id) === form.elements.stylistId.value);
      form.elements.amountKES.value = st && st.balanceDueKES > 0 ? st.balanceDueKES.toFixed(2) : '';
    },
    render(s) {
      const el = this.el;
      const sel = $('[data-r="stylist"]', el);
      sel.innerHTML = options(s.stylists, (x) => x.id, (x) => `${x.stylistName} · due ${money(x.balanceDueKES)}`, sel.value, 'Choose…');
      $('[data-r="balances"]', el).innerHTML = s.stylists.length ? `<table class="stack"><thead><tr><th>Name</th><th class="num">Rate</th><th class="num">Earned</th><th class="num">Paid</th><th class="num">Balance due</th><th></th></tr></thead><tbody>
        ${s.stylists.map((x) => `<tr><td><b>${esc(x.stylistName)}</b></td><td class="num">${esc(x.commissionPct)}%</td><td class="num">${esc(money(x.earnedCommissionKES))}</td>
          <td class="num">${esc(money(x.paidCommissionKES))}</td><td class="num"><b>${esc(money(x.balanceDueKES))}</b></td>
          <td><button class="btn small" type="button" data-pay="${esc(x.id)}">${icon('fa-hand-holding-dollar')}Pay</button></td></tr>`).join('')}</tbody></table>`
        : '<p class="empty">No stylists yet.</p>';
      $('[data-r="vouchers"]', el).innerHTML = s.payouts.length ? `<table class="stack"><thead><tr><th>Voucher</th><th>Date</th><th>Stylist</th><th>Method</th><th class="num">Amount</th><th class="num">Balance after</th><th></th></tr></thead><tbody>
        ${s.payouts.map((p) => `<tr><td class="mono">${esc(p.voucherNo)}</td><td>${esc(p.payoutDate)}</td><td>${esc(p.stylistName)}</td><td>${esc(p.paymentMethod)} ${esc(p.paymentRef)}</td>
          <td class="num">${esc(money(p.amountKES))}</td><td class="num">${esc(money(p.balanceAfterKES))}</td>
          <td><button class="btn small" type="button" data-voucher="${esc(p.id)}">${icon('fa-eye')}View / print</button></td></tr>`).join('')}</tbody></table>`
        : '<p class="empty">No vouchers issued yet.</p>';
    },
  };

  // ---------------------------------------------------------------- Reports
  const REPORTS = [['daily_closing', 'Daily closing'], ['commissions', 'Stylist commissions'], ['services', 'Top services & retail'], ['clients', 'Client summary']];
  const EXPORT_FILES = ['1_daily_closing.html', '2_stylist_commissions.html', '3_top_services_retail.html', '4_client_summary.html', 'salon_sales_summary.csv'];
  views.reports = {
    type: 'daily_closing',
    mount(el) {
      el.innerHTML = `<header><h2 id="h-reports">Reports</h2><p>Preview and print, or export all four reports and the sales spreadsheet.</p></header>
        <div class="card"><div class="btn-row" role="group" aria-label="Report" style="margin-top:0">
          ${REPORTS.map(([t, l]) => `<button class="btn" type="button" data-report="${t}" aria-pressed="false">${esc(l)}</button>`).join('')}
          <button class="btn" type="button" data-r="print">${icon('fa-print')}Print</button>
          <button class="btn primary" type="button" data-r="export">${icon('fa-file-export')}Export all</button></div>
          <div data-r="export-msg"></div>
          <div data-r="preview" style="margin-top:.8rem"><p class="muted">Choose a report to preview it.</p></div></div>
        <div class="card" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Receipts</h3><div class="table-wrap" data-r="sales"></div></div>`;
      el.addEventListener('click', async (e) => {
        const b = e.target.closest('[data-report]');
        if (b) return this.preview(b.dataset.report);
        const rc = e.target.closest('[data-receipt]');
        if (rc) viewReceipt(rc.dataset.receipt);
      });
      $('[data-r="print"]', el).onclick = () => { if (this.html) printHtml(this.html); };
      $('[data-r="export"]', el).onclick = () => this.exportAll();
    },
    shown() { this.preview(this.type); },
    async preview(type) {
      this.type = type;
      for (const b of $$('[data-report]', this.el)) b.setAttribute('aria-pressed', String(b.dataset.report === type));
      const box = $('[data-r="preview"]', this.el);
      try {
        const r = await get('/api/report-preview', { type });
        if (!r.ok) { box.innerHTML = `<p class="msg error">${esc(r.data.error || 'The report could not be built.')}</p>`; return; }
        this.html = r.data.html;
        box.innerHTML = '';
        box.appendChild(frameFor(r.data.html, 'Report preview'));
      } catch (e) { box.innerHTML = `<p class="msg error">${esc(e.message)}</p>`; }
    },
    async exportAll() {
      const box = $('[data-r="export-msg"]', this.el);
      box.innerHTML = '<p class="msg info">Exporting…</p>';
      let r;
      try { r = await post('/api/export-reports', {}); } catch (e) { box.innerHTML = `<p class="msg error">${esc(e.message)}</p>`; return; }
      if (!r.ok) { box.innerHTML = `<p class="msg error" role="alert">${esc(r.data.error || 'Export failed.')}</p>`; return; }
      box.innerHTML = `<div class="msg ok" role="status">Exported to <span class="mono" data-r="export-dir">${esc(r.data.exportDir)}</span>
        <ul style="margin:.4rem 0 0;font-weight:400">${EXPORT_FILES.map((f) => `<li class="mono">${esc(f)}</li>`).join('')}</ul></div>`;
    },
    render(s) { $('[data-r="sales"]', this.el).innerHTML = salesTable(s.recentSales); },
  };

  // ---------------------------------------------------------------- Settings
  const PRESETS = [
    ['barbershop', 'Barbershop', 'Fades, shaves and grooming; barber chairs; 45% commission.', '#be123c'],
    ['beauty_salon', 'Beauty salon', 'Styling, braiding, nails and spa; styling chairs; 40% commission.', '#db2777'],
    ['nail_spa_studio', 'Nail & spa studio', 'Gel nails, pedicures, facials; spa rooms; 35% commission.', '#9d174d'],
  ];
  const SETTING_FIELDS = ['salonName', 'tagline', 'addressLine', 'phoneEmail', 'kraPin', 'mpesaInfo', 'defaultCommissionPct', 'chairLabel', 'staffLabel',
    'receiptFooter', 'brandColor', 'sign1Title', 'sign2Title', 'sign3Title'];
  views.settings = {
    mount(el) {
      el.innerHTML = `<header><h2 id="h-settings">Settings</h2><p>Shop details printed on receipts, vouchers and reports.</p></header>
        <div class="card"><h3>${icon('fa-store')}Shop type</h3><p class="muted">A preset sets the tagline, words for chairs and staff, commission, colour and signature titles. Name, contacts and logo stay.</p>
          <div class="presets">${PRESETS.map(([k, n, d, c]) => `<button class="preset" type="button" data-preset="${k}" aria-pressed="false">
            <span class="swatch" style="background:${c}"></span><b>${esc(n)}</b><small>${esc(d)}</small></button>`).join('')}</div>
          <p class="msg" data-r="preset-msg" role="status"></p></div>
        <form class="card" id="settings-form" style="margin-top:.9rem"><h3>${icon('fa-gear')}Shop details</h3>
          <div class="fields two">
            <label>Salon or studio name<input name="salonName" required></label><label>Tagline<input name="tagline"></label>
            <label>Address<input name="addressLine"></label><label>Phone / e-mail<input name="phoneEmail"></label>
            <label>KRA PIN<input name="kraPin"></label><label>M-Pesa till / paybill<input name="mpesaInfo"></label>
            <label>Default commission %<input name="defaultCommissionPct" type="number" min="0" max="100" step="0.01"></label>
            <label>Receipt footer<input name="receiptFooter"></label>
            <label>Word for a chair<input name="chairLabel"></label><label>Word for staff<input name="staffLabel"></label>
            <label>Signature 1 title<input name="sign1Title"></label><label>Signature 2 title<input name="sign2Title"></label>
            <label>Signature 3 title<input name="sign3Title"></label>
            <label>Brand colour<span style="display:flex;gap:.5rem"><input type="color" data-r="color-pick" aria-label="Pick the brand colour"><input name="brandColor" pattern="#[0-9A-Fa-f]{6}" placeholder="#db2777"></span></label>
          </div>
          <h3 style="margin-top:1rem">${icon('fa-image')}Logo</h3>
          <div style="display:flex;gap:1rem;align-items:center;flex-wrap:wrap">
            <div class="logo-preview" data-r="logo">No logo</div>
            <label>Upload an image (PNG, JPG or SVG, up to 300 KB)<input type="file" accept="image/png,image/jpeg,image/svg+xml,image/webp" data-r="logo-file"></label>
            <button class="btn small danger" type="button" data-r="logo-clear">${icon('fa-trash')}Remove logo</button></div>
          <p class="msg" data-r="msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}Save settings</button></div></form>`;
      const form = $('#settings-form', el), pick = $('[data-r="color-pick"]', el);
      this.logo = null; // null = unchanged; '' = removed; text = new data URI
      pick.addEventListener('input', () => { form.elements.brandColor.value = pick.value; document.documentElement.style.setProperty('--brand', pick.value); });
      form.elements.brandColor.addEventListener('input', (e) => { if (/^#[0-9a-f]{6}$/i.test(e.target.value)) pick.value = e.target.value; });
      $('[data-r="logo-file"]', el).addEventListener('change', (e) => {
        const file = e.target.files[0];
        if (!file) return;
        if (file.size > 300 * 1024) { showMsg($('[data-r="msg"]', el), 'That image is larger than 300 KB; choose a smaller logo.'); e.target.value = ''; return; }
        const rd = new FileReader();
        rd.onload = () => { this.logo = String(rd.result); this.showLogo(this.logo); };
        rd.readAsDataURL(file);
      });
      $('[data-r="logo-clear"]', el).onclick = () => { this.logo = ''; this.showLogo(''); $('[data-r="logo-file"]', el).value = ''; };
      form.addEventListener('submit', async (e) => {
        e.preventDefault();
        const body = readForm(form);
        if (this.logo !== null) body.logoDataURI = this.logo;
        this.dirty = false;
        if (await write('/api/settings', body, $('[data-r="msg"]', el), 'Settings saved.')) this.logo = null;
      });
      form.addEventListener('input', () => { this.dirty = true; });
      el.addEventListener('click', async (e) => {
        const p = e.target.closest('[data-preset]');
        if (!p) return;
        const name = PRESETS.find((x) => x[0] === p.dataset.preset)[1];
        this.dirty = false;
        if (await write('/api/preset', { presetType: p.dataset.preset }, $('[data-r="preset-msg"]', el), `${name} preset applied.`)) this.fill(S.settings);
      });
    },
    shown() { this.dirty = false; this.filled = false; },
    showLogo(uri) {
      const box = $('[data-r="logo"]', this.el);
      if (uri && /^data:image\//.test(uri)) box.innerHTML = `<img alt="Shop logo" src="${esc(uri)}">`;
      else box.textContent = 'No logo';
    },
    fill(st) {
      const form = $('#settings-form', this.el);
      const rec = {};
      for (const k of SETTING_FIELDS) rec[k] = st[k];
      fillForm(form, rec);
      if (/^#[0-9a-f]{6}$/i.test(st.brandColor)) $('[data-r="color-pick"]', this.el).value = st.brandColor;
      this.showLogo(st.logoDataURI);
      this.logo = null;
      this.filled = true;
    },
    render(s) {
      for (const b of $$('[data-preset]', this.el)) b.setAttribute('aria-pressed', String(b.dataset.preset === s.settings.presetType));
      if (!this.dirty || !this.filled) this.fill(s.settings); // never overwrite what the user is typing
    },
  };

  // ---------------------------------------------------------------- Suite: integrations, notifications, staff access
  const ROLE_VIEWS = {
    '*': ORDER,
    __preset_frontdesk__: ['dashboard', 'checkout', 'appointments', 'reports'],
    __preset_finance__: ['dashboard', 'commissions', 'reports', 'catalogue'],
  };
  function currentUser() { return session.rbac && session.rbac.currentUser; }
  /* Screens a signed-in user's role lists; the server enforces the permissions themselves. */
  function allowedView(name) {
    const cfg = session.rbac, u = currentUser();
    if (!cfg || !cfg.enabled || !u) return true;
    const role = (cfg.roles || []).find((r) => String(r.id).toLowerCase() === String(u.roleId).toLowerCase());
    if (String(u.roleId).toLowerCase() === 'admin' || (role && role.fullAccess)) return true;
    const list = (u.useCustomPermissions && u.allowedViews) || (role && role.allowedViews) || ['*'];
    if (name === 'dashboard') return true;
    return list.some((v) => (ROLE_VIEWS[v] || [v]).includes(name));
  }

  async function loadRbac() {
    try {
      const r = await get('/api/tavora/rbac/config', {});
      if (!r.ok) { session.rbac = null; return; }
      session.rbac = r.data;
      if (session.token && r.data.enabled && !r.data.currentUser) setToken(''); // the session ended on the server
    } catch (e) { session.rbac = null; }
    showUser();
  }
  function showUser() {
    const cfg = session.rbac, u = currentUser();
    const on = !!(cfg && cfg.enabled);
    $('#user-name').textContent = on ? (u ? u.name : 'Not signed in') : '';
    $('#lock-btn').hidden = !on;
    $('#lock-btn').lastChild.textContent = u ? 'Lock' : 'Sign in';
    for (const a of $$('#nav a')) a.hidden = !allowedView(a.dataset.view);
  }
  function openSignIn(reason) {
    const dlg = $('#signin');
    const cfg = session.rbac;
    const users = ((cfg && cfg.users) || []).filter((u) => u.active !== false);
    $('#signin-user').innerHTML = options(users, (u) => u.id, (u) => `${u.name} (${u.username})`, users.length ? users[0].id : '');
    $('#signin-note').textContent = reason || 'Choose your account and enter your PIN.';
    showMsg($('#signin-error'), '');
    $('#signin-pin').value = '';
    if (!dlg.open) dlg.showModal();
    (users.length > 1 ? $('#signin-user') : $('#signin-pin')).focus();
    if (!users.length) loadRbac().then(() => { if (dlg.open && session.rbac) openSignIn(reason); });
  }
  async function signIn(e) {
    e.preventDefault();
    const f = readForm($('#signin-form'));
    let r;
    try { r = await call('POST', '/api/tavora/rbac/login', null, { userId: f.userId, pin: f.pin }); } catch (err) { return showMsg($('#signin-error'), err.message); }
    if (!r.ok) return showMsg($('#signin-error'), r.data.error || 'Sign-in failed.');
    setToken(r.data.token);
    session.rbac = r.data.config;
    $('#signin').close();
    showUser();
    toast(`Signed in as ${r.data.user.name}.`);
    idle.reset();
    route();
    reload();
    if (views.suite.el) views.suite.refresh();
  }
  async function lock() {
    if (session.token) { try { await call('POST', '/api/tavora/rbac/logout', null, { token: session.token }); } catch (e) { /* offline: forget locally */ } }
    setToken('');
    await loadRbac();
    openSignIn('The workstation is locked. Sign in to continue.');
  }
  const idle = {
    timer: 0,
    reset() {
      clearTimeout(this.timer);
      const cfg = session.rbac, mins = cfg && cfg.enabled ? Number(cfg.autoLockMinutes) || 0 : 0;
      if (mins > 0 && currentUser()) this.timer = setTimeout(() => lock(), mins * 60000);
    },
  };

  views.suite = {
    mount(el) {
      el.innerHTML = `<header><h2 id="h-suite">Suite</h2><p>Integrations, notifications and staff access.</p></header>
        <div class="grid two">
          <div class="card"><h3>${icon('fa-mobile-screen')}This installation</h3><div data-r="about"><p class="muted">Loading…</p></div></div>
          <div class="card"><h3>${icon('fa-bell')}Notification centre</h3><div data-r="notes"></div>
            <div class="btn-row"><button class="btn small" type="button" data-r="test-note">${icon('fa-bell')}Send a test notification</button></div></div>
        </div>
        <form class="card" id="integrations-form" style="margin-top:.9rem"><h3>${icon('fa-puzzle-piece')}Integration settings</h3>
          <p class="muted">Secrets are never shown again after saving; leave a secret empty to keep the stored one.</p>
          <div class="fields three">
            <label>Paystack public key<input name="paystackPublicKey" autocomplete="off"></label>
            <label>Paystack secret key<input name="paystackSecretKey" type="password" autocomplete="new-password" data-mask="paystackSecretMask"></label>
            <label class="check"><input type="checkbox" name="clearPaystackSecret">Remove the stored Paystack secret</label>
            <label>PayPal client ID<input name="paypalClientId" autocomplete="off"></label>
            <label>PayPal client secret<input name="paypalClientSecret" type="password" autocomplete="new-password" data-mask="paypalSecretMask"></label>
            <label>PayPal mode<select name="paypalMode"><option value="live">Live</option><option value="sandbox">Sandbox</option></select></label>
            <label>MSpace username<input name="mspaceUsername" autocomplete="off"></label>
            <label>MSpace sender ID<input name="mspaceSenderId" autocomplete="off"></label>
            <label>MSpace API key<input name="mspaceApiKey" type="password" autocomplete="new-password" data-mask="mspaceApiKeyMask"></label>
            <label>Default printer<input name="defaultPrinter" autocomplete="off"></label>
            <label>Default SMS channel<select name="defaultSmsChannel"><option value="mspace">MSpace</option><option value="modem">GSM modem</option></select></label>
            <label class="check"><input type="checkbox" name="notificationsEnabled">Desktop notifications</label>
          </div>
          <p class="msg" data-r="msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}Save integrations</button></div></form>
        <div class="card" style="margin-top:.9rem"><h3>${icon('fa-user-shield')}Staff access</h3><div data-r="access"></div></div>`;
      const form = $('#integrations-form', el);
      form.addEventListener('submit', async (e) => {
        e.preventDefault();
        const body = readForm(form);
        for (const k of ['paystackSecretKey', 'paypalClientSecret', 'mspaceApiKey']) if (!body[k]) delete body[k];
        if (!body.clearPaystackSecret) delete body.clearPaystackSecret;
        const d = await write('/api/tavora/integrations', body, $('[data-r="msg"]', form), 'Saved.');
        if (d) { showMsg($('[data-r="msg"]', form), d.message || 'Saved.', 'ok'); this.formFilled = false; this.refresh(); }
      });
      $('[data-r="test-note"]', el).onclick = async () => {
        const d = await write('/api/tavora/notify', { title: (S && S.settings.salonName) || '', body: 'Test notification from the salon back office.', kind: 'info' }, null);
        if (d) { toast(d.message || 'Notification logged.'); this.refresh(); }
      };
      el.addEventListener('click', (e) => this.onAccessClick(e));
      el.addEventListener('submit', (e) => { if (e.target.id === 'access-form') { e.preventDefault(); this.saveAccess(e.target); } });
    },
    shown() { this.formFilled = false; this.refresh(); },
    async refresh() {
      const [info] = await Promise.all([get('/api/tavora/info').catch(() => null), loadRbac()]);
      this.info = info && info.ok ? info.data : null;
      if (!info || !info.ok) this.infoError = info ? (info.data.error || `HTTP ${info.status}`) : 'The salon server cannot be reached.';
      this.render(S);
    },
    render() {
      const el = this.el, info = this.info;
      const about = $('[data-r="about"]', el), notes = $('[data-r="notes"]', el);
      if (!info) {
        about.innerHTML = `<p class="muted">${esc(this.infoError || 'Loading…')}</p>`;
        notes.innerHTML = '';
      } else {
        about.innerHTML = `<dl class="tally"><dt>Application</dt><dd>${esc(info.appName)}</dd><dt>Version</dt><dd>${esc(info.version)}</dd>
          <dt>Platform</dt><dd>${esc(info.platform)}</dd><dt>Machine</dt><dd class="mono">${esc(info.machineId)}</dd></dl>
          ${/^http:\/\/127\./.test(info.lanPhoneURL || '')
            ? `<p class="muted" data-r="lan">${icon('fa-wifi')}This PC has no shop network address yet. Connect it to the shop Wi-Fi to open the back office on a phone.</p>`
            : `<p>${icon('fa-mobile-screen')}Open on a phone on the shop Wi-Fi: <a class="mono" data-r="lan" href="${esc(info.lanPhoneURL)}">${esc(info.lanPhoneURL)}</a></p>`}`;
        const list = info.notifications || [];
        notes.innerHTML = list.length ? `<ul class="list-plain">${list.slice(0, 10).map((n) => `<li><b>${esc(n.title)}</b> <span class="badge">${esc(n.kind)}</span><small>${esc(n.body)}</small><small>${esc(n.createdAt)}</small></li>`).join('')}</ul>`
          : '<p class="muted">No notifications yet.</p>';
        if (!this.formFilled) this.fillIntegrations(info.integrations || {});
      }
      this.renderAccess();
    },
    fillIntegrations(v) {
      const form = $('#integrations-form', this.el);
      fillForm(form, v);
      for (const input of $$('[data-mask]', form)) {
        input.value = '';
        const mask = v[input.dataset.mask];
        input.placeholder = mask ? `Stored: ${mask}` : 'Not set';
      }
      form.elements.clearPaystackSecret.checked = false;
      this.formFilled = true;
    },
    renderAccess(editedUsers) {
      const box = $('[data-r="access"]', this.el), cfg = session.rbac;
      if (!cfg) { box.innerHTML = '<p class="muted">Staff access control is not available on this server yet.</p>'; return; }
      const u = cfg.currentUser;
      const roles = cfg.roles || [];
      const admin = (cfg.users || []).find((x) => String(x.roleId).toLowerCase() === 'admin');
      const firstUse = !cfg.enabled;
      this.users = editedUsers || (cfg.users || []).map((x) => Object.assign({}, x));
      box.innerHTML = `<p>${cfg.enabled ? `${icon('fa-lock')}<b>Staff access is on.</b> Signed in: ${esc(u ? u.name : 'nobody')}.` : `<b>Staff access is off.</b> Anyone at this PC can use every screen.`}</p>
        ${firstUse ? `<form id="first-use" class="card" style="box-shadow:none;background:var(--brand-soft)"><h3>Turn on staff access</h3>
          <p>Step 1: set the owner's PIN (4-8 digits). Step 2: turn access control on. You stay signed in as ${esc(admin ? admin.name : 'the administrator')}.</p>
          <div class="fields two"><label>Administrator PIN<input name="pin" type="password" inputmode="numeric" pattern="[0-9]{4,8}" required autocomplete="new-password"></label>
          <label>Repeat the PIN<input name="pin2" type="password" inputmode="numeric" required autocomplete="new-password"></label></div>
          <p class="msg" data-r="first-msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-user-shield')}Set PIN and turn on</button></div></form>` : ''}
        <form id="access-form" style="margin-top:.8rem"><h3>Users and roles</h3>
          <div class="fields three">
            <label class="check"><input type="checkbox" name="enabled" ${cfg.enabled ? 'checked' : ''}>Access control on</label>
            <label class="check"><input type="checkbox" name="requireLoginOnStart" ${cfg.requireLoginOnStart ? 'checked' : ''}>Ask for sign-in when the app opens</label>
            <label>Lock after idle minutes (0 = never)<input name="autoLockMinutes" type="number" min="0" step="1" value="${esc(cfg.autoLockMinutes || 0)}"></label></div>
          <div class="table-wrap"><table><thead><tr><th>Name</th><th>Sign-in name</th><th>Role</th><th>New PIN</th><th>Active</th></tr></thead><tbody>
          ${this.users.map((x, i) => `<tr data-user="${i}"><td><input aria-label="Name" data-u="name" value="${esc(x.name)}"></td>
            <td><input aria-label="Sign-in name" data-u="username" value="${esc(x.username)}"></td>
            <td><select aria-label="Role" data-u="roleId">${options(roles, (r) => r.id, (r) => r.name, x.roleId)}</select></td>
            <td><input aria-label="New PIN for ${esc(x.name)}" data-u="pin" type="password" inputmode="numeric" autocomplete="new-password" placeholder="${x.hasPin ? 'PIN set · keep' : 'No PIN'}"></td>
            <td><input aria-label="Active" type="checkbox" data-u="active" ${x.active !== false ? 'checked' : ''}></td></tr>`).join('')}</tbody></table></div>
          <div class="btn-row"><button class="btn small" type="button" data-r="add-user">${icon('fa-plus')}Add staff member</button></div>
          <details style="margin-top:.6rem"><summary>Roles and what they allow</summary><ul class="list-plain">${roles.map((r) => `<li><b>${esc(r.name)}</b><small>${esc(r.description)}</small></li>`).join('')}</ul></details>
          <label style="margin-top:.6rem">Administrator PIN (needed when nobody with user rights is signed in)<input name="adminPin" type="password" inputmode="numeric" autocomplete="off"></label>
          <p class="msg" data-r="access-msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}Save users and roles</button>
            ${cfg.enabled ? `<button class="btn" type="button" data-r="lock">${icon('fa-lock')}${u ? 'Sign out / lock' : 'Sign in'}</button>` : ''}</div></form>
        ${(cfg.auditLog || []).length ? `<details style="margin-top:.6rem"><summary>Access log</summary><ul class="list-plain">${cfg.auditLog.slice(0, 30).map((a) => `<li>${esc(a.event)}<small>${esc(a.actor)} · ${esc(a.ts)}</small></li>`).join('')}</ul></details>` : ''}`;
      const first = $('#first-use', box);
      if (first) first.addEventListener('submit', (e) => { e.preventDefault(); this.firstUse(first); });
    },
    collectUsers(form) {
      return $$('[data-user]', form).map((row) => {
        const x = Object.assign({}, this.users[Number(row.dataset.user)]);
        for (const inp of $$('[data-u]', row)) x[inp.dataset.u] = inp.type === 'checkbox' ? inp.checked : inp.value.trim();
        if (!x.pin) delete x.pin;
        delete x.hasPin;
        return x;
      });
    },
    async saveRbac(body, msgEl) {
      let r;
      try {
        r = await call('POST', '/api/tavora/rbac/save', null, Object.assign({ token: session.token }, body));
      } catch (e) { showMsg(msgEl, e.message); return false; }
      if (!r.ok) { showMsg(msgEl, r.data.error || 'The staff list could not be saved.'); return false; }
      if (r.data.token) setToken(r.data.token);
      session.rbac = r.data;
      showUser();
      idle.reset();
      this.renderAccess();
      toast('Staff access saved.');
      return true;
    },
    async firstUse(form) {
      const f = readForm(form), msg = $('[data-r="first-msg"]', form);
      if (!/^\d{4,8}$/.test(f.pin)) return showMsg(msg, 'The PIN must be 4 to 8 digits.');
      if (f.pin !== f.pin2) return showMsg(msg, 'The two PINs differ.');
      const cfg = session.rbac;
      const users = (cfg.users || []).map((x) => { const c = Object.assign({}, x); delete c.hasPin; return c; });
      const admin = users.find((x) => String(x.roleId).toLowerCase() === 'admin' && x.active !== false);
      if (!admin) return showMsg(msg, 'There is no active administrator account.');
      admin.pin = f.pin;
      await this.saveRbac({ enabled: true, requireLoginOnStart: !!cfg.requireLoginOnStart, autoLockMinutes: cfg.autoLockMinutes || 0, roles: cfg.roles, users, auditNote: 'Administrator PIN set; staff access turned on' }, msg);
    },
    async saveAccess(form) {
      const f = readForm(form);
      await this.saveRbac({ enabled: f.enabled, requireLoginOnStart: f.requireLoginOnStart, autoLockMinutes: Math.max(0, Math.floor(f.autoLockMinutes || 0)),
        roles: session.rbac.roles, users: this.collectUsers(form), adminPin: f.adminPin || '' }, $('[data-r="access-msg"]', form));
    },
    onAccessClick(e) {
      if (e.target.closest('[data-r="lock"]')) { if (currentUser()) lock(); else openSignIn(); return; }
      if (e.target.closest('[data-r="add-user"]')) {
        const form = $('#access-form', this.el);
        this.users = this.collectUsers(form);
        this.users.push({ id: '', name: 'New staff member', username: 'staff' + (this.users.length + 1), roleId: 'cashier', active: true });
        const pins = this.users.map((x) => x.pin || '');
        this.renderAccess(this.users);
        const rows = $$('#access-form [data-user]', this.el);
        rows.forEach((row, i) => { $('[data-u="pin"]', row).value = pins[i]; });
        $('[data-u="name"]', rows[rows.length - 1]).select();
      }
    },
  };

  // ---------------------------------------------------------------- start
  async function start() {
    window.addEventListener('hashchange', route);
    $('#skip').onclick = (e) => { e.preventDefault(); $('#main').focus(); }; // "#main" is no screen name
    $('#doc-close').onclick = () => $('#doc-dialog').close();
    $('#signin-form').addEventListener('submit', signIn);
    $('#signin-cancel').onclick = () => $('#signin').close();
    $('#lock-btn').onclick = () => (currentUser() ? lock() : openSignIn());
    for (const ev of ['keydown', 'pointerdown']) document.addEventListener(ev, () => idle.reset(), { passive: true });
    const rbacLoaded = loadRbac(); // the dashboard does not wait for the staff list
    await reload();
    if (!S) {
      if (!online) showBoot('Cannot reach the Tavora Salon server. This page retries every few seconds.');
      const wait = setInterval(() => { if (S) { clearInterval(wait); route(); } }, 500);
      return;
    }
    route();
    await rbacLoaded;
    const cfg = session.rbac;
    if (cfg && cfg.enabled && cfg.requireLoginOnStart && !cfg.currentUser) openSignIn('Sign in to open the salon back office.');
    idle.reset();
  }
  // Exposed for the browser tests and for the support desk; nothing depends on it.
  window.tavora = { reload, state: () => S };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start); else start();
})();

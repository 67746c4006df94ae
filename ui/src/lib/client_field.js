/* The client field of checkout and the booking form: one box where a name or phone is typed. It
 * lists the saved clients that match (name, phone, last visit), Enter or a tap picks one, and a
 * client not saved yet is added inline with name and phone. Left empty, or typed without
 * picking, it is the walk-in's name exactly as before, with the phone beside it; a picked
 * client's id goes in the form's hidden "customerId" and the two inputs carry the saved name and
 * phone. */
import { get, post } from './api.js';
import { $, icon, showMsg } from './dom.js';
import { draftFromText, lastVisitText } from './format.js';
import { html, setHtml } from './html.js';

let seq = 0;

/* The field's markup, with the walk-in's name and phone inputs (names clientName, clientPhone).
 * `required` marks the name as needed (the booking form). */
export function clientFieldHtml({ required = false } = {}) {
  const id = `client-list-${++seq}`;
  return html`<div class="client-field" data-cf>
    <input type="hidden" name="customerId" value="">
    <div class="fields two" data-cf="inputs">
      <label>Client (name or phone)<input name="clientName" data-cf="query" ${required ? html`required` : ''} autocomplete="off"
        role="combobox" aria-autocomplete="list" aria-expanded="false" aria-controls="${id}" placeholder="Walk-In Client · type to find a saved one"></label>
      <label>Client phone<input name="clientPhone" type="tel" autocomplete="off" placeholder="07XX XXX XXX"></label>
    </div>
    <ul class="client-list" id="${id}" role="listbox" aria-label="Saved clients" data-cf="list" hidden></ul>
    <div class="client-picked" data-cf="picked" hidden></div>
    <div class="client-add" data-cf="add" hidden>
      <div class="fields two">
        <label>New client's name<input data-cf="add-name" autocomplete="off"></label>
        <label>New client's phone<input data-cf="add-phone" type="tel" autocomplete="off"></label></div>
      <p class="msg" data-cf="add-msg" role="alert"></p>
      <div class="btn-row"><button class="btn small primary" type="button" data-cf="add-save">${icon('fa-check')}Save client</button>
        <button class="btn small" type="button" data-cf="add-cancel">Cancel</button></div></div>
  </div>`;
}

/* Wires the field inside `root`. onPick(client or null) is told each pick and clear. Returns
 * {picked(), pick(client), clear()}. */
export function wireClientField(root, { onPick = () => {} } = {}) {
  const box = $('[data-cf]', root);
  const part = (name) => $(`[data-cf="${name}"]`, box);
  const query = part('query'), phone = box.querySelector('[name="clientPhone"]'), hidden = box.querySelector('[name="customerId"]');
  const list = part('list');
  const form = box.closest('form');
  let found = [], active = 0, moved = false, asked = 0, searching = null, picked = null;

  const close = () => { list.hidden = true; query.setAttribute('aria-expanded', 'false'); query.removeAttribute('aria-activedescendant'); };
  const render = () => {
    const text = query.value.trim();
    if (!text || picked) { close(); return; }
    setHtml(list, html`${found.map((c, i) => html`<li role="option" id="${`${list.id}-${i}`}" data-pick="${i}" aria-selected="${String(i === active)}">
      <b>${c.name}</b> <span class="muted">${[c.phone, lastVisitText(c.lastVisit)].filter(Boolean).join(' · ')}</span></li>`)}
      <li role="option" id="${`${list.id}-new`}" data-new aria-selected="${String(active === found.length)}">${icon('fa-plus')}Add “${text}” as a new client</li>`);
    list.hidden = false;
    query.setAttribute('aria-expanded', 'true');
    query.setAttribute('aria-activedescendant', active < found.length ? `${list.id}-${active}` : `${list.id}-new`);
  };
  const search = () => {
    const text = query.value.trim();
    const mine = ++asked;
    active = 0;
    moved = false;
    if (!text) { found = []; searching = null; close(); return; }
    searching = get('/api/client-search', { q: text }).then((r) => {
      if (mine !== asked) return;
      found = r.ok && Array.isArray(r.data.clients) ? r.data.clients : [];
      render();
    }, () => { if (mine === asked) { found = []; render(); } }); // no server: the text stays the walk-in's name
    return searching;
  };
  const showPicked = () => {
    part('inputs').hidden = !!picked;
    part('picked').hidden = !picked;
    if (!picked) return;
    setHtml(part('picked'), html`${icon('fa-user-tie')}<span data-cf="picked-text"><b>${picked.name}</b>${picked.phone ? ` · ${picked.phone}` : ''}${picked.lastVisit !== undefined ? ` · ${lastVisitText(picked.lastVisit)}` : ''}</span>
      <button class="btn small" type="button" data-cf="clear" aria-label="${`Clear the client ${picked.name}`}">${icon('fa-xmark')}Clear</button>`);
  };
  const pick = (client) => {
    picked = client && client.id ? { id: String(client.id), name: client.name || '', phone: client.phone || '', lastVisit: client.lastVisit } : null;
    hidden.value = picked ? picked.id : '';
    query.value = picked ? picked.name : '';
    phone.value = picked ? picked.phone : '';
    found = [];
    close();
    part('add').hidden = true;
    showPicked();
    onPick(picked);
  };
  const clear = () => { pick(null); };
  const openAdd = () => {
    const draft = draftFromText(query.value);
    part('add-name').value = draft.name;
    part('add-phone').value = draft.phone || phone.value;
    showMsg(part('add-msg'), '');
    part('add').hidden = false;
    close();
    (draft.name ? part('add-phone') : part('add-name')).focus();
  };
  const saveNew = async () => {
    const msg = part('add-msg'), button = part('add-save');
    const name = part('add-name').value.trim();
    if (!name) { showMsg(msg, 'Enter the client\'s name.'); part('add-name').focus(); return; }
    button.disabled = true;
    let r = null;
    try { r = await post('/api/tavora/customers', { name, phone: part('add-phone').value.trim() }); } catch (e) { showMsg(msg, e.message); } finally { button.disabled = false; }
    if (!r) return;
    if (!r.ok) { showMsg(msg, r.data.error || `The client was not saved (HTTP ${r.status}).`); return; }
    pick(Object.assign({ lastVisit: '' }, r.data.customer));
    part('clear').focus();
  };

  query.addEventListener('input', () => { search(); });
  query.addEventListener('keydown', async (e) => {
    if (e.isComposing) return;
    if (e.key === 'Escape' && !list.hidden) { e.preventDefault(); close(); return; }
    if ((e.key === 'ArrowDown' || e.key === 'ArrowUp') && !list.hidden) {
      e.preventDefault();
      active = (active + (e.key === 'ArrowDown' ? 1 : found.length)) % (found.length + 1);
      moved = true;
      render();
      return;
    }
    // Empty, Enter is what it always was (the form goes on); typed, it picks the first match.
    if (e.key !== 'Enter' || !query.value.trim()) return;
    e.preventDefault();
    const text = query.value;
    await searching;
    if (query.value !== text) return;
    if (active < found.length) pick(found[active]);
    else if (moved) openAdd();
    else if (form) form.requestSubmit(); // nobody matches: the typed walk-in name, as before
  });
  list.addEventListener('mousedown', (e) => e.preventDefault()); // keep the focus in the box
  list.addEventListener('click', (e) => {
    const li = e.target.closest('[data-pick],[data-new]');
    if (!li) return;
    if (li.dataset.new != null) openAdd();
    else pick(found[Number(li.dataset.pick)]);
  });
  box.addEventListener('focusout', (e) => { if (!box.contains(e.relatedTarget)) close(); });
  box.addEventListener('click', (e) => {
    if (e.target.closest('[data-cf="clear"]')) { clear(); query.focus(); }
    else if (e.target.closest('[data-cf="add-save"]')) saveNew();
    else if (e.target.closest('[data-cf="add-cancel"]')) { part('add').hidden = true; query.focus(); }
  });
  for (const name of ['add-name', 'add-phone']) {
    part(name).addEventListener('keydown', (e) => { if (e.key === 'Enter' && !e.isComposing) { e.preventDefault(); saveNew(); } });
  }
  // A form reset empties the inputs: the picked client goes with them.
  if (form) form.addEventListener('reset', () => { picked = null; hidden.value = ''; found = []; close(); part('add').hidden = true; showPicked(); });

  return { picked: () => picked, pick, clear };
}

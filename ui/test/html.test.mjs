import assert from 'node:assert/strict';
import { test } from 'node:test';
import { escapeText, html, isSafeHtml } from '../src/lib/html.js';

test('every interpolated value is escaped, nested html`` is kept', () => {
  const name = '<img src=x onerror="alert(1)">&\'`';
  const out = String(html`<p title="${name}">${name}${html`<b>${'a<b'}</b>`}</p>`);
  assert.equal(out, '<p title="&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&amp;&#39;&#96;">' +
    '&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&amp;&#39;&#96;<b>a&lt;b</b></p>');
});

test('arrays are joined, null, undefined and false leave nothing, numbers and zero stay', () => {
  const rows = ['<x>', html`<i>ok</i>`];
  assert.equal(String(html`${rows}|${null}|${undefined}|${false}|${0}|${12.5}`), '&lt;x&gt;<i>ok</i>||||0|12.5');
});

test('a plain string is never mistaken for built markup', () => {
  assert.equal(isSafeHtml('<b>x</b>'), false);
  assert.equal(isSafeHtml(html`<b>x</b>`), true);
  assert.equal(escapeText('"quoted"'), '&quot;quoted&quot;');
});

/* Conditional reads of the state snapshot. The page reads it with cache 'no-store', so the browser
 * never revalidates it on its own: the page keeps the tag of the snapshot it shows and sends it
 * back as If-None-Match. When nothing changed the server answers 304 with no body, without
 * building the snapshot, and the page keeps what it shows. */

/* The headers of a state read while the page shows `shown`, which came with `tag`. */
export function stateReadHeaders(shown, tag) {
  return shown && tag ? { 'If-None-Match': tag } : {};
}

/* What the page shows after a state answer {status, ok, data, tag}: the same snapshot and tag on
 * 304, the new snapshot and its tag when one came; null when the answer is neither (a refusal or
 * an error, which the caller reports). */
export function afterStateRead(shown, shownTag, answer) {
  if (answer.status === 304 && shown) return { state: shown, tag: shownTag, changed: false };
  if (answer.ok && answer.data && answer.data.settings) return { state: answer.data, tag: answer.tag || '', changed: true };
  return null;
}

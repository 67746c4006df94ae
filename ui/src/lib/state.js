/* The shared state of the page: the last /api/state snapshot and the screen being shown. The
 * shell fills in render and go; screens only read them. */
export const app = {
  S: null,
  current: '',
  render: () => {},
  go: () => {},
};

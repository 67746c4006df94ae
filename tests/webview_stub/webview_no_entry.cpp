// A library in the web-view host's place that lacks the entry point.
extern "C" int tavora_something_else() {
  return 1;
}

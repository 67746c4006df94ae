// The program asking itself to end in order, as if a stop signal had come from outside.
#pragma once

namespace tavora {

// After delay_ms, sends SIGTERM to this process (taken by the stop-signal watcher, which runs
// the orderly end). Returns at once; the wait lets a reply already handed to the server go out.
void RequestStopSoon(int delay_ms);

}  // namespace tavora

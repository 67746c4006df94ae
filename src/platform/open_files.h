// How many files and sockets the process may hold open at once.
#pragma once

namespace tavora {

// Raises the process's soft limit on open files to its hard limit (capped at limit_wanted), so
// every connection the server holds (being served, waiting their turn, or told it is busy) has
// a descriptor: a desktop session's default of 1024 is below them. Never lowers the limit; a
// limit that cannot be raised is left as it is.
void RaiseOpenFileLimit(long limit_wanted);

}  // namespace tavora

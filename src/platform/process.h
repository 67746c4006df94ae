// Running helper programs (notify-send, xdg-open, later printers and pickers) without a shell.
#pragma once

#include <string>
#include <vector>

namespace tavora {

struct TProcessResult {
  bool ok = false;         // started, ended within the limit and exited with code 0
  int exit_code = -1;      // -1 when it could not start; 1 when stopped at the time limit
  std::string output;      // standard output and error merged, trimmed
};

// Starts `program` (looked up on PATH when it has no slash) with `args`, each reaching the child
// as one argument; nothing goes through a command interpreter. Standard input is /dev/null and
// the child inherits no descriptor beyond 0-2. With time_limit_ms >= 1 the child's process group
// is killed once the limit has passed, and the run fails. Blocks the calling thread; thread-safe.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          int time_limit_ms);

// Starts `program` with `args` and returns without waiting; a detached reaper collects the exit
// status. False when the program could not be started.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& args);

}  // namespace tavora

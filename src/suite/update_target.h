// What an update replaces and how the replacement is started: the running program's file and
// the arguments it was started with. Set once before the manager serves requests.
#pragma once

#include <string>
#include <vector>

namespace tavora {

struct TUpdateTarget {
  std::string program_file = RunningProgramFile();
  std::vector<std::string> program_args;
  // Pause in the apply script while the running program ends.
  int pause_seconds = 2;

  // The running executable's full path (/proc/self/exe).
  static std::string RunningProgramFile();
};

}  // namespace tavora

// The built program run as a child process on its own application folder, for process-level
// tests and the start-up benchmark.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavora::testing {

class TProgramProcess {
 public:
  // Starts program with the arguments, the current environment without any TAVORA_APP_DIR or
  // TAVORA_HEADLESS entry, plus TAVORA_APP_DIR=app_folder and the extra "NAME=VALUE" entries
  // (which replace entries of the same name).
  // Standard input is /dev/null; standard output and error are captured.
  TProgramProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& app_folder, const std::vector<std::string>& extra_env = {});
  // Kills and reaps the program when it still runs.
  ~TProgramProcess();

  TProgramProcess(const TProgramProcess&) = delete;
  TProgramProcess& operator=(const TProgramProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits until standard output carries an "http://127.0.0.1:N/" address and returns it; ""
  // when the program ended or the time ran out first.
  std::string WaitForUrl(std::chrono::milliseconds timeout);
  // Waits for the program to end; its wait status, or nullopt when the time ran out.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  void Signal(int signal_number);

  const std::string& Output() const { return out_; }
  const std::string& Errors() const { return err_; }

 private:
  // Reads what arrives on the pipes within wait_ms; false when nothing came.
  bool Drain(int wait_ms);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  std::optional<int> status_;
};

// The port of "http://127.0.0.1:N/", or 0.
int PortOfUrl(const std::string& url);

}  // namespace tavora::testing

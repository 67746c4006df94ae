/*
 * Spawns the program as a child with a rebuilt environment, standard input from /dev/null and
 * pipes for standard output and error. WaitForUrl and WaitForExit poll in 20 ms steps, reaping
 * with WNOHANG and draining the pipes into out_ and err_. The stored wait status status_ is
 * shared. Once it is set, waiting stops and the destructor no longer kills the child.
 */
#include "support/program_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "common/text.h"

extern char** environ;

namespace tavora::testing {
namespace {

// The text before the first '=', or the whole entry when there is none.
std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// The name is upper-cased first, so a lower-case tavora_app_dir is dropped as well.
bool IsOwnVariable(const std::string& entry) {
  std::string name = UpperAscii(NameOf(entry));
  return name == "TAVORA_APP_DIR" || name == "TAVORA_HEADLESS";
}

// Names are compared exactly, so case matters here.
bool IsReplaced(const std::string& entry, const std::vector<std::string>& extra_env) {
  for (const auto& extra : extra_env)
    if (NameOf(extra) == NameOf(entry)) return true;
  return false;
}

// The pointers stay valid only while texts is not changed; a null terminator ends the list.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string FindUrl(const std::string& text) {
  // regex_search finds the first such address anywhere in the output.
  static const std::regex kUrl("http://127\\.0\\.0\\.1:[0-9]+/");
  std::smatch match;
  return std::regex_search(text, match, kUrl) ? match.str() : "";
}

}  // namespace

int PortOfUrl(const std::string& url) {
  static const std::regex kUrl("http://127\\.0\\.0\\.1:([0-9]+)/");
  std::smatch match;
  return std::regex_match(url, match, kUrl) ? std::stoi(match[1]) : 0;
}

TProgramProcess::TProgramProcess(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& app_folder,
                                 const std::vector<std::string>& extra_env) {
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts;
  for (char** entry = environ; *entry; ++entry)
    if (!IsOwnVariable(*entry) && !IsReplaced(*entry, extra_env)) env_texts.emplace_back(*entry);
  env_texts.push_back("TAVORA_APP_DIR=" + app_folder);
  env_texts.insert(env_texts.end(), extra_env.begin(), extra_env.end());

  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps the pipe ends out of the child. The dup2 copies onto 1 and 2 do not carry the
  // flag, so they survive the exec.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  auto argv = PointersTo(argv_texts);
  auto envp = PointersTo(env_texts);
  // posix_spawn does not search PATH, so program must be a path.
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends, so reads see end of file once the child and its descendants
  // close theirs.
  close(out_pipe[1]);
  close(err_pipe[1]);
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

TProgramProcess::~TProgramProcess() {
  // Kills only when no wait status has been collected, because a reaped pid must not be signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  close(out_fd_);
  close(err_fd_);
}

// Reads at most one 4096-byte chunk per ready pipe per call. At end of file poll still reports the
// pipe but read returns 0, so this returns false.
bool TProgramProcess::Drain(int wait_ms) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (poll(fds, 2, wait_ms) <= 0) return false;
  std::string* sinks[2] = {&out_, &err_};
  bool got_any = false;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].revents == 0) continue;
    char buf[4096];
    ssize_t got = read(fds[i].fd, buf, sizeof buf);
    if (got > 0) sinks[i]->append(buf, static_cast<size_t>(got));
    got_any = got_any || got > 0;
  }
  return got_any;
}

std::string TProgramProcess::WaitForUrl(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Output is checked before the exit status, so an address printed just before exiting is still
    // returned.
    if (std::string url = FindUrl(out_); !url.empty()) return url;
    if (status_) return "";
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    Drain(20);
  }
  return FindUrl(out_);
}

std::optional<int> TProgramProcess::WaitForExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_ && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    Drain(20);
  }
  // After exit, keeps draining with a zero wait until nothing more arrives, which collects output
  // written just before the end.
  while (status_ && Drain(0)) {
  }
  return status_;
}

void TProgramProcess::Signal(int signal_number) {
  kill(pid_, signal_number);
}

}  // namespace tavora::testing

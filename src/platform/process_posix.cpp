#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/text.h"
#include "platform/process.h"

extern char** environ;

namespace tavora {
namespace {

// posix_spawn's argument vector, kept alive for the call.
struct TArgv {
  std::vector<std::string> storage;
  std::vector<char*> pointers;
  TArgv(const std::string& program, const std::vector<std::string>& args) {
    storage.push_back(program);
    storage.insert(storage.end(), args.begin(), args.end());
    for (std::string& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
};

// Spawns the child in its own process group with stdin from /dev/null and stdout+stderr on
// out_fd (or /dev/null when out_fd < 0). Returns the pid, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int out_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // Listening sockets and store files of this program must not live on in a browser.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // This program blocks its stop signals in every thread and ignores SIGPIPE; a helper starts
  // with an empty mask and every signal at its default action, so it can be stopped normally.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);

  TArgv argv(program, args);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

void ReadAvailable(int fd, std::string& buffer, bool& eof) {
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) eof = true;
    return;  // EAGAIN, EOF or an error: nothing more for now
  }
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          int time_limit_ms) {
  TProcessResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  pid_t pid = Spawn(program, args, fds[1]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return result;
  }
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

  auto start = std::chrono::steady_clock::now();
  std::string buffer;
  bool eof = false;
  bool timed_out = false;
  int status = 0;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (!eof) poll(&p, 1, 25);
    else std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ReadAvailable(fds[0], buffer, eof);
    // A grandchild may keep the pipe open after the child ended: the child's exit decides.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    auto elapsed = std::chrono::steady_clock::now() - start;
    if (time_limit_ms >= 1 && elapsed > std::chrono::milliseconds(time_limit_ms)) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      timed_out = true;
      break;
    }
  }
  ReadAvailable(fds[0], buffer, eof);
  close(fds[0]);

  result.exit_code = timed_out ? 1 : ExitCodeOf(status);
  result.ok = !timed_out && result.exit_code == 0;
  result.output = Trim(buffer);
  return result;
}

bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& args) {
  pid_t pid = Spawn(program, args, -1);
  if (pid < 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace tavora

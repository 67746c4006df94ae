/*
 * Runs a private cupsd in the foreground inside a temporary folder, with every path it uses
 * pointed into that folder. The constructor builds the folder tree, links the system filter and
 * daemon helpers, installs a shell capture backend and writes printers.conf and cups-files.conf.
 * Start then writes cupsd.conf with a fresh loopback port and spawns the scheduler until that port
 * answers. Each queue's device URI names a file under out/, which Received and WaitForBytes read
 * back. TCupsClientEnvironment points the client environment at the scheduler and restores each
 * variable it touched.
 */
#include "support/cups_scheduler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/tcp_probe.h"

// The process environment, passed to posix_spawnp so cupsd inherits the test's variables.
extern char** environ;

namespace tavora::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Appends each job, exactly as the scheduler hands it over, to the file named in the device URI.
// Run without arguments (device discovery) it reports nothing.
constexpr const char* kCaptureBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
out="${DEVICE_URI#capture:}"
if [ $# -ge 6 ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
)";

// The file is truncated first, and a write failure is only seen through the stream state after
// writing.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

// A missing file yields empty text, because nothing is inserted from an unopened file buffer.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// For example {"paused", false, true} gives a <Printer paused> block with State Stopped and
// Accepting Yes, while the default queue uses the DefaultPrinter tag.
std::string QueueBlock(const TTestQueue& queue, const std::string& device_uri) {
  const std::string tag = queue.is_default ? "DefaultPrinter" : "Printer";
  std::ostringstream block;
  block << "<" << tag << " " << queue.name << ">\n"
        << "Info " << queue.name << "\n"
        << "DeviceURI " << device_uri << "\n"
        << "State " << (queue.stopped ? "Stopped" : "Idle") << "\n"
        << "Accepting " << (queue.accepting ? "Yes" : "No") << "\n"
        << "Shared No\nJobSheets none none\nErrorPolicy abort-job\nOpPolicy default\n"
        << "</" << tag << ">\n";
  return block.str();
}

// WNOHANG makes this a poll; true means this call reaped the child.
bool HasExited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

// Binding port 0 lets the kernel pick an unused port, which is read back before the socket is
// closed. The port is only known to be free at that moment, and Start tries up to three of them.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// mkdtemp fills the XXXXXX in place, so the returned pattern is the created folder.
std::string MakeTempFolder(const std::string& label) {
  std::string pattern = (fs::temp_directory_path() / ("tavora-" + label + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The folder and its subfolders must exist before WriteConfiguration and Start write files into
// them.
TCupsScheduler::TCupsScheduler(const std::vector<TTestQueue>& queues) {
  folder_ = MakeTempFolder("cupsd");
  // The scheduler drops to the lp user for its helpers; they must reach the spool inside.
  chmod(folder_.c_str(), 0755);
  for (const auto& queue : queues) queue_names_.push_back(queue.name);
  // These subfolders match the directories named in cups-files.conf, and out/ holds the captured
  // job bytes.
  for (const char* sub : {"etc/ppd", "bin/backend", "spool/tmp", "cache", "state", "log", "out"})
    fs::create_directories(folder_ + "/" + sub);
  // The scheduler runs its helpers from ServerBin: the system's, plus the capture backend.
  fs::create_directory_symlink("/usr/lib/cups/filter", folder_ + "/bin/filter");
  fs::create_directory_symlink("/usr/lib/cups/daemon", folder_ + "/bin/daemon");
  WriteText(folder_ + "/bin/backend/capture", kCaptureBackend);
  // The scheduler only runs the backend if it is executable.
  chmod((folder_ + "/bin/backend/capture").c_str(), 0700);
  WriteConfiguration(queues);
  Start();
}

// Sends SIGTERM and polls every 20 ms for up to 5 s. After that it sends SIGKILL and reaps with a
// blocking wait, then removes the folder while ignoring errors.
TCupsScheduler::~TCupsScheduler() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!HasExited(pid_)) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void TCupsScheduler::WriteConfiguration(const std::vector<TTestQueue>& queues) const {
  std::string printers;
  // Each queue's device is the capture backend writing to that queue's own output file.
  for (const auto& queue : queues) printers += QueueBlock(queue, DeviceUri(queue.name));
  WriteText(folder_ + "/etc/printers.conf", printers);
  const std::string& f = folder_;
  std::string files = "ServerRoot " + f + "/etc\nServerBin " + f + "/bin\nRequestRoot " + f +
                      "/spool\nTempDir " + f + "/spool/tmp\nStateDir " + f + "/state\nCacheDir " +
                      f + "/cache\nErrorLog " + f + "/log/error_log\nAccessLog " + f +
                      "/log/access_log\nPageLog " + f + "/log/page_log\n";
  // As root the scheduler insists on an unprivileged user for its helpers.
  if (geteuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
  WriteText(folder_ + "/etc/cups-files.conf", files);
}

// Makes up to three attempts, each on a newly chosen port. An attempt polls every 25 ms for up to
// 10 s until the port answers, and gives up early if cupsd exits. After three failures it throws
// with the error log and captured output.
void TCupsScheduler::Start() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreeLoopbackPort();
    WriteText(folder_ + "/etc/cupsd.conf",
              "Listen 127.0.0.1:" + std::to_string(port_) +
                  "\nLogLevel warn\nBrowsing No\nWebInterface No\nErrorPolicy abort-job\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    const std::string conf = folder_ + "/etc/cupsd.conf";
    const std::string files = folder_ + "/etc/cups-files.conf";
    // -f keeps cupsd in the foreground as the spawned child, so pid_ is the scheduler itself. -c
    // and -s select the private configuration files.
    const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/log/stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The dup2 runs after stdout is opened, so standard error goes into the same log file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawnp(&pid_, "cupsd", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start cupsd (is the cups package installed?)");
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      if (HasExited(pid_)) break;
      // Returns with pid_ still set, so the destructor stops this scheduler.
      if (ProbeLocalPort(static_cast<uint16_t>(port_))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!HasExited(pid_)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    // pid_ is reset so the destructor never signals a child that has already been reaped.
    pid_ = -1;
  }
  throw std::runtime_error("cupsd did not start: " + ReadAll(folder_ + "/log/error_log") +
                           ReadAll(folder_ + "/log/stdout"));
}

std::string TCupsScheduler::Address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string TCupsScheduler::OutputPath(const std::string& queue) const {
  return folder_ + "/out/" + queue + ".bytes";
}

std::string TCupsScheduler::DeviceUri(const std::string& queue) const {
  return "capture:" + OutputPath(queue);
}

std::string TCupsScheduler::Received(const std::string& queue) const {
  return ReadAll(OutputPath(queue));
}

// Polls the file size every 2 ms. A missing file only sets error and keeps the wait going. On
// timeout it returns whatever arrived, so the caller must check the size.
std::string TCupsScheduler::WaitForBytes(const std::string& queue, size_t size) const {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  std::error_code error;
  while (Clock::now() < deadline) {
    auto current = fs::file_size(OutputPath(queue), error);
    if (!error && current >= size) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return Received(queue);
}

void TCupsScheduler::ClearReceived() const {
  // Each temporary ofstream truncates, or creates, the file and closes it at once. Only the queues
  // given to the constructor are cleared.
  for (const auto& name : queue_names_) std::ofstream(OutputPath(name), std::ios::trunc);
}

TCupsClientEnvironment::TCupsClientEnvironment(const std::string& server_address)
    : home_(MakeTempFolder("cups-home")) {
  Replace("CUPS_SERVER", server_address.c_str());
  Replace("HOME", home_.c_str());
  Replace("PRINTER", nullptr);
  Replace("LPDEST", nullptr);
}

TCupsClientEnvironment::~TCupsClientEnvironment() {
  // Restores in reverse order, so a name replaced twice ends with the value it had before the
  // first change.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->was_set)
      setenv(it->name.c_str(), it->value.c_str(), 1);
    else
      unsetenv(it->name.c_str());
  }
  std::error_code ignored;
  fs::remove_all(home_, ignored);
}

// The old value is recorded before the change, and a null value unsets the variable.
void TCupsClientEnvironment::Replace(const std::string& name, const char* value) {
  const char* old = std::getenv(name.c_str());
  saved_.push_back({name, old != nullptr, old ? old : ""});
  if (value)
    setenv(name.c_str(), value, 1);
  else
    unsetenv(name.c_str());
}

}  // namespace tavora::testing

/*
 * Makes a unique temporary folder with mkdtemp and removes it recursively when the object dies.
 * TRunningServer writes any deployment file, opens a store and server on such a folder, and starts
 * the server on a port from FreePort. On teardown it drops the server first, then the store.
 * FreePort gets an unused loopback port from the kernel by binding to port 0.
 */
#include "support/temp_app_folder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tavora::testing {

TTempAppFolder::TTempAppFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavora-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

TTempAppFolder::~TTempAppFolder() {
  std::error_code ec;
  // The error_code overload keeps remove_all from throwing inside a destructor.
  std::filesystem::remove_all(path_, ec);
}

void TTempAppFolder::WriteFile(const std::string& relative, const std::string& content) const {
  std::filesystem::path full = path_ + relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
}

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose, and getsockname then reads back the number it chose.
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

TRunningServer::TRunningServer(const std::string& deployment_json)
    : TRunningServer(TManagerTiming{}, deployment_json) {}

TRunningServer::TRunningServer(TManagerTiming timing, const std::string& deployment_json) {
  if (!deployment_json.empty()) folder_.WriteFile("deployment.json", deployment_json);
  store_ = std::make_unique<TSalonSpaDB>(folder_.DatabasePath());
  TDesktopActions desktop{[](const std::string&) { return true; },
                          [](const std::string&, const std::string&) { return true; },
                          nullptr};
  server_ = std::make_unique<TSalonServer>(*store_, folder_.Path(),
                                           static_cast<uint16_t>(FreePort()), std::move(desktop),
                                           timing);
  server_->Start();
  // A bound port of 0 counts as a failed start.
  if (server_->BoundPort().get() == 0) throw std::runtime_error("test server did not start");
}

TRunningServer::~TRunningServer() {
  // The server goes before the store it was given, and both go before folder_, the first member,
  // is removed.
  server_.reset();
  store_.reset();
}

httplib::Client TRunningServer::Client() const {
  httplib::Client client("127.0.0.1", Port());
  // A 10-second read timeout stops a hung handler from stalling a test forever.
  client.set_read_timeout(10, 0);
  return client;
}

}  // namespace tavora::testing

// A GSM modem on a pseudo-terminal, for tests of the serial layer, the scan and modem SMS.
// The slave side (PortPath) is the port the program opens; a thread on the master side answers
// AT+GMM, AT+CGSN, AT+CMGF and AT+CMGS (text ended by Ctrl-Z) like a USB modem with command
// echo on, and records every byte it received. The slave keeps the pseudo-terminal's default
// (cooked) settings until the program configures it.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavora::testing {

struct TModemBehaviour {
  std::string model = "E173";
  std::string imei = "356938035643809";
  bool silent = false;                    // reads and records, never answers
  std::set<std::string> refused_numbers;  // AT+CMGS numbers answered "+CMS ERROR: 500"
  bool hang_up_at_number = false;         // closes the line when AT+CMGS arrives
};

inline TModemBehaviour SilentModem() {
  TModemBehaviour behaviour;
  behaviour.silent = true;
  return behaviour;
}

inline TModemBehaviour ModemAnswering(std::string model, std::string imei) {
  TModemBehaviour behaviour;
  behaviour.model = std::move(model);
  behaviour.imei = std::move(imei);
  return behaviour;
}

class TSimulatedModem {
 public:
  explicit TSimulatedModem(TModemBehaviour behaviour = {});
  ~TSimulatedModem();
  TSimulatedModem(const TSimulatedModem&) = delete;
  TSimulatedModem& operator=(const TSimulatedModem&) = delete;

  const std::string& PortPath() const { return port_path_; }
  int MasterFd() const { return master_; }
  // Every byte the modem received so far.
  std::string Received() const;
  // The messages accepted after AT+CMGS, as "<number>:<text>" in order.
  std::vector<std::string> Messages() const;

 private:
  void Serve();
  void Handle(char byte);
  void RunCommand(const std::string& command);
  void Answer(const std::string& text);
  void HangUp();

  TModemBehaviour behaviour_;
  int master_ = -1;
  int slave_keepalive_ = -1;  // keeps the pseudo-terminal alive between the program's opens
  std::string port_path_;
  std::atomic<bool> stop_{false};
  std::thread server_;
  mutable std::mutex mutex_;
  std::string received_;
  std::vector<std::string> messages_;
  std::string line_;
  bool in_text_ = false;
  std::string text_number_;
  int next_reference_ = 1;
};

}  // namespace tavora::testing

/*
 * Tests TSerialPort against TSimulatedModem, a pseudo-terminal whose slave path the port opens
 * while the modem's own thread reads the master and, unless built with SilentModem, answers AT
 * commands. The tests cover line settings, passing every byte unchanged, reads ended by a
 * predicate, by silence or by a hang-up, exclusive locking, refusal of anything that is not a
 * terminal, and the order ListSerialPorts gives under a temporary device root built from symlinks.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/cups_scheduler.h"
#include "support/simulated_modem.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using testing::ModemAnswering;
using testing::SilentModem;
using testing::TSimulatedModem;

// What the modem has received once it holds size bytes, or after a second. The modem's own
// thread reads the pseudo-terminal master, so the test must not read it as well: two readers
// would share the bytes between them.
std::string ReceivedByModem(const TSimulatedModem& modem, size_t size) {
  std::string got = modem.Received();
  // Polls every 10 ms for up to 1000 ms. On timeout it returns whatever has arrived, so a failed
  // EXPECT shows the partial text.
  for (int waited = 0; waited < 1000 && got.size() < size; waited += 10) {
    usleep(10000);
    got = modem.Received();
  }
  return got;
}

TEST(SerialPortTest, Configures115200EightNoneOneRaw) {
  TSimulatedModem modem(SilentModem());
  TSerialPort port(modem.PortPath());
  ASSERT_TRUE(port.IsOpen());
  termios settings{};
  ASSERT_EQ(tcgetattr(modem.MasterFd(), &settings), 0);  // the master reports the slave's settings
  EXPECT_EQ(cfgetospeed(&settings), B115200);
  EXPECT_EQ(cfgetispeed(&settings), B115200);
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // No parity, one stop bit and no hardware flow control.
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // Raw mode: no line editing, echo, signal characters or extended input processing, no CR/NL
  // translation, no XON/XOFF and no stripping of the high bit, and no output processing. The byte
  // test below depends on all of these.
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

TEST(SerialPortTest, EveryByteValuePassesUnchangedBothWays) {
  TSimulatedModem modem(SilentModem());
  TSerialPort port(modem.PortPath());
  ASSERT_TRUE(port.IsOpen());
  std::string all_bytes;
  // All 256 values in order, including NUL, CR, LF and other control bytes that a cooked terminal
  // would act on.
  for (int value = 0; value < 256; ++value) all_bytes += static_cast<char>(value);

  ASSERT_TRUE(port.Write(all_bytes, 1000));
  EXPECT_EQ(ReceivedByModem(modem, all_bytes.size()), all_bytes);

  // Written straight to the master, so the bytes reach the port without going through the modem
  // thread; ReadFor then collects for 300 ms.
  ASSERT_EQ(write(modem.MasterFd(), all_bytes.data(), all_bytes.size()), 256);
  EXPECT_EQ(port.ReadFor(300), all_bytes);
}

TEST(SerialPortTest, ReadsTheModemsAnswerAndStopsWhenToldOrSilent) {
  TSimulatedModem modem;
  TSerialPort port(modem.PortPath());
  ASSERT_TRUE(port.Write("AT+CMGF=1\r", 1000));
  // The read returns once the predicate holds or after 3000 ms. The answer starts with the modem's
  // echo of the command.
  std::string answer = port.ReadUntil(
      [](std::string_view got) { return got.find("OK\r\n") != std::string_view::npos; }, 3000);
  EXPECT_EQ(answer, "AT+CMGF=1\r\r\nOK\r\n");

  TSimulatedModem silent(SilentModem());
  TSerialPort quiet(silent.PortPath());
  ASSERT_TRUE(quiet.Write("AT+CGSN\r\n", 1000));
  // A silent modem yields an empty read after 200 ms, while it still records what was sent.
  EXPECT_EQ(quiet.ReadFor(200), "");
  EXPECT_EQ(silent.Received(), "AT+CGSN\r\n");
}

TEST(SerialPortTest, APortHeldElsewhereIsBusyAndFreedWhenTheOwnerCloses) {
  TSimulatedModem modem;
  // Another descriptor holds an exclusive flock, and TSerialPort must report kBusy instead of
  // sharing the device.
  int other = open(modem.PortPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(TSerialPort(modem.PortPath()).Error(), TSerialOpenError::kBusy);
  close(other);

  {
    // A flock belongs to each open file description, so a second port in the same process is
    // refused as well.
    TSerialPort first(modem.PortPath());
    ASSERT_TRUE(first.IsOpen());
    TSerialPort second(modem.PortPath());
    EXPECT_EQ(second.Error(), TSerialOpenError::kBusy);
  }
  // first's destructor released the lock, so the device opens again.
  EXPECT_TRUE(TSerialPort(modem.PortPath()).IsOpen());
  EXPECT_EQ(modem.Received(), "");  // nothing was written by the refused owners
}

TEST(SerialPortTest, OnlyTerminalsOpen) {
  std::string folder = testing::MakeTempFolder("serial");
  std::string file = folder + "/ttyUSB0";
  std::ofstream(file) << "untouched";
  // A regular file named like a tty and /dev/null, a character device that is not a terminal, both
  // give kNotTerminal; a missing path gives kMissing. Write must fail on every unopened port.
  struct {
    const char* name;
    std::string path;
    TSerialOpenError error;
  } cases[] = {
      {"regular file", file, TSerialOpenError::kNotTerminal},
      {"character device that is no terminal", "/dev/null", TSerialOpenError::kNotTerminal},
      {"missing", folder + "/ttyACM9", TSerialOpenError::kMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSerialPort port(c.path);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Error(), c.error);
    EXPECT_FALSE(port.Write("AT\r", 100));
  }
  std::ifstream in(file);
  // Unchanged contents show that the refused open neither truncated nor wrote to the file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
  fs::remove_all(folder);
}

TEST(SerialPortTest, AHangUpEndsAReadEarly) {
  auto modem = std::make_unique<TSimulatedModem>(SilentModem());
  TSerialPort port(modem->PortPath());
  ASSERT_TRUE(port.IsOpen());
  // Destroying the modem closes the master, so the slave sees a hang-up. ReadFor must return early
  // instead of waiting the full 60000 ms.
  modem.reset();  // the device goes away
  EXPECT_EQ(port.ReadFor(60000), "");
  EXPECT_FALSE(port.Write("AT\r", 1000));
}

class SerialPortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::MakeTempFolder("dev");
    // Mirrors the /dev layout, in which serial/by-id holds stable names linking to tty nodes.
    fs::create_directories(root_ + "/serial/by-id");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Link(const std::string& name, const std::string& target) {
    // Creates a link at root_/name that points to target.
    fs::create_symlink(target, root_ + "/" + name);
  }
  std::string root_;
};

TEST_F(SerialPortListTest, ListsEachDeviceOnceByIdNamePreferredThenTheSavedPort) {
  TSimulatedModem usb0, usb10, usb2, acm0, saved;
  Link("ttyUSB0", usb0.PortPath());
  Link("ttyUSB10", usb10.PortPath());
  Link("ttyUSB2", usb2.PortPath());
  Link("ttyACM0", acm0.PortPath());
  // The relative target resolves from serial/by-id to root_/ttyUSB2.
  Link("serial/by-id/usb-Huawei_E173-if00", "../../ttyUSB2");
  Link("ttyS0", saved.PortPath());
  std::ofstream(root_ + "/ttyUSB7") << "a plain file is no port";

  // The by-id name comes first and takes the place of ttyUSB2, which it points to. The remaining
  // tty nodes follow in name order. The plain file ttyUSB7 is left out. The saved bare name ttyS0
  // is resolved under root_ and appended last.
  EXPECT_EQ(
      ListSerialPorts("ttyS0", root_),
      (std::vector<std::string>{root_ + "/serial/by-id/usb-Huawei_E173-if00", root_ + "/ttyACM0",
                                root_ + "/ttyUSB0", root_ + "/ttyUSB10", root_ + "/ttyS0"}));
}

TEST_F(SerialPortListTest, SavedPortIsListedOnlyWhenItExistsAndIsNotListedAlready) {
  TSimulatedModem usb0;
  Link("ttyUSB0", usb0.PortPath());
  const std::string only_usb0 = root_ + "/ttyUSB0";
  // The saved port is given as the pty path that ttyUSB0 links to. It is recognised as the same
  // device and not listed twice.
  EXPECT_EQ(ListSerialPorts(usb0.PortPath(), root_), std::vector<std::string>{only_usb0});
  EXPECT_EQ(ListSerialPorts(root_ + "/ttyUSB0", root_), std::vector<std::string>{only_usb0});
  // A saved port that does not exist is not added.
  EXPECT_EQ(ListSerialPorts(root_ + "/ttyUSB5", root_), std::vector<std::string>{only_usb0});
  // A missing root yields an empty list.
  EXPECT_EQ(ListSerialPorts("", root_ + "/missing"), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavora

/*
 * Tests the console controller: its status text, how typed lines map to commands, and
 * RunController driven by a fake terminal. The fake feeds queued lines and counts browser opens
 * and stop waits.
 */
#include "app/controller.h"

#include <gtest/gtest.h>

#include <deque>

namespace tavora {
namespace {

TEST(ControllerTest, StaticTextNamesTheUrl) {
  EXPECT_EQ(ControllerText("Shop", "http://127.0.0.1:19023/"),
            "Shop local database engine is active at http://127.0.0.1:19023/\r\n"
            "Keep this window open while working, or install Microsoft Edge WebView2 Runtime for "
            "native single-window mode.");
}

TEST(ControllerTest, CommandsOfTypedLines) {
  struct Case {
    const char* line;
    // Judging by the loop test, 1001 opens the browser and 1002 quits. Lines are trimmed and
    // case-folded, so " O " and "Q\r" count, and an empty line also opens. "quit" and "oo" map to
    // 0.
    int command;
  } cases[] = {{"", 1001},    {"o", 1001}, {" O ", 1001}, {"q", 1002},
               {"Q\r", 1002}, {"quit", 0}, {"x", 0},      {"oo", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ControllerCommandFor(c.line), c.command);
  }
}

struct TFakeTerminal {
  std::deque<std::string> lines;
  int browser_opened = 0;
  int waited_for_stop = 0;
  std::string printed;

  TControllerIo Io(bool interactive) {
    TControllerIo io;
    io.interactive = interactive;
    io.read_line = [this]() -> std::optional<std::string> {
      // Returning nullopt means input has ended, which sends RunController on to wait_for_stop.
      if (lines.empty()) return std::nullopt;
      std::string line = lines.front();
      lines.pop_front();
      return line;
    };
    io.open_browser = [this] { ++browser_opened; };
    io.wait_for_stop = [this] { ++waited_for_stop; };
    io.print = [this](const std::string& text) { printed += text; };
    return io;
  }
};

TEST(ControllerTest, ReopensTheBrowserEachTimeAndQuitsOnQ) {
  TFakeTerminal terminal;
  // The empty line and "o" each open the browser, "what" does nothing and "q" ends the loop, so
  // the last "o" stays queued.
  terminal.lines = {"", "o", "what", "q", "o"};
  RunController("Shop", "http://127.0.0.1:19022/", terminal.Io(true));
  EXPECT_EQ(terminal.browser_opened, 2);
  EXPECT_EQ(terminal.waited_for_stop, 0);
  EXPECT_EQ(terminal.lines.size(), 1u);  // nothing read after "q"
  EXPECT_NE(terminal.printed.find("Shop \xE2\x80\x94 Engine Running\n"), std::string::npos);
  EXPECT_NE(terminal.printed.find(ControllerText("Shop", "http://127.0.0.1:19022/")),
            std::string::npos);
}

TEST(ControllerTest, WithoutTerminalOrAfterInputEndsItWaitsForAStop) {
  for (bool interactive : {false, true}) {
    SCOPED_TRACE(interactive);
    TFakeTerminal terminal;
    terminal.lines = {"o"};
    RunController("Shop", "http://127.0.0.1:19022/", terminal.Io(interactive));
    EXPECT_EQ(terminal.waited_for_stop, 1);
    // Without a terminal it reads nothing and waits at once. With one, it handles "o", then input
    // ends and it waits.
    EXPECT_EQ(terminal.browser_opened, interactive ? 1 : 0);
  }
}

}  // namespace
}  // namespace tavora

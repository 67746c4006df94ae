// Which way the program shows itself: headless (server only) or with a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavora {

// True for "--headless", "--headless-server" and "--server-only", after trimming spaces and
// control characters and ignoring letter case.
bool IsHeadlessSwitch(std::string_view argument);

// True when the environment variable TAVORA_HEADLESS (name in any letter case; the first such
// entry counts) holds exactly "1", untrimmed. entries are "NAME=VALUE" texts.
bool HeadlessByEnvironment(const std::vector<std::string>& entries);

// The arguments are tested first (argv[0], the program, is not among them), then the
// environment.
bool HeadlessRequested(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment);

}  // namespace tavora

// The terminal the program was started from.
#pragma once

#include <optional>
#include <string>

namespace tavora {

class TStopSignal;

// True when standard input is a terminal.
bool InputIsTerminal();

// Waits for one line of standard input (without its line end). nullopt when a stop was
// requested first or the input has ended.
std::optional<std::string> ReadConsoleLine(const TStopSignal& stop);

}  // namespace tavora

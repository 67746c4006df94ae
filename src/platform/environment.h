// The process environment as a list.
#pragma once

#include <string>
#include <vector>

namespace tavora {

// Every "NAME=VALUE" entry of the process environment, in order.
std::vector<std::string> EnvironmentEntries();

}  // namespace tavora

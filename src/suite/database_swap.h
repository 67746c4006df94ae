// How a backup restore replaces the records database while the program has it open. The
// composition root, which owns the open records store, gives the manager one at construction.
#pragma once

#include <functional>
#include <string>

namespace tavora {

// Replaces the database file at path while nobody has it open: the owner of the open records
// store closes it, calls replace (which returns an error text, empty on success) and opens it
// again. Without an owner (no store open on that path, or an empty swap) replace is simply
// called.
using TDatabaseFileSwap = std::function<std::string(const std::string& path,
                                                    const std::function<std::string()>& replace)>;

}  // namespace tavora

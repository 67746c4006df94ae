// Automatic catalogue codes ("SRV-BOXBRA47", "RTL-ARGANH12").
#pragma once

#include <functional>
#include <string>

namespace tavora {

// prefix + the first 6 characters of the name cleaned to A-Z/0-9 + two random digits (10-99).
std::string DrawCatalogueCode(const std::string& prefix, const std::string& name);

// Draws codes until code_taken says no, so a new item never lands on an existing row.
std::string DrawUnusedCatalogueCode(const std::string& prefix, const std::string& name,
                                    const std::function<bool(const std::string&)>& code_taken);

}  // namespace tavora

// Money, quantity and phone helpers shared by the records store and the documents.
// Pure functions; formatting never depends on the process locale.
#pragma once

#include <string>
#include <string_view>

namespace tavora {

// Largest magnitude of an amount, quantity or rate the records store keeps. Beyond it (or when
// not finite, as 1e400 reads) a number is refused with its field's message: stored, it would
// turn every sum it enters into infinity or null.
inline constexpr double kMaxStoredMagnitude = 1e12;

// Finite and at most kMaxStoredMagnitude either side of zero.
bool IsStorableNumber(double value);

// Rounds to whole cents, ties to the even cent (0.125 -> 0.12).
double RoundMoney(double amount);

// Upper-cases ASCII letters and keeps only A-Z and 0-9 (plus '-' and '_' when keep_dash_underscore),
// then strips leading and trailing '-'.
std::string CleanCode(std::string_view text, bool keep_dash_underscore);

// Kenyan numbers to "+254…"; anything else comes back trimmed.
std::string NormalizePhone(std::string_view text);

// "KES 1,250.50" / "-KES 20.00".
std::string FormatKES(double amount);

// "2", "1.50", "1,200".
std::string FormatQty(double quantity);

// English words for 0..999 ("" for 0).
std::string NumberWords(int n);

// "Kenya Shillings One Thousand Two Hundred Fifty and 50/100 Only".
std::string AmountInWords(double amount);

}  // namespace tavora

// Retiring a stylist, service or product: hidden from checkout and booking, kept in history,
// reports and receipts, its code kept; and bringing one back.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

inline constexpr const char* kRetiredStylistMessage = "This stylist is retired.";
inline constexpr const char* kRetiredServiceMessage = "This service is retired.";
inline constexpr const char* kRetiredProductMessage = "This product is retired.";

// kind is "stylist", "service" or "product". Sets the one with this id active (retired false)
// or not, in one write transaction; the record is true. Refused: another kind ("Choose
// stylist, service or product."), or no such id (the kind's "was not found." text).
TStoreResult<bool> SetRetired(TSalonSpaDB& store, const std::string& kind, int id, bool retired);

}  // namespace tavora

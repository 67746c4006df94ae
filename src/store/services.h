// Salon services: prices, durations and service codes.
#pragma once

#include <optional>
#include <string>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// nullopt when id < 1 or no row has it. Columns are copied unchanged.
std::optional<TServiceRecord> LoadService(TSalonSpaDB& store, int id);

struct TServiceInput {
  int id = 0;  // below 1: new, or the service already carrying the code
  std::string code;
  std::string name;
  std::string category;
  double price = 0;
  int duration_mins = 0;
};

// Creates or updates a service; the record holds the resulting id.
TStoreResult<int> SaveService(TSalonSpaDB& store, const TServiceInput& input);

}  // namespace tavora

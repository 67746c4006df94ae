// The shop settings row (id 1) and the business presets.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// The settings row; an all-empty record (commission 0) when the row is missing.
TSalonSettings LoadSettings(TSalonSpaDB& store);

// Validates and writes every field: texts trimmed (the logo stored unchanged), commission
// rounded to cents, an empty brand colour stored as "#db2777". Refusals change nothing.
TStoreResult<TSalonSettings> SaveSettings(TSalonSpaDB& store, const TSalonSettings& settings);

// Sets the nine preset fields of "barbershop", "nail_spa_studio" or (any other key)
// "beauty_salon" in settings. Writes nothing; callers save the record.
void ApplyPreset(const std::string& key, TSalonSettings& settings);

}  // namespace tavora

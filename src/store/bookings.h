// Appointments: booking a chair and moving the booking through its statuses.
#pragma once

#include <optional>
#include <string>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// nullopt when id < 1 or no row has it.
std::optional<TBookingRecord> LoadBooking(TSalonSpaDB& store, int id);

struct TBookingInput {
  std::string client_name;   // blank: the saved customer's name
  std::string client_phone;  // blank: the saved customer's phone
  int stylist_id = 0;  // 0: any available stylist
  int service_id = 0;  // 0: general salon service
  std::string date;    // empty: today
  std::string time;    // empty: now
  std::string chair;   // empty: the stylist's chair, else "Chair 1"
  std::string notes;
  std::string customer_id;  // a saved customer's id; blank: none
};

// Books an appointment (status "BOOKED"); the record is the stored row.
TStoreResult<TBookingRecord> CreateBooking(TSalonSpaDB& store, const TBookingInput& input);

// The stored status for a status word: COMPLETED, CANCELLED, IN_CHAIR, NO_SHOW ("no_show" in
// any case), or BOOKED for any other word ("no-show" among them).
std::string CanonicalBookingStatus(const std::string& word);

// Stores the status the word maps to; the record is that status.
TStoreResult<std::string> SetBookingStatus(TSalonSpaDB& store, int id, const std::string& word);

}  // namespace tavora

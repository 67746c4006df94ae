// A client's card (visits, spend, favourite stylist, history, upcoming bookings, journal), the
// quick search at the chair, and the journal's notes. Every read goes through the customer's
// indexes, so it stays instant with a shop's whole history.
#pragma once

#include <string>

#include "common/json_read.h"

namespace tavora {

class TSalonSpaDB;

// Most history entries a card shows, newest first.
inline constexpr int kCardHistoryEntries = 50;
// Most matches a search answers.
inline constexpr int kSearchMatches = 20;

// The card's members after "customer" ("visits" ... "journal"), for the customer with this id;
// today is "YYYY-MM-DD" (upcoming bookings are from today on). Run inside one read transaction.
Json ClientCardFigures(TSalonSpaDB& store, const std::string& customer_id, const std::string& today);

// Saved customers whose name holds the text (ASCII case ignored) or whose phone holds its digits
// (the last nine of them, so "+254 722..." finds "0722..."), names starting with the text first,
// then the most recently saved: [{"id","name","phone","lastVisit"}]. Blank text: [].
Json SearchClients(TSalonSpaDB& store, const std::string& text);

// Adds a note to the customer's journal in one write transaction; returns the stored note as
// the journal lists it ({"id","at","author","text"}).
Json AddClientNote(TSalonSpaDB& store, const std::string& customer_id, const std::string& author,
                   const std::string& text);

}  // namespace tavora

// TSalonReceiptFormatter: the stateless producers of every printable document of the salon
// records, as free functions of tavora::documents. Include this header for all of them.
#pragma once

#include "documents/csv_export.h"
#include "documents/receipts.h"
#include "documents/reports.h"
#include "documents/style.h"
#include "documents/thermal.h"
#include "documents/voucher.h"

/*
 * Keeps one slot_record for each row of slot_table, found by the slot's index; forgetting closes
 * its handles before resetting it.
 */
#include "watchdog/slot_record.h"

#include <array>

namespace {

std::array<slot_record, slot_table.size()> records;

}  // namespace

slot_record& record_of(const slot& s) { return records[slot_index(s)]; }

void forget_record(const slot& s) {
    slot_record& record = record_of(s);
    let_go(record.last_restart);
    let_go(record.found);
    record = slot_record{};
}

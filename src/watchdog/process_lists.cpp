#include "watchdog/process_lists.h"

#include "base/controls.h"
#include "watchdog/processes.h"
#include "watchdog/slot_table.h"

// Every list gets the current names, one item per process, and keeps its text.
void refresh_process_lists() {
    const auto names = system_process_list();
    if (!names) return;
    for (const slot& s : slot_table) {
        const std::string text = read_text(s.process_list);
        clear_items(s.process_list);
        for (const std::string& name : *names) add_item(s.process_list, name);
        write_text(s.process_list, text);
    }
}

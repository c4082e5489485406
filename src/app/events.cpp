/*
 * Maps each control and event to its handler in one constexpr table: the fixed bindings for the
 * window, two buttons and three timers, followed by four bindings per slot row built from an index
 * sequence. raise_event scans the whole table and runs every binding that matches the source and
 * event, in table order. Nothing runs until release_events sets the flag.
 */
#include "app/events.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/server_buttons.h"
#include "app/settings_file_win32.h"
#include "app/slot_control.h"
#include "app/startup_win32.h"
#include "health/slot_health.h"
#include "restarts/planned_restarts.h"
#include "updates/server_updates.h"
#include "watchdog/process_lists.h"

namespace {

// toggle_monitor reads the button's caption as the slot's state: a slot starts stopped.
static_assert(std::ranges::all_of(slot_table, [](const slot& s) { return layout_of(s.button).text == caption_stopped; }),
              "every slot button starts captioned as stopped");

constexpr std::array fixed_bindings{
    event_binding{control::窗口, event::created, main_window_created},
    event_binding{control::按钮1, event::clicked, deploy_and_confirm},
    event_binding{control::按钮2, event::clicked, start_server},
    event_binding{control::更新时钟, event::period_elapsed, update_tick},
    event_binding{control::健康时钟, event::period_elapsed, health_clock_tick},
    event_binding{control::设置文件时钟, event::period_elapsed, watch_settings_file},
};

// The row is a template parameter so that each slot gets a plain function taking no arguments, as
// event_binding's action pointer needs.
template <std::size_t row>
void schedule_tick_of() { schedule_tick(slot_table[row]); }

// Four bindings for each row of the slot table: its button, its two timers and its
// process list.
template <std::size_t... row>
constexpr auto slot_bindings(std::index_sequence<row...>) {
    return std::array{
        event_binding{slot_table[row].button, event::clicked, toggle_monitor_of<row>}...,
        event_binding{slot_table[row].timer, event::period_elapsed, check_slot_of<row>}...,
        event_binding{slot_table[row].schedule_timer, event::period_elapsed, schedule_tick_of<row>}...,
        event_binding{slot_table[row].process_list, event::list_will_drop_down, refresh_process_lists}...,
    };
}

template <class Binding, std::size_t first, std::size_t second>
constexpr std::array<Binding, first + second> joined(const std::array<Binding, first>& a,
                                                     const std::array<Binding, second>& b) {
    std::array<Binding, first + second> both{};
    std::ranges::copy(a, both.begin());
    std::ranges::copy(b, both.begin() + first);
    return both;
}

// Holds six fixed bindings plus four for each slot row.
constexpr auto events_table =
    joined(fixed_bindings, slot_bindings(std::make_index_sequence<slot_table.size()>{}));

// Events raised before release are dropped, not queued, so the window's creation messages run no
// handler.
bool events_released = false;

}  // namespace

void release_events() { events_released = true; }

void raise_event(control source, event what) {
    if (!events_released) return;
    for (const event_binding& binding : events_table)
        if (binding.source == source && binding.what == what) binding.action();
}

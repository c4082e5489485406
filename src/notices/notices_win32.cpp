#include "notices/notices.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "base/background_work.h"
#include "base/clock.h"
#include "base/controls.h"
#include "base/controls_win32.h"
#include "base/log.h"
#include "notices/notice_sender.h"
#include "notices/webhook_post.h"

namespace {

// What the window's thread and the worker share, under the lock. The sender's
// state is the worker's alone.
struct notices {
    std::wstring url;
    std::vector<notice_event> events;
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    std::deque<notice_line> waiting;
    std::string prefix;  // the latest line's
    bool finishing = false;
    bool all_sent = true;               // nothing waits and nothing is out
    std::vector<std::string> news;      // lines for the log
    sender_state sender;
};

std::shared_ptr<notices> started;

// The lock held for a scope, and let go for one inside it: a fault that leaves
// the worker leaves the lock free, so the window's thread never waits on it.
struct held {
    SRWLOCK& lock;
    explicit held(SRWLOCK& l) : lock(l) { AcquireSRWLockExclusive(&lock); }
    ~held() { ReleaseSRWLockExclusive(&lock); }
};
struct let_go {
    SRWLOCK& lock;
    explicit let_go(SRWLOCK& l) : lock(l) { ReleaseSRWLockExclusive(&lock); }
    ~let_go() { AcquireSRWLockExclusive(&lock); }
};

void say(notices& n, std::vector<std::string> lines) {
    if (lines.empty()) return;
    n.news.insert(n.news.end(), lines.begin(), lines.end());
    PostMessageW(handle_of(control::窗口), notice_news_message, 0, 0);
}

// The worker: gathers due lines into messages, sends the front one when it may,
// and otherwise sleeps until a line is due, a try may start, or a line comes.
void serve(notices& n) {
    const held lock(n.lock);
    for (;;) {
        std::uint64_t now = steady_ms();
        for (std::string& message : messages_due(n.waiting, n.prefix, now, n.finishing))
            add_message(n.sender, std::move(message));
        const send_step step = next_send(n.sender, now);
        // At the end a try that lies ahead will not come: nothing more is to be waited for.
        n.all_sent = n.waiting.empty() && (step.what == send_step::idle || (n.finishing && step.what == send_step::wait));
        if (n.all_sent) WakeAllConditionVariable(&n.changed);
        if (step.what == send_step::send) {
            post_result result;
            {
                const let_go unlocked(n.lock);
                result = post_to_webhook(n.url, webhook_json(step.content));
            }
            say(n, take_result(n.sender, result, steady_ms()));
            continue;
        }
        std::uint64_t wake = step.what == send_step::wait ? step.until_ms : UINT64_MAX;
        if (!n.waiting.empty()) wake = std::min(wake, next_due_ms(n.waiting));
        const DWORD sleep_ms =
            wake == UINT64_MAX ? INFINITE : static_cast<DWORD>(std::min<std::uint64_t>(wake > now ? wake - now : 0, 3'600'000));
        SleepConditionVariableSRW(&n.changed, &n.lock, sleep_ms, 0);
    }
}

void add_line(notices& n, std::string text, std::string prefix) {
    const held lock(n.lock);
    n.waiting.push_back({std::move(text), steady_ms()});
    n.prefix = std::move(prefix);
    n.all_sent = false;
    WakeAllConditionVariable(&n.changed);
}

}  // namespace

bool start_notices(const std::wstring& url, std::vector<notice_event> events) {
    auto made = std::make_shared<notices>();
    made->url = url;
    made->events = std::move(events);
    // A fault of the worker (no memory) ends the notices, not the tool.
    if (!start_thread([made] {
            try {
                serve(*made);
            } catch (...) {
            }
        }))
        return false;
    started = std::move(made);
    return true;
}

void notice_text(notice_event event, std::string text, std::string prefix) {
    if (started && std::ranges::find(started->events, event) != started->events.end())
        add_line(*started, std::move(text), std::move(prefix));
}

void finish_notices(std::uint64_t wait_ms) {
    if (!started) return;
    notices& n = *started;
    const held lock(n.lock);
    n.finishing = true;
    WakeAllConditionVariable(&n.changed);
    const std::uint64_t deadline = steady_ms() + wait_ms;
    for (std::uint64_t now = steady_ms(); !n.all_sent && now < deadline; now = steady_ms())
        SleepConditionVariableSRW(&n.changed, &n.lock, static_cast<DWORD>(deadline - now), 0);
}

void take_notice_news() {
    if (!started) return;
    std::vector<std::string> lines;
    {
        const held lock(started->lock);
        lines.swap(started->news);
    }
    for (const std::string& line : lines) append_log_line(line);
}

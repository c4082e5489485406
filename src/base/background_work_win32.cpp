// The threads of background_work.h and of the log file's writer: plain Win32
// threads. std::thread would bring its runtime (winpthread's threads, the
// system_error it throws) into the exe for a handful of workers.
#include <windows.h>

#include "base/background_work.h"

#include <vector>

namespace {

DWORD WINAPI run_on_this_thread(void* run) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(run));
    (*owned)();
    return 0;
}

}  // namespace

bool start_thread(std::function<void()> run) {
    auto owned = std::make_unique<std::function<void()>>(std::move(run));
    const HANDLE thread = CreateThread(nullptr, 0, run_on_this_thread, owned.get(), 0, nullptr);
    if (!thread) return false;
    owned.release();  // the thread's now
    CloseHandle(thread);  // nothing joins it
    return true;
}

// The work waiting for the lasting thread, under a slim lock; the event wakes the
// thread when work comes.
struct work_thread::queue {
    SRWLOCK lock = SRWLOCK_INIT;
    HANDLE work_came = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::vector<std::function<void()>> waiting;

    ~queue() { CloseHandle(work_came); }

    // The event is set after each push, so a wake takes whatever came before it.
    void serve() {
        for (;;) {
            WaitForSingleObject(work_came, INFINITE);
            AcquireSRWLockExclusive(&lock);
            std::vector<std::function<void()>> taken = std::move(waiting);
            waiting.clear();
            ReleaseSRWLockExclusive(&lock);
            for (auto& work : taken) work();
        }
    }
};

bool work_thread::run(std::function<void()> work) {
    if (!queue_) {
        auto made = std::make_shared<queue>();
        if (!made->work_came || !start_thread([made] { made->serve(); })) return false;
        queue_ = std::move(made);
    }
    AcquireSRWLockExclusive(&queue_->lock);
    queue_->waiting.push_back(std::move(work));
    ReleaseSRWLockExclusive(&queue_->lock);
    SetEvent(queue_->work_came);
    return true;
}

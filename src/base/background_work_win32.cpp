// The threads of background_work.h and of the log file's writer: plain Win32
// threads. std::thread would bring its runtime (winpthread's threads, the
// system_error it throws) into the exe for a handful of workers.
#include <windows.h>

#include "base/background_work.h"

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

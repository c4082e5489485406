// A piece of work on a thread of its own, whose outcome the window's thread takes
// at one of its ticks: the worker touches no control, and the window never waits
// for it. Nothing joins the thread: the work owns what it needs, so a tool that
// ends while it runs ends it with the process.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Runs run() on a thread of its own that nothing joins; false when no thread can
// be had. A plain thread of the platform (background_work_win32.cpp): a worker
// needs no thread runtime of its own.
bool start_thread(std::function<void()> run);

// A thread that lives on and runs the work it is given, in turn: for work that
// comes back every few seconds (a server asked every 30 s), whose own thread would
// cost more to make and end than the work itself. Made at its first work; like
// start_thread's, nothing joins it.
class work_thread {
public:
    // False when no thread can be had.
    bool run(std::function<void()> work);

    struct queue;  // the work waiting, shared with the thread
private:
    std::shared_ptr<queue> queue_;
};

template <class Outcome>
class background_work {
public:
    // Runs work() on a thread of its own. failed(reason) is the outcome when no
    // thread can be had, or when the work throws: a worker's fault fails its work,
    // not the tool.
    template <class Work, class Failed>
    static std::shared_ptr<background_work> start(Work work, Failed failed) {
        return start_with(start_thread, std::move(work), std::move(failed));
    }

    // The same, on the lasting thread.
    template <class Work, class Failed>
    static std::shared_ptr<background_work> start_on(work_thread& thread, Work work, Failed failed) {
        return start_with([&thread](std::function<void()> run) { return thread.run(std::move(run)); }, std::move(work),
                          std::move(failed));
    }

    // The outcome once the work is done; nothing while it runs.
    std::optional<Outcome> result() const {
        if (!done_) return std::nullopt;
        return outcome_;
    }

private:
    template <class Runner, class Work, class Failed>
    static std::shared_ptr<background_work> start_with(Runner runner, Work work, Failed failed) {
        auto started = std::make_shared<background_work>();
        const bool running = runner([started, work = std::move(work), failed] {
            try {
                started->finish(work());
            } catch (const std::exception& fault) {
                started->finish(failed(fault.what()));
            } catch (...) {
                started->finish(failed("未知错误"));
            }
        });
        if (!running) started->finish(failed("无法启动工作线程"));
        return started;
    }

    void finish(Outcome outcome) {
        outcome_ = std::move(outcome);
        done_ = true;  // after the outcome: the window's thread reads it once it sees this
    }

    std::atomic<bool> done_{false};
    Outcome outcome_{};
};

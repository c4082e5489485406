// A Discord webhook's HTTP server on 127.0.0.1 at a port of the system's choosing,
// in a thread of the test: it records every request and answers each in turn as
// the test told it, then 204 to the rest. One connection at a time, as the tool
// posts one message at a time.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace e2e {

// An HTTP status (429 with {"retry_after": N} and Retry-After: N), or none at all:
// the request is read and the connection held until the client gives up.
struct webhook_answer {
    int status;
    int retry_after_s = 0;
};

inline constexpr webhook_answer no_answer{0};

struct webhook_request {
    std::string method, path;
    std::string headers;  // as received, one "Name: value\r\n" each
    std::string body;
    std::uint64_t at_ms;  // GetTickCount64 when it was read whole

    // The header's value (its name in any letter case); empty without it.
    std::string header(std::string_view name) const;
};

class webhook_stand_in {
public:
    explicit webhook_stand_in(std::vector<webhook_answer> answers = {});
    ~webhook_stand_in();
    webhook_stand_in(const webhook_stand_in&) = delete;
    webhook_stand_in& operator=(const webhook_stand_in&) = delete;

    int port() const { return port_; }
    std::vector<webhook_request> requests() const;

private:
    void serve(std::uintptr_t client);

    std::vector<webhook_answer> answers_;
    int port_ = 0;             // declared before the listener, whose making sets it
    std::uintptr_t listener_;  // a SOCKET
    mutable std::mutex mutex_;
    std::vector<webhook_request> requests_;
    std::thread thread_;
};

}  // namespace e2e

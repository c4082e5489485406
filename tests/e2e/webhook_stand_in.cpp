/*
 * Serves a scripted webhook over loopback: the constructor opens a listening socket, filling
 * port_, and hands each accepted client to serve on a background thread. serve buffers bytes,
 * takes whole requests off the front with take_request, records each under mutex_ and answers with
 * the next scripted webhook_answer, or 204 once they run out. requests() copies the record under
 * the same lock.
 */
#include <winsock2.h>

#include "webhook_stand_in.h"
#include "loopback_listener.h"

#include <algorithm>
#include <optional>

#include "base/ascii_case.h"

namespace e2e {

namespace {

// Case-insensitive equality: equal lengths turn the folded prefix test into a whole-name match.
bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && starts_with_folded(a, b); }

// The first whole request taken off the front of what was received; nothing until
// its head and the body its Content-Length names have all come.
std::optional<webhook_request> take_request(std::string& received) {
    const std::size_t head_end = received.find("\r\n\r\n");
    if (head_end == std::string::npos) return std::nullopt;
    const std::size_t line_end = received.find("\r\n");
    const std::string line = received.substr(0, line_end);
    webhook_request request;
    // Keeps each header line's trailing CRLF for header() to split on; e.g. "POST / HTTP/1.1\r\nA:
    // b\r\n\r\n" gives "A: b\r\n".
    request.headers = received.substr(line_end + 2, head_end + 2 - (line_end + 2));
    // The leading "0" makes a missing header parse as zero.
    const std::size_t length = std::stoul("0" + request.header("Content-Length"));
    // Nothing is consumed until head and body are both buffered, so a later recv can complete the
    // request.
    if (received.size() < head_end + 4 + length) return std::nullopt;
    const std::size_t space = line.find(' ');
    request.method = line.substr(0, space);
    request.path = line.substr(space + 1, line.find(' ', space + 1) - (space + 1));
    request.body = received.substr(head_end + 4, length);
    request.at_ms = GetTickCount64();
    received.erase(0, head_end + 4 + length);
    return request;
}

// As Discord answers: a rate limit names its wait in the body and in the header.
std::string answer_bytes(const webhook_answer& answer) {
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Stand-in\r\n", body;
    if (answer.status == 429) {
        const std::string wait = std::to_string(answer.retry_after_s);
        body = "{\"retry_after\": " + wait + "}";
        head += "Content-Type: application/json\r\nRetry-After: " + wait + "\r\n";
    }
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

std::string webhook_request::header(std::string_view name) const {
    for (std::size_t at = 0; at < headers.size();) {
        const std::size_t end = headers.find("\r\n", at);
        const std::string_view line = std::string_view(headers).substr(at, end - at);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && same_name(line.substr(0, colon), name)) {
            const std::string_view value = line.substr(colon + 1);
            // Skips leading spaces; min keeps an empty or all-space value from passing npos to
            // substr.
            return std::string(value.substr(std::min(value.find_first_not_of(' '), value.size())));
        }
        at = end + 2;
    }
    return {};
}

webhook_stand_in::webhook_stand_in(std::vector<webhook_answer> answers)
    : answers_(std::move(answers)), listener_(listening_socket(port_)) {
    thread_ = serve_connections(static_cast<SOCKET>(listener_), [this](SOCKET client) { serve(client); });
}

// A held connection ends with the tool, which a test ends first.
webhook_stand_in::~webhook_stand_in() {
    closesocket(static_cast<SOCKET>(listener_));
    thread_.join();
}

std::vector<webhook_request> webhook_stand_in::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void webhook_stand_in::serve(std::uintptr_t client) {
    std::string received;
    bool holding = false;
    for (;;) {
        // Once holding, nothing more is parsed or answered here; the connection is only read until
        // the peer closes or fails.
        std::optional<webhook_request> request = holding ? std::nullopt : take_request(received);
        if (!request) {
            char chunk[4096];
            const int count = recv(static_cast<SOCKET>(client), chunk, sizeof chunk, 0);
            if (count <= 0) return;
            received.append(chunk, static_cast<std::size_t>(count));
            continue;
        }
        webhook_answer answer{204};
        {
            const std::lock_guard lock(mutex_);
            // The n-th request recorded, on any connection, takes the n-th scripted answer; e.g.
            // with {429, 2} the first gets 429 and the second the default 204.
            if (requests_.size() < answers_.size()) answer = answers_[requests_.size()];
            requests_.push_back(std::move(*request));
        }
        // A status of 0 marks the hold, so no bytes are sent for it.
        holding = answer.status == no_answer.status;
        if (holding) continue;
        const std::string bytes = answer_bytes(answer);
        send(static_cast<SOCKET>(client), bytes.data(), static_cast<int>(bytes.size()), 0);
    }
}

}  // namespace e2e

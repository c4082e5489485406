/*
 * Sends one JSON POST and reports how it went. The URL is split into host, port and path, and a
 * session, a connection and a request are opened in turn. Each is held by internet_handle, so they
 * close in reverse order on every return. Every wait is bounded by wait_ms, and redirects are
 * refused. Any failed call returns no_answer. Otherwise the HTTP status is returned, and only a
 * 429 also reads its Retry-After header and body.
 */
#include "notices/webhook_post.h"

#include <windows.h>
#include <winhttp.h>

namespace {

// Used for the four session time-outs and the receive time-out; failure_of shows it as 10000 /
// 1000 = 10 seconds.
constexpr int wait_ms = 10000;
// body_of checks this before each read, so a body can run past it by less than one 4096-byte
// chunk.
constexpr DWORD body_at_most = 64 * 1024;  // a 429's JSON is a few dozen bytes

// Closes its handle when it leaves scope; a null handle from a failed open is skipped.
struct internet_handle {
    HINTERNET handle;
    ~internet_handle() {
        if (handle) WinHttpCloseHandle(handle);
    }
};

// The reasons an operator can act on; any other is its code. No URL is in it.
std::string failure_of(DWORD error) {
    switch (error) {
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT: return std::to_string(wait_ms / 1000) + "秒内无应答";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "无法解析服务器地址";
        case ERROR_WINHTTP_CANNOT_CONNECT: return "无法连接服务器";
        case ERROR_WINHTTP_CONNECTION_ERROR: return "连接被断开";
        case ERROR_WINHTTP_SECURE_FAILURE: return "安全连接(TLS)失败";
        default: return "错误代码 " + std::to_string(error);
    }
}

// Must come straight after the failing WinHTTP call, before anything else changes the thread's
// last error.
post_result no_answer() { return {post_result::no_answer, 0, {}, {}, failure_of(GetLastError())}; }

std::string header_of(HINTERNET request, DWORD which) {
    wchar_t value[256];
    // Size is in bytes; on success it comes back as the value's length in bytes, hence the
    // division by sizeof(wchar_t) below.
    DWORD size = sizeof value;
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value, &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    std::string ascii;
    // Non-ASCII characters become '?', so a 3-character value gives 3 chars.
    for (DWORD i = 0; i < size / sizeof(wchar_t); ++i) ascii += static_cast<char>(value[i] < 0x80 ? value[i] : '?');
    return ascii;
}

std::string body_of(HINTERNET request) {
    std::string body;
    char chunk[4096];
    DWORD read = 0;
    // Ends at end of data (read of 0), on a failed read, or once the cap is reached.
    while (body.size() < body_at_most && WinHttpReadData(request, chunk, sizeof chunk, &read) && read > 0)
        body.append(chunk, read);
    return body;
}

}  // namespace

post_result post_to_webhook(const std::wstring& url, const std::string& json_body) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 make WinHttpCrackUrl point into url instead of copying, so the parts are
    // copied out at once.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return no_answer();
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    // The path keeps the query (extra info), so "?a=b" is still sent.
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    const internet_handle session{WinHttpOpen(L"ConanDeploy", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                              WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.handle) return no_answer();
    WinHttpSetTimeouts(session.handle, wait_ms, wait_ms, wait_ms, wait_ms);
    const internet_handle connection{WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0)};
    if (!connection.handle) return no_answer();
    const internet_handle request{WinHttpOpenRequest(connection.handle, L"POST", path.c_str(), nullptr,
                                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                     parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)};
    if (!request.handle) return no_answer();
    // The session's time-outs do not bound the wait for an answer that never comes
    // (Wine waited until the server closed); this option on the request does.
    DWORD answer_within = wait_ms;
    WinHttpSetOption(request.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answer_within, sizeof answer_within);
    // A redirect (http:// to https://) would be followed as a GET, whose 200 is no
    // message posted: its 3xx is answered instead, and stops the sending.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.handle, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);
    const DWORD size = static_cast<DWORD>(json_body.size());
    // Header length -1 means the header is null-terminated; the body goes whole in one call.
    if (!WinHttpSendRequest(request.handle, L"Content-Type: application/json\r\n", static_cast<DWORD>(-1),
                            const_cast<char*>(json_body.data()), size, size, 0))
        return no_answer();
    if (!WinHttpReceiveResponse(request.handle, nullptr)) return no_answer();
    DWORD status = 0, status_size = sizeof status;
    if (!WinHttpQueryHeaders(request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        return no_answer();
    post_result result{post_result::answered, static_cast<int>(status), {}, {}, {}};
    // Only a 429 reads more; any other status returns with empty retry fields.
    if (status == 429) {
        result.retry_after_header = header_of(request.handle, WINHTTP_QUERY_RETRY_AFTER);
        result.retry_after_body = body_of(request.handle);
    }
    return result;
}

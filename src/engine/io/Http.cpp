/*
 * Runs HTTP transfers on one libcurl multi handle and reports their results from Poll. Send
 * validates a request, configures an easy handle and keeps it in transfers_; a request that cannot
 * start goes to finished_ as a transport error instead. Poll drives the sockets, turns completed
 * transfers into Finished records and calls back through delivering_, so Send itself runs no
 * callback. A request whose owner has died is dropped without a call. Fetch wraps Send for a
 * coroutine and needs Poll to keep running while it waits.
 */
#include "engine/io/Http.h"

#include "engine/platform/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <mutex>

namespace engine::http {

namespace {

constexpr long kMaxRedirects = 10;

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// RFC 9110 token characters: what a method or a header name may consist of.
bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    return std::all_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || kExtra.find(c) != std::string_view::npos;
    });
}

// A value may not break out of its header line.
bool IsSafeValue(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == s.npos; }

// The end also loses CR and LF, because libcurl passes header lines with their line ending.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool HasHeader(const Headers& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return EqualsIgnoreCase(h.first, name); });
}

// Returns an empty string when the request may be sent. The URL is checked for emptiness only;
// Send limits its scheme through the curl options.
std::string ValidationError(const Request& r) {
    if (r.url.empty()) return "invalid request: empty URL";
    if (!IsToken(r.method)) return "invalid request: bad method";
    for (const auto& [name, value] : r.headers) {
        if (!IsToken(name)) return "invalid request: bad header name";
        if (!IsSafeValue(value)) return "invalid request: header value with a line break";
    }
    return {};
}

void GlobalInit() {
    // curl_global_init must not run concurrently with itself in older builds of libcurl, so
    // several clients share one call.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// Gives the first match when a header was repeated. A missing header and an empty one both yield
// an empty string.
std::string Response::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (EqualsIgnoreCase(n, name)) return v;
    return {};
}

// One transfer on the multi handle. Heap-allocated and never moved: libcurl holds pointers to it (write
// callbacks, error buffer) and to its request body.
struct Client::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    Request request;
    Callback done;
    Ref<Object> owner;
    // Tells a request sent without an owner from one whose owner has died, since the Ref tests
    // false in both cases.
    bool hasOwner = false;
    Response response;
    // This flag and the next record why a callback aborted; libcurl itself would report no more
    // than a write error.
    bool tooLarge = false;
    bool outOfMemory = false;
    std::chrono::steady_clock::time_point start;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);

    // The easy handle goes first because it refers to the header list. Remove nulls easy, so a
    // handle released there is not freed again.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

size_t Client::Transfer::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    std::size_t cap = t->request.maxBytes;
    // Compares with the room left, which cannot underflow or overflow. With a cap of 100 and 90
    // bytes stored, 10 more fit, but 20 are over the room of 10 and abort. A cap of 0 means no
    // limit.
    if (cap != 0 && len > cap - std::min(cap, t->response.body.size())) {
        t->tooLarge = true;
        return 0; // anything but len aborts the transfer
    }
    // An exception must not pass through libcurl's C frames, so it becomes a flag and an aborted
    // transfer.
    try {
        t->response.body.append(data, len);
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return len;
}

// libcurl calls this once per header line, status lines included. The blank line that ends the
// headers has no colon and falls through without effect.
size_t Client::Transfer::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    std::string_view line(data, len);
    try {
        auto& headers = t->response.headers;
        if (StartsWithIgnoreCase(line, "HTTP/")) {
            // A new reply (after a redirect, a 100 Continue or a proxy's CONNECT): keep only the last.
            headers.clear();
        } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            // Obsolete line folding continues the previous value.
            if (!headers.empty()) {
                auto more = Trim(line);
                if (!more.empty()) {
                    // A value "a" followed by the line "  b" becomes "a b".
                    if (!headers.back().second.empty()) headers.back().second += ' ';
                    headers.back().second.append(more);
                }
            }
        } else if (auto colon = line.find(':'); colon != line.npos) {
            // Splits at the first colon, so later colons stay in the value. Repeated headers are
            // kept as separate entries in order of arrival.
            headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                 std::string(Trim(line.substr(colon + 1))));
        }
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return len;
}

Client::Client(Runtime& rt) : rt_(rt) {
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) Log::Error("HTTP: could not create the transfer handle; every request will fail");
}

Client::~Client() {
    // The easy handles have to leave the multi handle before it is cleaned up. Callbacks still
    // pending are dropped without being called.
    for (auto& [id, t] : transfers_) Remove(*t);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

void Client::Fail(RequestId id, Callback done, Ref<Object> owner, std::string error) {
    Finished f;
    f.id = id;
    // Has to be read before owner is moved away below.
    f.hasOwner = owner.Identity() != nullptr;
    f.done = std::move(done);
    f.owner = std::move(owner);
    f.response.transportError = true;
    f.response.error = std::move(error);
    finished_.push_back(std::move(f));
}

// Returns an id even when the request fails at once; the failure then reaches done through a later
// delivery in Poll. With a dead owner the id is returned but done is not called.
RequestId Client::Send(Request request, Callback done, Ref<Object> owner) {
    RequestId id = nextId_++;
    bool hasOwner = owner.Identity() != nullptr;
    if (hasOwner && !owner) return id; // the owner is already gone: nothing to do, nothing to call

    if (auto problem = ValidationError(request); !problem.empty()) {
        Fail(id, std::move(done), std::move(owner), std::move(problem));
        return id;
    }
    if (!multi_) {
        Fail(id, std::move(done), std::move(owner), "HTTP client unavailable");
        return id;
    }

    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    t->done = std::move(done);
    t->owner = std::move(owner);
    t->hasOwner = hasOwner;
    t->start = std::chrono::steady_clock::now();
    t->easy = curl_easy_init();

    // Takes the callback and owner back out of the transfer. Returning then destroys t, which
    // frees the easy handle and header list made so far.
    auto failNow = [&](const char* why) {
        Fail(id, std::move(t->done), std::move(t->owner), why);
        return id;
    };
    if (!t->easy) return failNow("could not create the transfer");

    // Options use the transfer's own copy of the request, because CURLOPT_POSTFIELDS stores the
    // pointer and does not copy the body.
    const Request& r = t->request;
    CURL* e = t->easy;
    // Lets CollectFinished get from an easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    // Two settings are needed: this one covers the first URL, the next one the targets of
    // redirects.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // "" turns off the proxy variables of the environment.
    curl_easy_setopt(e, CURLOPT_PROXY, proxy_.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    if (r.timeoutSeconds > 0) {
        auto ms = static_cast<long>(r.timeoutSeconds * 1000.0);
        // Zero means no timeout to libcurl, so 0.0004 seconds, which truncates to 0 ms, is raised
        // to 1 ms.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, ms));
    }
    // Stops early when the server announces its size; OnBody enforces the limit while data
    // arrives, also when no size was given.
    if (r.maxBytes > 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));

    bool sendsBody = false;
    // The order of the branches matters. A GET with a body falls through to the body branch, where
    // CUSTOMREQUEST puts the method name back. HEAD is caught before that, so its body is not
    // sent; it needs NOBODY, or libcurl would wait for content.
    if (r.method == "GET" && r.body.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.method == "POST" || !r.body.empty()) {
        sendsBody = true;
        // The explicit size lets the body contain NUL bytes, which would otherwise end it.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }

    // "Name: value" sends a header; libcurl drops a "Name:" with nothing after it, so an empty value is
    // written "Name;". "Name:" alone is used on purpose to suppress curl's own defaults.
    std::vector<std::string> lines;
    for (const auto& [name, value] : r.headers) {
        auto v = Trim(value);
        lines.push_back(v.empty() ? name + ";" : name + ": " + std::string(v));
    }
    // Without these two lines libcurl would label the body as form data, and could hold back a
    // larger one while waiting for a 100 Continue.
    if (sendsBody && !HasHeader(r.headers, "Content-Type")) lines.emplace_back("Content-Type:");
    if (sendsBody && !HasHeader(r.headers, "Expect")) lines.emplace_back("Expect:");
    for (const auto& line : lines) {
        // A failed append returns null and leaves the old list intact, so headerList is
        // overwritten only on success and can still be freed.
        curl_slist* next = curl_slist_append(t->headerList, line.c_str());
        if (!next) return failNow("out of memory");
        t->headerList = next;
    }
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) return failNow("could not start the transfer");
    if (debugLog_) Log::Info("HTTP " + r.method + " " + RedactUrl(r.url));
    transfers_.emplace(id, std::move(t));

    // Start connecting now rather than on the next frame. Completions stay queued in the multi handle
    // until Poll reads them, so no callback can run here.
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    return id;
}

// Send with a simpler result: done gets either the body and an empty error, or an empty body and
// an error text. Status 204 counts as success, while 404 becomes "HTTP status 404".
RequestId Client::Download(std::string url, std::size_t maxBytes, DownloadCallback done, Ref<Object> owner) {
    auto deliver = [done = std::move(done)](const Response& r) {
        if (!done) return;
        if (r.transportError) {
            done(std::string(), r.error);
        } else if (r.status < 200 || r.status >= 300) {
            done(std::string(), "HTTP status " + std::to_string(r.status));
        } else {
            done(r.body, std::string());
        }
    };
    if (!StartsWithIgnoreCase(url, "http://") && !StartsWithIgnoreCase(url, "https://")) {
        RequestId id = nextId_++;
        bool hasOwner = owner.Identity() != nullptr;
        // Same rule as in Send: a dead owner gets an id but no callback.
        if (!hasOwner || owner)
            Fail(id, std::move(deliver), std::move(owner),
                 "unsupported address: only http and https are downloaded");
        return id;
    }
    Request r;
    r.url = std::move(url);
    r.followRedirects = true;
    r.maxBytes = maxBytes;
    r.timeoutSeconds = downloadTimeout_;
    return Send(std::move(r), std::move(deliver), std::move(owner));
}

// Releases the curl side only; the caller erases the map entry. The handle must leave the multi
// handle before its cleanup.
void Client::Remove(Transfer& t) {
    if (t.easy) {
        if (multi_) curl_multi_remove_handle(Multi(multi_), t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
}

// True means that the callback will not run. A callback that cancels its own request gets false,
// since Poll has already taken it off the queue.
bool Client::Cancel(RequestId id) {
    if (auto it = transfers_.find(id); it != transfers_.end()) {
        Remove(*it->second);
        transfers_.erase(it);
        return true;
    }
    // The transfer may be over but its callback still due, either waiting for Poll or later in the
    // current pass.
    for (auto* queue : {&finished_, &delivering_}) {
        auto it = std::find_if(queue->begin(), queue->end(), [&](const Finished& f) { return f.id == id; });
        if (it != queue->end()) {
            queue->erase(it);
            return true;
        }
    }
    return false;
}

// Includes results not yet delivered, but not the one whose callback is running.
std::size_t Client::InFlight() const { return transfers_.size() + finished_.size() + delivering_.size(); }

// Blocks until a result is ready for Poll, but does not deliver it. False means that the time ran
// out or that nothing was pending.
bool Client::WaitForCompletion(double maxSeconds) {
    DropDeadOwners();
    if (!finished_.empty()) return true;
    if (!multi_ || transfers_.empty()) return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, maxSeconds)));
    while (true) {
        int running = 0;
        curl_multi_perform(Multi(multi_), &running);
        CollectFinished();
        if (!finished_.empty()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // Tested after a round of work, so a limit of zero or less still drives the transfers
        // once.
        if (left.count() <= 0) return false;
        // Sleeps until a socket of a transfer is ready, curl's own timers are due or the time is up.
        curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(left.count()), nullptr);
    }
}

void Client::DropDeadOwners() {
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // Results already in finished_ are not covered here; Poll checks their owners just before
        // the call.
        if (it->second->hasOwner && !it->second->owner) {
            Remove(*it->second);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Moves completed transfers from transfers_ to finished_, in the order libcurl reports them.
void Client::CollectFinished() {
    // Read every message first: removing a handle invalidates the messages about it.
    std::vector<std::pair<CURL*, CURLcode>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left))
        if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);

    for (auto [easy, code] : done) {
        char* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        auto* t = reinterpret_cast<Transfer*>(priv);
        auto it = transfers_.find(t->id);
        if (it == transfers_.end()) continue;

        Response& resp = t->response;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        resp.status = static_cast<int>(status);
        resp.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t->start).count();
        if (code != CURLE_OK) {
            resp.transportError = true;
            // A partial body is not handed out, though the status and headers received so far stay
            // in the response.
            resp.body.clear();
            // The flag covers an abort by OnBody, the code a size that libcurl refused itself.
            if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                resp.error = "response too large (over " + std::to_string(t->request.maxBytes) + " bytes)";
            } else if (t->outOfMemory) {
                resp.error = "out of memory";
            } else {
                resp.timedOut = code == CURLE_OPERATION_TIMEDOUT;
                // The buffer holds the more specific message but may be empty, in which case the
                // generic text for the code is used.
                resp.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl_easy_strerror(code);
            }
        }

        Finished f;
        f.id = t->id;
        f.done = std::move(t->done);
        f.owner = std::move(t->owner);
        f.hasOwner = t->hasOwner;
        f.response = std::move(resp);
        finished_.push_back(std::move(f));
        // Comes last because resp refers into the transfer, which the erase destroys.
        Remove(*t);
        transfers_.erase(it);
    }
}

void Client::Poll() {
    if (polling_) return; // a callback that polls again: the outer Poll goes on delivering
    polling_ = true;
    // Clears the flag on every way out of the function, so that later calls are not turned away.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};

    DropDeadOwners();
    if (multi_ && !transfers_.empty()) {
        int running = 0;
        curl_multi_perform(Multi(multi_), &running);
        CollectFinished();
    }

    // Only what finished so far: failures queued by callbacks of this pass wait for the next Poll.
    for (auto& f : finished_) delivering_.push_back(std::move(f));
    finished_.clear();
    // A callback may send or cancel requests, so the loop takes the front entry off the queue
    // before calling and holds no iterator across the call.
    while (!delivering_.empty()) {
        Finished f = std::move(delivering_.front());
        delivering_.pop_front();
        // Checked this late because an earlier callback of the same pass may have destroyed the
        // owner.
        if (f.hasOwner && !f.owner) continue;
        if (!f.done) continue;
        // One throwing callback must not keep the remaining results from being delivered.
        try {
            f.done(f.response);
        } catch (const std::exception& ex) {
            Log::Exception(std::string("HTTP completion callback threw: ") + ex.what());
        } catch (...) {
            Log::Exception("HTTP completion callback threw an unknown exception");
        }
    }
}

// Drops the user info, query and fragment for logging. For "u:p@h/a?k=1" the authority is "u:p@h",
// the part up to the "@" goes, and the path ends at the "?", which gives "h/a". The last "@" is
// used, so one inside a password is cut off as well.
std::string Client::RedactUrl(std::string_view url) {
    auto schemeEnd = url.find("://");
    std::size_t authStart = schemeEnd == url.npos ? 0 : schemeEnd + 3;
    std::size_t authEnd = std::min(url.find_first_of("/?#", authStart), url.size());
    auto authority = url.substr(authStart, authEnd - authStart);
    if (auto at = authority.rfind('@'); at != authority.npos) authority.remove_prefix(at + 1);
    std::size_t pathEnd = std::min(url.find_first_of("?#", authEnd), url.size());
    std::string out(url.substr(0, authStart));
    out += authority;
    out += url.substr(authEnd, pathEnd - authEnd);
    return out;
}

namespace {

// Shared by the callback and the routine, so the flag and pointer stay valid whichever of them
// goes first.
struct FetchState {
    Response* out = nullptr;
    bool done = false;
};

// Lives in the routine frame: when the routine is stopped before the response came, the request is
// cancelled and the (possibly dead) output is no longer written.
struct FetchGuard {
    Client* client;
    RequestId id;
    std::shared_ptr<FetchState> state;
    // The guard holds a plain pointer, so the client has to outlive a routine that is still
    // waiting. After a response, done is set and there is nothing to cancel.
    ~FetchGuard() {
        state->out = nullptr;
        if (!state->done) client->Cancel(id);
    }
};

} // namespace

// Waits until the response has been copied into out. Failures do not throw here; they arrive in
// out as transportError and error.
Routine Fetch(Client& client, Request request, Response& out) {
    auto state = std::make_shared<FetchState>();
    state->out = &out;
    RequestId id = client.Send(std::move(request), [state](const Response& r) {
        // The response is stored before done is set, so the resumed routine finds it complete.
        if (state->out) *state->out = r;
        state->done = true;
    });
    // Created before the wait, so that stopping the routine at the co_await runs its destructor.
    FetchGuard guard{&client, id, state};
    WaitUntil arrived([state] { return state->done; });
    co_await arrived;
}

} // namespace engine::http

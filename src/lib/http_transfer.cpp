#include "http_transfer.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <new>
#include <string_view>

#include "http_error.hpp"
#include "http_syntax.hpp"
#include "proxy_env.hpp"
#include "reply_limit.hpp"
#include "request_url.hpp"
#include "utf8_text.hpp"

namespace vintrel {
namespace {

constexpr std::size_t max_header_name = 65535;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool has_field(const std::map<std::string, std::string>& headers, std::string_view name) {
    return std::ranges::any_of(headers,
                               [name](const auto& entry) { return lower(entry.first) == name; });
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

BodyLimits default_body_limits() { return BodyLimits{.store = KeptBodyStore::shared()}; }

Result<std::unique_ptr<HttpTransfer>> HttpTransfer::create(ApiRequest request, BodyLimits limits) {
    auto url = read_request_url(request.url);
    if (!url.ok()) return Failure{url.error()};
    for (const auto& [name, value] : request.headers) {
        if (!is_http_token(name) || name.size() > max_header_name)
            return Failure{"builder error: invalid HTTP header name"};
        if (!is_usable_header_value(value))
            return Failure{"builder error: failed to parse header value"};
    }
    std::unique_ptr<HttpTransfer> transfer(new HttpTransfer());
    transfer->request_ = std::move(request);
    transfer->limits_ = limits;
    transfer->url_ = std::move(url.value());
    auto configured = transfer->configure();
    if (!configured.ok()) return Failure{configured.error()};
    return transfer;
}

HttpTransfer::~HttpTransfer() {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    curl_slist_free_all(fields_);
}

Result<bool> HttpTransfer::configure() {
    easy_ = curl_easy_init();
    if (easy_ == nullptr) return Failure{"builder error: the HTTP client could not be made"};

    // Fields go out as given. libcurl drops "name:" with nothing but blanks after it, so
    // an empty (or blank) value needs its "name;" form to go out as an empty field.
    const auto& headers = request_.headers;
    auto add_field = [this](const std::string& line) {
        fields_ = curl_slist_append(fields_, line.c_str());
    };
    for (const auto& [name, value] : headers) {
        std::string line = name;
        // An empty value goes as "name;", libcurl's way of sending a field with none.
        if (trim(value).empty())
            line += ';';
        else
            line.append(": ").append(value);
        add_field(line);
    }
    if (!has_field(headers, "accept")) add_field("accept: */*");
    // libcurl's own additions that the page did not ask for.
    if (request_.body && !has_field(headers, "content-type")) add_field("Content-Type:");
    if (!has_field(headers, "expect")) add_field("Expect:");

    const std::string& method = request_.method;
    const bool has_body = request_.body.has_value();
    if (method == "HEAD") {
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    } else if (method == "POST" && has_body) {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    } else if (method != "GET" || has_body) {
        curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (has_body && method != "HEAD") {
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request_.body->size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body->data());
    }

    const ProxyChoice proxy = choose_proxy(url_scheme(url_));
    curl_easy_setopt(easy_, CURLOPT_PROXY, proxy.proxy.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, proxy.no_proxy.c_str());

    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, fields_);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, redirect_protocols(url_scheme(url_)));
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Nothing is shared between calls: no connection reuse, no cached name.
    curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    // No time limit for connecting or for the head; libcurl's connect limit cannot be switched
    // off, only made huge. A body that stalls is ended by the engine (stall_deadline()).
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(INT_MAX / 1000));
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_buffer_.data());
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::on_header);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &HttpTransfer::on_request);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::on_body);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::on_progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    return true;
}

void HttpTransfer::finish(std::unique_ptr<HttpTransfer> self, CURLcode code) {
    // libcurl follows a Location on any 3xx; past a final head, its failure (or the stop
    // before the next request) belongs to a hop that is not taken. A body that stalled before
    // libcurl went on failed on its own.
    if (self->head_complete_ && !self->stalled_ &&
        (self->stopped_after_final_ || self->curl_follows_))
        code = CURLE_OK;
    // libcurl takes an answer that ends before the blank line closing its head as a whole one
    // without a body.
    if (code == CURLE_OK && !self->head_complete_) {
        self->head_cut_ = true;
        code = CURLE_RECV_ERROR;
    }
    self->code_ = code;
    if (self->kept_file_) {
        // A failed exchange removes its file with it; a whole body is counted as kept.
        if (code == CURLE_OK) {
            auto kept = self->kept_file_->finish();
            if (kept.ok()) {
                self->kept_ = std::move(kept.value());
            } else {
                self->keep_error_ = kept.error();
                self->code_ = CURLE_WRITE_ERROR;
            }
        }
        self->kept_file_.reset();
    }
    Done done = std::move(self->done_);
    done(std::move(self));
}

std::optional<HttpTransfer::Clock::time_point> HttpTransfer::stall_deadline() const {
    // libcurl reads the body of a head with a Location before it follows it (a redirect's, and
    // a final 300's or 304's, where it is stopped once connected); once it has gone on, it
    // waits for the next connection, which has no limit.
    const bool body_pending = head_complete_ ? !(curl_follows_ && left_for_location())
                                             : redirecting_ && !left_for_location();
    if (body_pending) return last_heard_ + limits_.stall;
    return std::nullopt;
}

bool HttpTransfer::left_for_location() const {
    long followed = 0;
    curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &followed);
    return followed != followed_at_head_;
}

void HttpTransfer::finish_stalled(std::unique_ptr<HttpTransfer> self) {
    self->stalled_ = true;
    finish(std::move(self), CURLE_OPERATION_TIMEDOUT);
}

std::string HttpTransfer::error_text() const {
    if (too_large_) {
        if (limits_.store == nullptr)
            return too_large_reason(announced_size_, limits_.reply, BodyBound::shown);
        return too_large_reason(announced_size_, limits_.kept, BodyBound::kept);
    }
    if (!keep_error_.empty()) return "error decoding response body: " + keep_error_;
    if (stalled_) return stalled_body_text(limits_.stall, body_read_ > 0);
    if (head_cut_) return cut_head_text(easy_);
    return http_error_text(easy_, code_, error_buffer_.data(),
                           {.in_body = head_complete_, .redirecting = redirecting_},
                           url_scheme(url_));
}

std::uint16_t HttpTransfer::status() const {
    if (status_ != 0) return status_;
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<std::uint16_t>(code);
}

std::size_t HttpTransfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
    try {
        auto* transfer = static_cast<HttpTransfer*>(self);
        transfer->last_heard_ = Clock::now();
        transfer->header_line(std::string_view(data, size * count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return size * count;
}

int HttpTransfer::on_request(void* self, char* /*primary_ip*/, char* /*local_ip*/,
                             int /*primary_port*/, int /*local_port*/) {
    return static_cast<HttpTransfer*>(self)->next_request() ? CURL_PREREQFUNC_OK
                                                            : CURL_PREREQFUNC_ABORT;
}

int HttpTransfer::on_progress(void* self, curl_off_t /*download_total*/, curl_off_t downloaded,
                              curl_off_t /*upload_total*/, curl_off_t /*uploaded*/) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    // Bytes libcurl reads without handing them on keep a body from counting as stalled too.
    if (downloaded != transfer->body_read_) {
        transfer->body_read_ = downloaded;
        transfer->last_heard_ = Clock::now();
    }
    return 0;
}

bool HttpTransfer::next_request() {
    // A final response was read: libcurl would follow a Location that is not a redirect
    // here (a 304's, a 300's), and the reply would mix two responses.
    if (head_complete_) {
        stopped_after_final_ = true;
        return false;
    }
    // The next hop of a redirect: its response replaces the last.
    expect_status_line_ = true;
    redirecting_ = false;
    body_read_ = 0;
    body_.clear();
    kept_file_.reset();
    return true;
}

void HttpTransfer::header_line(std::string_view line) {
    if (expect_status_line_ && line.starts_with("HTTP/")) {
        // The head of a response: after an interim one or a redirect, it replaces that one.
        expect_status_line_ = false;
        location_given_ = false;
        curl_follows_ = false;
        status_ = 0;
        headers_.clear();
        return;
    }
    if (trim(line).empty()) {
        if (head_complete_) return;  // the end of the trailer
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        // An interim head is followed by another in the same exchange.
        if (status < 200) {
            expect_status_line_ = true;
            return;
        }
        // Followed as a browser follows: these statuses with a Location to go to. Any other
        // head is the final one; after it only trailer fields follow, whatever they begin with.
        const bool redirect = location_given_ && (status == 301 || status == 302 || status == 303 ||
                                                  status == 307 || status == 308);
        status_ = static_cast<std::uint16_t>(status);
        head_complete_ = !redirect;
        expect_status_line_ = redirect;
        redirecting_ = redirect;
        curl_follows_ = location_given_ && status >= 300 && status < 400;
        if (curl_follows_) curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &followed_at_head_);
        return;
    }
    // Trailer fields after the body and obsolete line folding are not kept.
    if (head_complete_ || line.front() == ' ' || line.front() == '\t') return;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view value = trim(line.substr(colon + 1));
    std::string name = utf8_lossy(lower(line.substr(0, colon)));
    // libcurl goes to the first Location with a value; an empty one it passes over.
    if (name == "location" && !value.empty()) location_given_ = true;
    // A name is kept as text even when the server sent bytes that are not UTF-8: the reply
    // must stay readable JSON whatever the server wrote.
    headers_[std::move(name)] = is_visible_header_value(value) ? std::string(value) : std::string();
}

std::size_t HttpTransfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
    try {
        auto* transfer = static_cast<HttpTransfer*>(self);
        transfer->last_heard_ = Clock::now();
        return transfer->take_body_bytes(std::string_view(data, size * count));
    } catch (const std::bad_alloc&) {
        return 0;  // ends the transfer with a write error instead of ending the process
    }
}

std::size_t HttpTransfer::take_body_bytes(std::string_view bytes) {
    // A body is read only for the response libcurl ends with: its head is the final one,
    // whatever its status said (a redirect libcurl does not follow).
    if (!head_complete_) {
        head_complete_ = true;
        expect_status_line_ = false;
        curl_follows_ = false;
    }
    if (body_.empty() && !kept_file_) {
        // Trust the announced length for one allocation, to keep a body over the reply bound
        // aside from its first byte, and to refuse at once one over every bound.
        curl_off_t length = -1;
        curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        const auto announced = static_cast<std::size_t>(length > 0 ? length : 0);
        if (announced > limits_.reply) {
            if (limits_.store == nullptr || announced > limits_.kept) {
                refuse_as_too_large(announced);
                return 0;
            }
            if (!start_keeping(announced)) return 0;
        } else if (announced > 0) {
            body_.reserve(announced);
        }
    }
    if (!kept_file_ && bytes.size() > limits_.reply - body_.size()) {
        // Each byte takes at least one character of the reply, so a body growing over the
        // bound goes aside here, before it is all in memory.
        if (limits_.store == nullptr) {
            refuse_as_too_large(0);
            return 0;
        }
        if (!start_keeping(0) || !keep_bytes(body_)) return 0;
        std::string().swap(body_);
    }
    if (kept_file_) return keep_bytes(bytes) ? bytes.size() : 0;
    body_.append(bytes);
    return bytes.size();
}

bool HttpTransfer::start_keeping(std::size_t expected) {
    auto file = limits_.store->begin(expected);
    if (!file.ok()) {
        keep_error_ = file.error();
        return false;
    }
    kept_file_.emplace(std::move(file.value()));
    return true;
}

bool HttpTransfer::keep_bytes(std::string_view bytes) {
    if (bytes.size() > limits_.kept - kept_file_->bytes()) {
        refuse_as_too_large(0);
        return false;
    }
    if (auto failure = kept_file_->write(bytes)) {
        keep_error_ = *failure;
        kept_file_.reset();
        return false;
    }
    return true;
}

void HttpTransfer::refuse_as_too_large(std::size_t size) {
    announced_size_ = size;
    too_large_ = true;
    kept_file_.reset();  // the part already kept goes at once
}

}  // namespace vintrel

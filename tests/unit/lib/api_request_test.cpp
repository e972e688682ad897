/*
 * Runs the api_request command end to end against RawHttpServer, a local server whose handlers
 * write raw bytes, so the tests can produce malformed, stalled or oversized answers. Each test
 * builds a request as JSON and runs it through api_request; get builds the common object form.
 * Concurrent calls with a shortened stall limit go through api_requests instead. Tests compare
 * exact failure texts from host_failure_text or fields of the parsed reply, while
 * server.requests() shows what reached the wire. Held bodies are read back through ReplyBodyStore,
 * and the proxy fixture clears the environment variables its test sets.
 */
#include "api_request.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "command_runner.hpp"
#include "host_failure_texts.hpp"
#include "raw_http_server.hpp"
#include "reply_bodies.hpp"

namespace vintrel {
namespace {

using nlohmann::json;
using test::api_request;
using test::failure_text;
using test::host_failure_text;
using test::raw_response;
using test::RawConnection;
using test::RawHttpServer;
using test::RawRequest;
using namespace std::chrono_literals;

// Object form of a GET; headers default to an empty object because the field is required.
json get(const std::string& url, json headers = json::object()) {
    return {{"method", "GET"}, {"url", url}, {"headers", std::move(headers)}};
}

// Answers "/" with "ok" and "/r/{n}" with a redirect chain of n hops ending there.
std::string echo_handler(const RawRequest& request) {
    // For /r/3 the chain is /r/3 → /r/2 → /r/1 → /: three 302s, then the 200 with "ok".
    if (request.target.starts_with("/r/")) {
        const int left = std::stoi(request.target.substr(3));
        const std::string next = left > 1 ? "/r/" + std::to_string(left - 1) : "/";
        return raw_response(302, {{"Location", next}}, "");
    }
    return raw_response(200, {{"Content-Type", "text/plain"}}, "ok");
}

TEST(ApiRequest, FailsBeforeSendingWithExactTexts) {
    RawHttpServer server(echo_handler);
    const std::string url = server.url("/x");
    // Method checks come before URL checks. URL failures quote the URL with scheme and host
    // lowercased, in parentheses. Header names with a space or no characters, and values with a
    // line break or DEL, are refused.
    const struct {
        json request;
        std::string text;
    } cases[] = {
        {json{{"method", "GET"}, {"url", url}},
         "invalid args `request` for command `api_request`: missing field `headers`"},
        {json{{"method", ""}, {"url", url}, {"headers", json::object()}},
         "Invalid HTTP method '': invalid HTTP method"},
        {json{{"method", "GE T"}, {"url", url}, {"headers", json::object()}},
         "Invalid HTTP method 'GE T': invalid HTTP method"},
        {json{{"method", "GET/1"}, {"url", url}, {"headers", json::object()}},
         "Invalid HTTP method 'GET/1': invalid HTTP method"},
        {json{{"method", "GÉT"}, {"url", url}, {"headers", json::object()}},
         "Invalid HTTP method 'GÉT': invalid HTTP method"},
        {get("/ehr"), "Request to /ehr failed: builder error: relative URL without a base"},
        {get("FTP://Files.Example.org/a"),
         "Request to FTP://Files.Example.org/a failed: builder error for url "
         "(ftp://files.example.org/a): URL "
         "scheme is not allowed"},
        {get("mailto:ann@example.org"),
         "Request to mailto:ann@example.org failed: builder error for url "
         "(mailto:ann@example.org): URL scheme is "
         "not allowed"},
        {get(url, {{"X-Bad", "a\nb"}}),
         "Request to " + url + " failed: builder error: failed to parse header value"},
        {get(url, {{"X-Bad", std::string("a\x7f")}}),
         "Request to " + url + " failed: builder error: failed to parse header value"},
        {get(url, {{"X Bad", "v"}}),
         "Request to " + url + " failed: builder error: invalid HTTP header name"},
        {get(url, {{"", "v"}}),
         "Request to " + url + " failed: builder error: invalid HTTP header name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_text(api_request(c.request)), c.text) << c.request.dump();
    // Every case fails before any connection, so the server must have logged no request.
    EXPECT_TRUE(server.requests().empty());
}

TEST(ApiRequest, TransportFailuresNameTheirCause) {
    // closed_port gives a port with no listener, so the connection is refused; url and
    // effective_url match because nothing answered.
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/ehr";
    EXPECT_EQ(failure_text(api_request(get(refused))),
              host_failure_text("refused", {{"url", refused}, {"effective_url", refused}}));

    // libcurl's own words for the cause follow.
    const std::string text = failure_text(api_request(get("http://Vintrel-Test.invalid")));
    EXPECT_TRUE(text.starts_with(
        host_failure_text("DNS", {{"url", "http://Vintrel-Test.invalid"},
                                  {"effective_url", "http://vintrel-test.invalid/"},
                                  {"cause", ""}})))
        << text;
}

TEST(ApiRequest, AnAnswerThatIsNotHttpOrHasAnOversizedHeadSaysSo) {
    RawHttpServer server([](const RawRequest& request) -> std::string {
        if (request.target == "/bare") return "SSH-2.0-OpenSSH_9.2\r\n";  // a wrong port
        if (request.target == "/status-000")
            return "HTTP/1.1 000 X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        if (request.target == "/moved-to-bare")
            return raw_response(302, {{"Location", "/bare"}}, "");
        if (request.target == "/to-ftp")
            return raw_response(302, {{"Location", "ftp://127.0.0.1/x"}}, "");
        // Any other target, /huge-field included, gets a header field of 10 << 20 = 10,485,760
        // bytes.
        return raw_response(200, {{"X-Big", std::string(10 << 20, 'a')}}, "ok");
    });
    // The text of that name for the path, naming the path that answered last.
    const auto text = [&](std::string_view name, const char* path, const char* answered) {
        return host_failure_text(
            name, {{"url", server.url(path)}, {"effective_url", server.url(answered)}});
    };
    // A redirect to a non-HTTP answer names the last path that answered as effective_url. A
    // redirect to ftp is refused by its scheme, just as a direct ftp URL is.
    const struct {
        const char* path;
        std::string text;
    } cases[] = {
        {"/bare", text("not HTTP", "/bare", "/bare")},
        {"/status-000", text("not HTTP", "/status-000", "/status-000")},
        {"/moved-to-bare", text("not HTTP", "/moved-to-bare", "/bare")},
        {"/to-ftp", "Request to " + server.url("/to-ftp") +
                        " failed: error following redirect for url (ftp://127.0.0.1/x): URL "
                        "scheme is not allowed"},
        {"/huge-field", text("header line too long", "/huge-field", "/huge-field")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_text(api_request(get(server.url(c.path)))), c.text);
}

TEST(ApiRequest, AnAnswerThatEndsInsideItsHeadFails) {
    // Each closes the connection before the blank line that ends the head.
    const std::map<std::string, std::string> sent = {
        {"/fields", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"},
        {"/status-line", "HTTP/1.1 201 Created\r\n"},
        {"/no-content", "HTTP/1.1 204 No Content\r\nX-A: 1\r\n"},
        {"/after-interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"},
    };
    // sent.at throws on an unknown target, so only the listed paths may be asked for.
    RawHttpServer server([&](const RawRequest& request) { return sent.at(request.target); });
    for (const auto& [path, bytes] : sent) {
        // HEAD must fail too, even though it expects no body after the head.
        for (const char* method : {"GET", "HEAD"}) {
            const std::string url = server.url(path);
            EXPECT_EQ(failure_text(api_request(
                          {{"method", method}, {"url", url}, {"headers", json::object()}})),
                      host_failure_text("cut head", {{"url", url}, {"effective_url", url}}))
                << method << " " << path;
        }
    }
}

TEST(ApiRequest, SendsTheRequestAsBuiltAndNothingMore) {
    RawHttpServer server(echo_handler);
    ASSERT_TRUE(
        api_request(get(server.url("/a?b=1"),
                        {{"X-Empty", ""}, {"X-Blank", "  "}, {"x-dup", "1"}, {"X-Dup", "2"}}))
            .ok);
    ASSERT_TRUE(
        api_request(
            {{"method", "POST"}, {"url", server.url("/p")}, {"headers", {{"Accept", "text/xml"}}}})
            .ok);
    ASSERT_TRUE(api_request({{"method", "PUT"},
                             {"url", server.url("/e")},
                             {"headers", json::object()},
                             {"body", ""}})
                    .ok);
    const std::string big(2 * 1024 * 1024, 'b');
    ASSERT_TRUE(api_request({{"method", "POST"},
                             {"url", server.url("/big")},
                             {"headers", {{"Content-Type", "application/json"}}},
                             {"body", big}})
                    .ok);

    // The four calls ran one after another, so their requests arrive in this order.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4U);
    for (const auto& request : requests) {
        EXPECT_TRUE(request.head.find(" HTTP/1.1\r\n") != std::string::npos);
        // Nothing beyond the caller's fields and the required ones is added: no client name, no
        // compression offer, no 100-continue, and no chunked upload even for the 2 MiB body.
        for (const char* absent : {"User-Agent", "Accept-Encoding", "Expect", "Transfer-Encoding"})
            EXPECT_FALSE(request.has_field(absent)) << absent << " in\n" << request.head;
    }
    const RawRequest& plain = requests[0];
    EXPECT_EQ(plain.target, "/a?b=1");
    EXPECT_EQ(plain.field("accept"), "*/*");
    EXPECT_TRUE(plain.head.find("\r\nX-Empty:") != std::string::npos) << plain.head;
    EXPECT_TRUE(plain.head.find("\r\nX-Blank:") != std::string::npos) << plain.head;
    // Names that differ only in case are both sent, each with its own value, and empty or blank
    // values still send the field.
    EXPECT_TRUE(plain.head.find("\r\nx-dup: 1\r\n") != std::string::npos) << plain.head;
    EXPECT_TRUE(plain.head.find("\r\nX-Dup: 2\r\n") != std::string::npos) << plain.head;
    // A GET without a body sends no Content-Length.
    EXPECT_FALSE(plain.has_field("Content-Length"));

    const RawRequest& bodiless_post = requests[1];
    EXPECT_EQ(bodiless_post.method, "POST");
    EXPECT_EQ(bodiless_post.field("Accept"), "text/xml");
    EXPECT_EQ(bodiless_post.head.find("*/*"), std::string::npos);
    EXPECT_FALSE(bodiless_post.has_field("Content-Length"));
    EXPECT_FALSE(bodiless_post.has_field("Content-Type"));

    EXPECT_EQ(requests[2].method, "PUT");
    // An empty but present body goes out as Content-Length 0, unlike the bodiless POST.
    EXPECT_EQ(requests[2].field("Content-Length"), "0");
    EXPECT_FALSE(requests[2].has_field("Content-Type"));

    EXPECT_EQ(requests[3].body, big);
    EXPECT_EQ(requests[3].field("Content-Type"), "application/json");
}

TEST(ApiRequest, MethodsGoOutAsWritten) {
    RawHttpServer server(echo_handler);
    // Methods are neither upper-cased nor limited to a known list.
    for (const char* method : {"get", "PROPFIND", "DELETE", "PATCH", "OPTIONS"}) {
        EXPECT_TRUE(
            api_request({{"method", method}, {"url", server.url()}, {"headers", json::object()}})
                .ok);
    }
    const CommandReply head =
        api_request({{"method", "HEAD"}, {"url", server.url()}, {"headers", json::object()}});
    // HEAD replies with an empty body string.
    EXPECT_EQ(head.parsed()["body"], "");
    std::vector<std::string> seen;
    for (const auto& request : server.requests()) seen.push_back(request.method);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"get", "PROPFIND", "DELETE", "PATCH", "OPTIONS", "HEAD"}));
}

TEST(ApiRequest, RepliesWithStatusFieldsAndBodyText) {
    RawHttpServer server([](const RawRequest& request) {
        if (request.target == "/missing")
            return raw_response(404, {{"Content-Type", "text/html"}},
                                "<html><body>Not here</body></html>");
        if (request.target == "/latin1")
            return raw_response(200, {{"Content-Type", "text/plain; charset=ISO-8859-1"}},
                                "caf\xE9");
        if (request.target == "/bom") return raw_response(200, {}, "\xEF\xBB\xBF{\"a\":1}");
        return raw_response(200,
                            {{"Set-Cookie", "a=1"},
                             {"SET-COOKIE", "b=2"},
                             {"X-File", "r\xC3\xA9sum\xC3\xA9.pdf"},
                             {"X-Tab", "a\tb"},
                             {"X-Upper", "Value"},
                             {"X-\xFF\xFEName", "v"}},
                            "");
    });
    // Content-Length 34 is the byte count of the HTML body; field names come back lowercased.
    const json missing = api_request(get(server.url("/missing"))).parsed();
    EXPECT_EQ(missing["status"], 404);
    EXPECT_EQ(missing["body"], "<html><body>Not here</body></html>");
    EXPECT_EQ(missing["headers"]["content-type"], "text/html");
    EXPECT_EQ(missing["headers"]["content-length"], "34");

    const json fields = api_request(get(server.url("/fields"))).parsed();
    // Names that differ only in case merge into one, and the later value wins.
    EXPECT_EQ(fields["headers"]["set-cookie"], "b=2");
    // A value with non-ASCII bytes comes back empty, while a tab stays as is.
    EXPECT_EQ(fields["headers"]["x-file"], "");
    EXPECT_EQ(fields["headers"]["x-tab"], "a\tb");
    EXPECT_EQ(fields["headers"]["x-upper"], "Value");
    EXPECT_FALSE(fields["headers"].contains("X-Upper"));
    // A name that is not UTF-8 still gives readable JSON.
    EXPECT_EQ(fields["headers"]["x-\xEF\xBF\xBD\xEF\xBF\xBDname"], "v");

    // The Latin-1 byte E9 is not UTF-8, so it becomes U+FFFD (EF BF BD) whatever charset the field
    // names. A UTF-8 BOM stays in the body.
    EXPECT_EQ(api_request(get(server.url("/latin1"))).parsed()["body"], "caf\xEF\xBF\xBD");
    EXPECT_EQ(api_request(get(server.url("/bom"))).parsed()["body"], "\xEF\xBB\xBF{\"a\":1}");
}

TEST(ApiRequest, FollowsTenRedirectsButNotEleven) {
    RawHttpServer server(echo_handler);
    // /r/10 is ten redirects, the most followed. The final headers have no location because they
    // come from the 200.
    const CommandReply ten = api_request(get(server.url("/r/10")));
    ASSERT_TRUE(ten.ok) << ten.json;
    EXPECT_EQ(ten.parsed()["body"], "ok");
    EXPECT_FALSE(ten.parsed()["headers"].contains("location"));

    const std::string eleven = server.url("/r/11");
    // The eleventh hop would leave /r/1, so the error names that URL.
    EXPECT_EQ(failure_text(api_request(get(eleven))),
              "Request to " + eleven + " failed: error following redirect for url (" +
                  server.url("/r/1") + "): too many redirects");
}

TEST(ApiRequest, BodyCutShortFailsWhileReadingTheBody) {
    // The second announces far more than any machine holds; it must fail the call only.
    RawHttpServer server([](const RawRequest& request) {
        // Both send ten body bytes and then close (Connection: close), well short of the 100 or
        // 10^15 bytes announced.
        const std::string length = request.target == "/huge" ? "1000000000000000" : "100";
        return "HTTP/1.1 200 OK\r\nContent-Length: " + length +
               "\r\nConnection: close\r\n\r\nonly ten..";
    });
    for (const char* path : {"/short", "/huge"}) {
        const std::string text = failure_text(api_request(get(server.url(path))));
        EXPECT_TRUE(
            text.starts_with("Failed to read response body: error decoding response body: "))
            << text;
    }
}

// Starts the calls together, their bodies allowed `stall` of silence, and waits (bounded) for
// every answer.
std::vector<CommandReply> api_requests(const std::vector<json>& requests,
                                       std::chrono::seconds stall) {
    // Only the stall limit changes; the other limits keep their defaults.
    BodyLimits limits = default_body_limits();
    limits.stall = stall;
    std::vector<test::PendingCommand> pending;
    pending.reserve(requests.size());
    for (const auto& request : requests) {
        pending.push_back(test::pending_command("api_request", json{{"request", request}}));
        // Each call starts before any answer is awaited, so all of them run concurrently.
        start_api_request(pending.back().command, limits);
    }
    std::vector<CommandReply> replies;
    for (auto& call : pending) {
        // An unanswered call still gets a reply entry, which keeps replies aligned with requests
        // by index.
        if (call.reply.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "no answer within 30 s";
            replies.push_back(CommandReply::failure("no answer"));
            continue;
        }
        replies.push_back(call.reply.get());
    }
    return replies;
}

TEST(ApiRequest, ABodyThatStopsArrivingFailsAndItsConnectionCloses) {
    const std::string head = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    // libcurl would follow this Location after the body, which it reads without handing it on.
    const std::string choices = "HTTP/1.1 300 Multiple Choices\r\nLocation: /elsewhere\r\n";
    // Redirects libcurl follows only once their body is read.
    const std::string moved = "HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere\r\n";
    const std::string temporary = "HTTP/1.1 307 Temporary Redirect\r\nLocation: /elsewhere\r\n";
    const std::string midway = "stalled in the middle";
    const std::string at_start = "stalled after its headers";
    // What each server sends before it goes silent, once a head is in, and where the failure
    // says the body stopped (the name of its text).
    const std::map<std::string, std::pair<std::string, std::string>> sent = {
        {"/length-partly", {head + "Content-Length: 100\r\n\r\nonly ten...", midway}},
        {"/length-nothing", {head + "Content-Length: 100\r\n\r\n", at_start}},
        {"/length-large",
         {head + "Content-Length: 200000\r\n\r\n" + std::string(100'000, 'a'), midway}},
        {"/chunked-partly", {chunked + "5\r\nhello\r\n", midway}},
        {"/chunked-nothing", {chunked, at_start}},
        {"/chunked-trailer", {chunked + "5\r\nhello\r\n0\r\nX-Sum: 5\r\n", midway}},
        {"/until-close", {head + "Connection: close\r\n\r\nsome", midway}},
        {"/after-interim",
         {"HTTP/1.1 103 Early Hints\r\n\r\n" + head + "Content-Length: 5\r\n\r\n", at_start}},
        {"/choices-partly", {choices + "Content-Length: 100\r\n\r\nonly ten...", midway}},
        {"/choices-nothing", {choices + "Content-Length: 100\r\n\r\n", at_start}},
        {"/moved-partly", {moved + "Content-Length: 100\r\n\r\nonly ten...", midway}},
        {"/temporary-nothing", {temporary + "Content-Length: 100\r\n\r\n", at_start}},
        {"/temporary-chunked",
         {temporary + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", midway}},
        // A hop that was followed, then one that stalls.
        {"/found-then-stalled",
         {"HTTP/1.1 302 Found\r\nLocation: /temporary-nothing\r\nContent-Length: 0\r\n\r\n",
          at_start}},
    };
    // The handler runs on the server's connection threads, so closed is written under the mutex.
    std::mutex mutex;
    std::map<std::string, bool> closed;
    {
        // Each handler sends its bytes, then waits up to 20 s for the client to drop the
        // connection, and records whether it did.
        RawHttpServer server([&](const RawRequest& request, RawConnection& connection) {
            const auto what = sent.find(request.target);
            if (what == sent.end()) return;  // a Location that must not be asked for
            connection.send(what->second.first);
            const bool gone = connection.wait_closed(20s);
            const std::lock_guard lock(mutex);
            closed[request.target] = gone;
        });
        std::vector<json> requests;
        std::vector<std::string> stops;
        for (const auto& [path, what] : sent) {
            requests.push_back(get(server.url(path)));
            stops.push_back(what.second);
        }
        // A 1 s stall limit keeps the test short; the expected texts carry the same "1" as their
        // seconds.
        const auto replies = api_requests(requests, 1s);
        for (std::size_t i = 0; i < replies.size(); ++i) {
            EXPECT_EQ(failure_text(replies[i]), host_failure_text(stops[i], {{"seconds", "1"}}))
                << requests[i]["url"];
        }
        // The Location of a response whose body stalled is never asked for.
        for (const auto& request : server.requests()) EXPECT_NE(request.target, "/elsewhere");
    }
    // The server's block has ended by here, and every path must have seen the client close its
    // connection.
    for (const auto& [path, what] : sent) EXPECT_TRUE(closed[path]) << path << " left open";
}

TEST(ApiRequest, ABodyThatKeepsArrivingOrAHeadSlowToComeIsNeverCut) {
    // Each pause is well under the allowed silence; each exchange lasts well over it.
    constexpr auto pause = 100ms;
    constexpr int pieces = 25;
    RawHttpServer server([&](const RawRequest& request, RawConnection& connection) {
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        // libcurl reads these bodies without handing them on, to follow the Location after
        // them: the 300's is the final response, the 302's leads to the one that is.
        const std::string choices = "HTTP/1.1 300 Multiple Choices\r\nLocation: /elsewhere\r\n";
        const std::string found = "HTTP/1.1 302 Found\r\nLocation: /moved-here\r\n";
        // The target of /steady-found's Location, answered at once.
        if (request.target == "/moved-here") {
            connection.send(head + "Content-Length: 4\r\n\r\nhere");
            return;
        }
        if (request.target.starts_with("/steady-")) {
            const bool chunked = request.target == "/steady-chunked";
            const std::string start = request.target == "/steady-choices" ? choices
                                      : request.target == "/steady-found" ? found
                                                                          : head;
            connection.send(start +
                            (chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                                     : "Content-Length: " + std::to_string(pieces) + "\r\n\r\n"));
            for (int i = 0; i < pieces; ++i) {
                std::this_thread::sleep_for(pause);
                // A failed send means the client has gone, so the handler stops.
                if (!connection.send(chunked ? "1\r\nx\r\n" : "x")) return;
            }
            // The zero-size chunk ends a chunked body.
            if (chunked) connection.send("0\r\n\r\n");
            return;
        }
        if (request.target == "/slow-head") {  // the head itself comes slowly
            connection.send("HTTP/1.1 200 OK\r\n");
            std::this_thread::sleep_for(pieces * pause);
        } else if (request.target == "/after-interim") {
            connection.send("HTTP/1.1 100 Continue\r\n\r\n");
            std::this_thread::sleep_for(pieces * pause);
            connection.send("HTTP/1.1 200 OK\r\n");
        } else {  // a long query: nothing at all for a while
            std::this_thread::sleep_for(pieces * pause);
            connection.send("HTTP/1.1 200 OK\r\n");
        }
        // Every path that is not steady ends with the same five-byte body after its delayed head.
        connection.send("Content-Length: 5\r\nConnection: close\r\n\r\nlater");
    });
    const struct {
        const char* path;
        int status;
        std::string body;
    } cases[] = {
        {"/steady-length", 200, std::string(pieces, 'x')},
        {"/steady-chunked", 200, std::string(pieces, 'x')},
        {"/steady-choices", 300, ""},
        {"/steady-found", 200, "here"},
        {"/late-head", 200, "later"},
        {"/slow-head", 200, "later"},
        {"/after-interim", 200, "later"},
    };
    std::vector<json> requests;
    for (const auto& c : cases) requests.push_back(get(server.url(c.path)));
    const auto replies = api_requests(requests, 1s);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        ASSERT_TRUE(replies[i].ok) << cases[i].path << ": " << failure_text(replies[i]);
        EXPECT_EQ(replies[i].parsed()["status"], cases[i].status) << cases[i].path;
        EXPECT_EQ(replies[i].parsed()["body"], cases[i].body) << cases[i].path;
    }
}

// A loopback port that takes one connection and says nothing on it for `silence` before it
// closes it: a TLS handshake there waits that long, then fails.
class SilentPort {
  public:
    // Port 0 in the zeroed address lets the kernel pick a free loopback port, which getsockname
    // then reads back into port_.
    explicit SilentPort(std::chrono::milliseconds silence)
        : listen_fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listen_fd_, 1);
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread waits at most 20 s for one connection, holds it silent for the given time,
        // then closes it. With no connection, it simply ends.
        thread_ = std::thread([this, silence] {
            pollfd ready{listen_fd_, POLLIN, 0};
            if (::poll(&ready, 1, 20'000) <= 0) return;
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            std::this_thread::sleep_for(silence);
            if (fd >= 0) ::close(fd);
        });
    }
    // Joining first lets the thread finish with the listening socket before that socket is closed.
    ~SilentPort() {
        thread_.join();
        ::close(listen_fd_);
    }
    // Copying is deleted because the thread captures this.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    [[nodiscard]] int port() const { return port_; }

  private:
    int listen_fd_;
    int port_ = 0;
    std::thread thread_;
};

TEST(ApiRequest, TheWaitForTheConnectionToALocationIsNeverCut) {
    // Once a head with a Location is read and libcurl goes on to it, no body is being read
    // while it connects: a redirect ends with the handshake's own failure, however long it
    // took, and a final 300 (libcurl is stopped once connected) is answered as it came.
    for (const int status : {302, 300}) {
        // 2.5 s of silence outlasts the 1 s stall limit below, so a call cut for stalling would
        // show a stall text instead of the handshake's failure.
        const SilentPort silent(2500ms);
        const std::string target = "https://127.0.0.1:" + std::to_string(silent.port()) + "/";
        RawHttpServer server([&](const RawRequest&) {
            return raw_response(status, {{"Location", target}}, "moved");
        });
        const std::string url = server.url("/moved");
        const CommandReply reply = api_requests({get(url)}, 1s).at(0);
        // A final 300 is answered as it was received.
        if (status == 300) {
            ASSERT_TRUE(reply.ok) << reply.json;
            EXPECT_EQ(reply.parsed()["status"], 300);
            continue;
        }
        const std::string text = failure_text(reply);
        // The failure carries libcurl's own text for the handshake and names the https target as
        // the effective URL.
        EXPECT_TRUE(text.starts_with(host_failure_text(
            "libcurl's words", {{"url", url}, {"effective_url", target}, {"cause", ""}})))
            << text;
    }
}

TEST(ApiRequest, OnlyAStatusLineStartsANewResponse) {
    // A trailer field after a chunked body may begin with anything, "HTTP/" too.
    RawHttpServer server([](const RawRequest& request) -> std::string {
        // The trailer line starting "HTTP/1.1 404" must be read as a trailer field, not as a new
        // status line.
        const std::string trailer = request.target == "/status-trailer"  ? "HTTP/1.1 404: Nope\r\n"
                                    : request.target == "/field-trailer" ? "X-Sum: 5\r\n"
                                                                         : "";
        const std::string interim =
            request.target == "/interim" ? "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" : "";
        return interim +
               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-A: 1\r\nConnection: "
               "close\r\n\r\n5\r\nhello\r\n0\r\n" +
               trailer + "\r\n";
    });
    for (const char* path : {"/status-trailer", "/field-trailer", "/interim"}) {
        const CommandReply reply = api_request(get(server.url(path)));
        ASSERT_TRUE(reply.ok) << path << ": " << reply.json;
        const json value = reply.parsed();
        EXPECT_EQ(value["status"], 200) << path;
        EXPECT_EQ(value["body"], "hello") << path;
        // Only the fields of the 200 head are reported: no trailer field and no Link from the 103.
        EXPECT_EQ(value["headers"],
                  (json{{"x-a", "1"}, {"transfer-encoding", "chunked"}, {"connection", "close"}}))
            << path;
    }
}

TEST(ApiRequest, StatusFieldsAndBodyComeFromOneResponse) {
    const std::string chunked = "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // Every chunked body ends with trailers whose first name looks like a status line; their
    // X-From must not replace the one in the head.
    const std::string trailer = "0\r\nHTTP/1.1: 200 OK\r\nX-From: the trailer\r\n\r\n";
    RawHttpServer server([&](const RawRequest& request) -> std::string {
        if (request.target == "/empty-location")  // nowhere to go: the final response
            return "HTTP/1.1 302 Found\r\nLocation:\r\nX-From: the 302\r\n" + chunked +
                   "5\r\nmoved\r\n" + trailer;
        if (request.target == "/not-modified")  // not a redirect, whatever it names
            return "HTTP/1.1 304 Not Modified\r\nLocation: /elsewhere\r\nX-From: the "
                   "304\r\nConnection: close\r\n\r\n";
        if (request.target == "/moved")
            return "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nX-From: the 302\r\n" + chunked +
                   "5\r\nmoved\r\n" + trailer;
        return "HTTP/1.1 200 OK\r\nX-From: the 200\r\n" + chunked + "5\r\nfinal\r\n" + trailer;
    });
    // asked lists the targets each call sends, and only /moved follows its Location.
    const struct {
        const char* path;
        int status;
        std::string from;
        std::string body;
        std::vector<std::string> asked;
    } cases[] = {
        {"/empty-location", 302, "the 302", "moved", {"/empty-location"}},
        {"/not-modified", 304, "the 304", "", {"/not-modified"}},
        {"/moved", 200, "the 200", "final", {"/moved", "/elsewhere"}},
        {"/elsewhere", 200, "the 200", "final", {"/elsewhere"}},
    };
    // server.requests() keeps every request so far, so seen marks where the current case's
    // requests begin.
    std::size_t seen = 0;
    for (const auto& c : cases) {
        const CommandReply reply = api_request(get(server.url(c.path)));
        ASSERT_TRUE(reply.ok) << c.path << ": " << reply.json;
        const json value = reply.parsed();
        EXPECT_EQ(value["status"], c.status) << c.path;
        EXPECT_EQ(value["headers"]["x-from"], c.from) << c.path;
        EXPECT_EQ(value["body"], c.body) << c.path;
        const auto requests = server.requests();
        std::vector<std::string> asked;
        for (; seen < requests.size(); ++seen) asked.push_back(requests[seen].target);
        EXPECT_EQ(asked, c.asked) << c.path;
    }
}

// The reply has status, an empty body, the transfer's time and a held body that serves `sent`,
// once, slice after slice.
void expect_held_as_sent(const CommandReply& reply, const std::string& sent) {
    ASSERT_TRUE(reply.ok) << failure_text(reply);
    const json value = reply.parsed();
    EXPECT_EQ((json{value["status"], value["body"]}), (json{200, ""}));
    EXPECT_GE(value["timings"]["transferMs"].get<double>(), 0.0);
    EXPECT_EQ(value["heldBody"]["bytes"], sent.size());
    const std::string id = value["heldBody"]["id"].get<std::string>();
    std::string read;
    // Each take passes the bytes already read as the offset and appends what comes back, stopping
    // when nothing is returned. The 65-try bound keeps a body that never ends from looping
    // forever.
    for (int slice = 0; slice <= 64; ++slice) {
        const auto bytes = ReplyBodyStore::shared().take(id, read.size());
        if (!bytes) break;
        read += *bytes;
    }
    EXPECT_EQ(read, sent);
    // After a full read the id is gone, even when asked from offset 0.
    EXPECT_FALSE(ReplyBodyStore::shared().take(id, 0)) << "an id serves once";
}

TEST(ApiRequest, BodyOverTheReplyBoundFailsNamingItsSize) {
    // Without a store to keep it aside, a body over the bound the page is handed fails.
    constexpr std::size_t mib = std::size_t{1} << 20;
    RawHttpServer server([](const RawRequest& request) -> std::string {
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (request.target == "/announced")
            return head + "Content-Length: " + std::to_string(65 * mib) + "\r\n\r\nabc";
        // With no length given, the body runs until close and fails once it passes the bound by
        // one byte.
        if (request.target == "/unannounced") return head + "\r\n" + std::string(64 * mib + 1, 'a');
        return raw_response(200, {}, std::string(64 * mib, 'a'));  // exactly at the bound
    });
    const std::string prefix =
        "Failed to read response body: error decoding response body: the response is too large "
        "to show here (";
    const struct {
        const char* path;
        std::string text;
    } cases[] = {
        {"/announced", prefix + "65 MB, more than the 64 MB this program shows)"},
        {"/unannounced", prefix + "more than 64 MB, the most this program shows)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_text(api_request(get(server.url(c.path)))), c.text) << c.path;

    // A body exactly at the bound succeeds and is held rather than put in the reply.
    expect_held_as_sent(api_request(get(server.url("/at-bound"))), std::string(64 * mib, 'a'));
}

// Bodies the page would otherwise get escaped inside the reply: every byte value, NUL and
// ill-formed UTF-8 among them, control characters that grow six-fold, a line of a megabyte.
TEST(ApiRequest, ALargerBodyIsHeldForThePageExactlyAsSent) {
    std::string every_byte;
    // All 256 byte values, repeated until the body holds at least 200,000 bytes: 782 copies,
    // 200,192 bytes.
    for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
    const std::map<std::string, std::string> bodies = {
        {"/bytes",
         [&] {
             std::string body;
             while (body.size() < 200'000) body += every_byte;
             return body;
         }()},
        {"/controls", std::string(11'000, '\x01')},  // 66 KB once escaped
        {"/line", "[\"" + std::string(1 << 20, 'x') + "\"]"},
        {"/cut-sequence", std::string(70'000, 'a') + "\xE2\x82"},
    };
    RawHttpServer server([&bodies](const RawRequest& request) {
        return raw_response(200, {{"Content-Type", "application/json"}}, bodies.at(request.target));
    });
    // Each body comes back byte for byte through the store, with no UTF-8 replacement, even for
    // the final E2 82, which starts a three-byte sequence and is cut off.
    for (const auto& [path, sent] : bodies) {
        SCOPED_TRACE(path);
        expect_held_as_sent(api_request(get(server.url(path))), sent);
    }
}

TEST(ApiRequest, ASmallBodyStaysInTheReply) {
    // 60,001 bytes stay in the reply, unlike the 70,002-byte /cut-sequence body held above; there
    // the 0xFF byte becomes U+FFFD.
    const std::string small = std::string(60'000, 'a') + "\xFF";
    RawHttpServer server([&small](const RawRequest&) { return raw_response(200, {}, small); });
    const json value = api_request(get(server.url("/"))).parsed();
    EXPECT_EQ(value["body"], std::string(60'000, 'a') + "\xEF\xBF\xBD");
    EXPECT_FALSE(value.contains("heldBody"));
}

TEST(ApiRequest, AnswersInTheOrderCallsFinish) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    RawHttpServer server([&](const RawRequest& request) {
        // /slow blocks until release is set, at most 20 s, so /fast must be answered while it
        // waits.
        if (request.target == "/slow") {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
        }
        return raw_response(200, {}, request.target);
    });
    auto slow = test::pending_command("api_request", json{{"request", get(server.url("/slow"))}});
    auto fast = test::pending_command("api_request", json{{"request", get(server.url("/fast"))}});
    // Both calls are dispatched before either answer is awaited; a dispatch that blocked until its
    // answer would stall here on /slow.
    ASSERT_TRUE(command_dispatch(slow.command));
    ASSERT_TRUE(command_dispatch(fast.command));

    ASSERT_EQ(fast.reply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(fast.reply.get().parsed()["body"], "/fast");
    // The slow call is still pending after the fast one has answered.
    EXPECT_NE(slow.reply.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    {
        // release is set under the mutex so that the waiting predicate sees it.
        const std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_EQ(slow.reply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(slow.reply.get().parsed()["body"], "/slow");
}

// Proxy variables are read for every call.
class ApiRequestProxy : public ::testing::Test {
  protected:
    // Unsetting these after each test keeps them from routing later calls through a proxy.
    void TearDown() override {
        for (const char* name : {"HTTP_PROXY", "http_proxy", "NO_PROXY", "REQUEST_METHOD"})
            ::unsetenv(name);
    }
};

TEST_F(ApiRequestProxy, UsesTheProxyOfTheEnvironmentUnlessExcluded) {
    RawHttpServer proxy([](const RawRequest& request) {
        return raw_response(200, {}, "via proxy " + request.target);
    });
    const std::string target = "http://vintrel-proxied.invalid/x";
    ::setenv("HTTP_PROXY", ("127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    EXPECT_EQ(api_request(get(target)).parsed()["body"], "via proxy " + target);

    ::setenv("NO_PROXY", " other.example , vintrel-proxied.invalid", 1);
    // With the host listed in NO_PROXY, spaces around the entries included, the call goes direct
    // and the .invalid name fails to resolve.
    EXPECT_NE(failure_text(api_request(get(target))).find("dns error"), std::string::npos);
    ::unsetenv("NO_PROXY");

    ::setenv("REQUEST_METHOD", "GET", 1);
    // With REQUEST_METHOD set, HTTP_PROXY goes unused and the call goes direct again.
    EXPECT_NE(failure_text(api_request(get(target))).find("dns error"), std::string::npos);
    // Only the first call reached the proxy.
    EXPECT_EQ(proxy.requests().size(), 1U);
}

}  // namespace
}  // namespace vintrel

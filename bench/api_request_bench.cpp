// Prints the figures of api_request, each beside its floor in the same run: per-call overhead
// against a bare libcurl multi loop (the engine api_request drives), 200 overlapping slow calls,
// a 50 MB body (held for the page) against a bare multi-loop download into memory, and a 100 MB
// body over the reply bound, kept aside on disk, against a bare multi-loop download into a file;
// the large samples alternate with their floors round by round. The host side only: the page's
// fetch of a held body is in tests/bench/replyRoad.ts. The servers run in a child process so that
// the threads and memory counted are the client's alone.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "api_records.hpp"
#include "command_dispatch.hpp"
#include "delayed_server.hpp"
#include "kept_bodies.hpp"
#include "raw_http_server.hpp"
#include "reply_bodies.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using vintrel::test::raw_response;

constexpr int sequential_calls = 2000;
constexpr int concurrent_calls = 200;
constexpr std::size_t large_body_size = 50U * 1024U * 1024U;
constexpr std::size_t kept_body_size = 100'000'000U;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string large_json(std::size_t size = large_body_size) {
    std::string body = "[";
    const std::string item =
        R"({"id":"e2b6c1","name":"Blood \"pressure\"","value":120.5,"note":"line\nnext é"},)";
    body.reserve(size);
    while (body.size() + item.size() + 1 < size) body += item;
    body.back() = ']';
    return body;
}

// Child: serves the large body on the first port, a small one at once on the second and
// after 500 ms on the third, until the parent ends it. The last two answer from one
// thread each, so the server adds little to the figures.
pid_t start_servers(int* ports) {
    int channel[2];
    if (pipe(channel) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::string small = R"({"ehr_id":{"value":"7d44b88c-4199-4bad-97dc-d78268e01398"}})";
        const std::string large = large_json();
        const std::string kept = large_json(kept_body_size);
        vintrel::test::RawHttpServer server([&](const vintrel::test::RawRequest& request) {
            const std::string& body = request.target == "/large"  ? large
                                      : request.target == "/kept" ? kept
                                                                  : small;
            return raw_response(200, {{"Content-Type", "application/json"}}, body);
        });
        const std::string answer = raw_response(200, {{"Content-Type", "application/json"}}, small);
        const int ports[3] = {
            server.port(),
            vintrel::bench::start_delayed_server(answer, std::chrono::milliseconds(0)),
            vintrel::bench::start_delayed_server(answer, std::chrono::milliseconds(500))};
        (void)!write(channel[1], ports, sizeof ports);
        pause();
        _exit(0);
    }
    close(channel[1]);
    if (read(channel[0], ports, 3 * sizeof *ports) != 3 * sizeof *ports) std::exit(1);
    close(channel[0]);
    return child;
}

long status_field(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

vintrel::CommandReply call(const std::string& url) {
    auto promise = std::make_shared<std::promise<vintrel::CommandReply>>();
    auto reply = promise->get_future();
    vintrel::PageCommand command{
        "api_request",
        nlohmann::json{
            {"request", {{"method", "GET"}, {"url", url}, {"headers", nlohmann::json::object()}}}},
        vintrel::CommandAnswer(
            [promise](vintrel::CommandReply r) { promise->set_value(std::move(r)); })};
    vintrel::command_dispatch(command);
    return reply.get();
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// A GET of the url on a fresh connection, its body discarded.
CURL* bare_get(const std::string& url) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    return easy;
}

// One GET through curl_easy_perform.
void bare_easy_call(const std::string& url) {
    CURL* easy = bare_get(url);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
}

// Drives the handle to its end on a multi handle kept across calls, as api_request's I/O
// thread does, then frees it.
void perform_on(CURLM* multi, CURL* easy) {
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
}

// The same through a multi handle kept across calls, as api_request's I/O thread does.
void bare_multi_call(CURLM* multi, const std::string& url) { perform_on(multi, bare_get(url)); }

// The floor of a large call: one GET through a multi loop, the body appended in memory as
// api_request keeps it (room for the announced `size` made at once, as it does), or written to
// `fd` as a kept body is.
double bare_multi_download(CURLM* multi, const std::string& url, std::size_t size, int fd = -1) {
    std::string body;
    const auto start = Clock::now();
    if (fd < 0) body.reserve(size);
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (fd >= 0) {
        curl_easy_setopt(
            easy, CURLOPT_WRITEFUNCTION,
            +[](char* data, std::size_t size, std::size_t count, void* sink) -> std::size_t {
                const auto n = size * count;
                return write(*static_cast<int*>(sink), data, n) == static_cast<ssize_t>(n) ? n : 0;
            });
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &fd);
    } else {
        curl_easy_setopt(
            easy, CURLOPT_WRITEFUNCTION,
            +[](char* data, std::size_t size, std::size_t count, void* sink) {
                static_cast<std::string*>(sink)->append(data, size * count);
                return size * count;
            });
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    }
    perform_on(multi, easy);
    return seconds_since(start);
}

struct Timings {
    std::vector<double> micros;
    double total() const { return std::accumulate(micros.begin(), micros.end(), 0.0) / 1e6; }
    double median() const {
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

template <class Call>
void timed(Timings& timings, Call&& call) {
    const auto start = Clock::now();
    call();
    timings.micros.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
}

void overhead(const std::string& base) {
    // Interleaved call by call, so that a change of load on the machine touches all alike.
    const std::string url = base + "/small";
    call(url);  // starts the I/O thread
    CURLM* multi = curl_multi_init();
    Timings ours;
    Timings easy;
    Timings multi_loop;
    int failed = 0;
    for (int i = 0; i < sequential_calls; ++i) {
        timed(ours, [&] { failed += call(url).ok ? 0 : 1; });
        timed(easy, [&] { bare_easy_call(url); });
        timed(multi_loop, [&] { bare_multi_call(multi, url); });
    }
    curl_multi_cleanup(multi);
    std::printf("overhead: %d sequential GETs of a small body each, a fresh connection each\n",
                sequential_calls);
    const auto line = [](const char* name, const Timings& timings) {
        std::printf("  %-27s %.3f s in all, median %.1f us/call\n", name, timings.total(),
                    timings.median());
    };
    line("api_request", ours);
    line("bare libcurl, one multi", multi_loop);
    line("bare libcurl, easy_perform", easy);
    std::printf(
        "  ratio to the bare multi loop (the engine api_request drives): %.2fx in all, %.2fx by "
        "median (target within 1.3x); %d failed\n",
        ours.total() / multi_loop.total(), ours.median() / multi_loop.median(), failed);
}

void concurrency(const std::string& base) {
    std::atomic<bool> done = false;
    std::atomic<long> peak_threads = status_field("Threads");
    std::thread sampler([&] {
        while (!done) {
            const long threads = status_field("Threads") - 1;  // the sampler itself
            if (threads > peak_threads) peak_threads = threads;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::mutex mutex;
    std::condition_variable all_answered;
    int answered = 0;
    int failed = 0;
    double first_answer = 0;
    const auto start = Clock::now();
    for (int i = 0; i < concurrent_calls; ++i) {
        vintrel::PageCommand command{
            "api_request",
            nlohmann::json{{"request",
                            {{"method", "GET"},
                             {"url", base + "/slow"},
                             {"headers", nlohmann::json::object()}}}},
            vintrel::CommandAnswer([&, start](const vintrel::CommandReply& reply) {
                const std::lock_guard lock(mutex);
                if (answered++ == 0) first_answer = seconds_since(start);
                failed += reply.ok ? 0 : 1;
                all_answered.notify_one();
            })};
        vintrel::command_dispatch(command);
    }
    const double dispatched = seconds_since(start);
    {
        std::unique_lock lock(mutex);
        all_answered.wait(lock, [&] { return answered == concurrent_calls; });
    }
    const double wall = seconds_since(start);
    done = true;
    sampler.join();
    std::printf("concurrency: %d calls at once to %s, server answers each after 500 ms\n",
                concurrent_calls, base.c_str());
    std::printf("  wall time        %.3f s (target under 1 s), %d failed\n", wall, failed);
    std::printf("  all dispatched after %.3f s, first answer after %.3f s\n", dispatched,
                first_answer);
    std::printf("  peak threads     %ld (whole process, sampler excluded)\n", peak_threads.load());
}

constexpr int large_rounds = 5;

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One large call: its time and the growth of peak memory over the start, in MB.
struct LargeSample {
    double seconds = 0;
    double peak_mb = 0;
    bool ok = false;
};

template <class Check>
LargeSample large_call(const std::string& url, Check&& check) {
    const long rss_before = status_field("VmRSS");
    reset_peak_memory();
    const auto start = Clock::now();
    const vintrel::CommandReply reply = call(url);
    LargeSample sample{seconds_since(start), 0, false};
    sample.peak_mb = static_cast<double>(status_field("VmHWM") - rss_before) / 1024.0;
    sample.ok = reply.ok && check(reply.parsed());
    return sample;
}

void print_rounds(const std::vector<LargeSample>& ours, const std::vector<double>& floor,
                  double body_mb) {
    std::vector<double> times;
    std::vector<double> peaks;
    int failed = 0;
    for (const auto& sample : ours) {
        times.push_back(sample.seconds);
        peaks.push_back(sample.peak_mb);
        failed += sample.ok ? 0 : 1;
    }
    for (std::size_t i = 0; i < ours.size(); ++i)
        std::printf("  round %zu: api_request %.3f s, floor %.3f s\n", i + 1, ours[i].seconds,
                    floor[i]);
    const double ours_median = median_of(times);
    const double floor_median = median_of(floor);
    std::printf("  median of %zu: api_request %.3f s, floor %.3f s, ratio %.2fx; %d failed\n",
                ours.size(), ours_median, floor_median, ours_median / floor_median, failed);
    const double peak = median_of(peaks);
    std::printf("  peak memory above start, median %.1f MB = %.2fx the body\n", peak,
                peak / body_mb);
}

// A 50 MB body is held for the page: the reply names it, and the bench takes it back out.
void large_body(const std::string& base) {
    CURLM* multi = curl_multi_init();
    std::vector<LargeSample> ours;
    std::vector<double> floor;
    for (int round = 0; round < large_rounds; ++round) {
        ours.push_back(large_call(base + "/large", [](const nlohmann::json& value) {
            const auto& held = value["heldBody"];
            if (!held.is_object()) return false;
            // Read back as the page does, slice after slice, so nothing stays held.
            const auto id = held["id"].get<std::string>();
            const auto size = held["bytes"].get<std::uint64_t>();
            std::uint64_t read = 0;
            while (auto slice = vintrel::ReplyBodyStore::shared().take(id, read)) {
                read += slice->size();
                if (read >= size) break;
            }
            return read == size;
        }));
        floor.push_back(bare_multi_download(multi, base + "/large", large_body_size));
    }
    curl_multi_cleanup(multi);
    const double body_mb = static_cast<double>(large_body_size) / (1024.0 * 1024.0);
    std::printf(
        "large body: one %.0f MB JSON body, held for the page; floor: a bare multi-loop "
        "download into memory\n",
        body_mb);
    print_rounds(ours, floor, body_mb);
}

// A body over the reply bound goes to a file of the kept-body store as it arrives.
void kept_body(const std::string& base) {
    char folder[] = "/tmp/vintrel-bench-kept-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    if (auto failure = vintrel::KeptBodyStore::open_shared(std::string(folder) + "/kept")) {
        std::printf("kept body: no store (%s)\n", failure->c_str());
        return;
    }
    CURLM* multi = curl_multi_init();
    const std::string floor_file = std::string(folder) + "/floor";
    std::vector<LargeSample> ours;
    std::vector<double> floor;
    for (int round = 0; round < large_rounds; ++round) {
        ours.push_back(large_call(base + "/kept", [](const nlohmann::json& value) {
            return value.contains("keptBody");
        }));
        const int fd = ::open(floor_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        floor.push_back(bare_multi_download(multi, base + "/kept", kept_body_size, fd));
        if (fd >= 0) ::close(fd);
    }
    curl_multi_cleanup(multi);
    vintrel::KeptBodyStore::close_shared();
    std::filesystem::remove_all(folder);
    std::printf(
        "kept body: one %.0f MB JSON body over the reply bound, kept on disk; floor: a "
        "bare multi-loop download into a file in the same folder\n",
        static_cast<double>(kept_body_size) / 1e6);
    print_rounds(ours, floor, static_cast<double>(kept_body_size) / (1024.0 * 1024.0));
}

}  // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    int ports[3] = {0, 0, 0};
    const pid_t servers = start_servers(ports);
    large_body("http://127.0.0.1:" + std::to_string(ports[0]));
    kept_body("http://127.0.0.1:" + std::to_string(ports[0]));
    overhead("http://127.0.0.1:" + std::to_string(ports[1]));
    concurrency("http://127.0.0.1:" + std::to_string(ports[2]));
    // With a host name libcurl resolves on short-lived threads of its own.
    concurrency("http://localhost:" + std::to_string(ports[2]));
    kill(servers, SIGTERM);
    waitpid(servers, nullptr, 0);
    return 0;
}

// One program per profile: the lock on the data folder, and the request by which a later start
// has the running program show its window.
#include "profile_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A start that is answered never waits this long; one that must give up waits all of it.
constexpr auto patience = 10s;
constexpr auto short_patience = 300ms;

// Shows "the window": notes the startup id each request carries, and answers.
class Windows {
  public:
    PresentHandler handler() {
        return [this](std::unique_ptr<PresentRequest> request) {
            const std::lock_guard lock(mutex_);
            shown_.push_back(request->startup_id());
            request->answer();
        };
    }
    std::vector<std::string> shown() {
        const std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

class Profiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("vintrel-profiles-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    [[nodiscard]] fs::path profile(const std::string& name) const {
        return root_ / name / "vintrel";
    }
    fs::path root_;
};

TEST_F(Profiles, ALaterStartHasTheRunningProgramShowItsWindowAndRunsNot) {
    auto first = claim_profile(profile("a"), "", patience);
    ASSERT_EQ(first.state, ProfileState::ours) << first.note;
    ASSERT_TRUE(first.listener) << first.note;
    EXPECT_EQ(fs::status(profile("a") / "profile.lock").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    Windows windows;
    first.listener->serve(windows.handler());

    auto second = claim_profile(profile("a"), "desktop-7_TIME42", patience);
    EXPECT_EQ(second.state, ProfileState::shown_elsewhere) << second.note;
    EXPECT_FALSE(second.lock.valid());
    EXPECT_FALSE(second.listener);
    // The same folder by another name is the same profile.
    fs::create_directory_symlink(root_ / "a", root_ / "link");
    EXPECT_EQ(claim_profile(root_ / "link" / "vintrel", "", patience).state,
              ProfileState::shown_elsewhere);
    EXPECT_EQ(windows.shown(), (std::vector<std::string>{"desktop-7_TIME42", ""}));
}

TEST_F(Profiles, ProgramsOnDifferentProfilesBothRun) {
    auto a = claim_profile(profile("a"), "", patience);
    auto b = claim_profile(profile("b"), "", patience);
    EXPECT_EQ(a.state, ProfileState::ours) << a.note;
    EXPECT_EQ(b.state, ProfileState::ours) << b.note;
    EXPECT_TRUE(a.listener && b.listener) << a.note << b.note;
}

TEST_F(Profiles, AProgramThatShowsNothingIsGivenUpAndRunsOn) {
    auto first = claim_profile(profile("a"), "", patience);
    ASSERT_EQ(first.state, ProfileState::ours) << first.note;
    // Requests wait unread until the program serves them; then it drops one unanswered.
    for (const bool serving : {false, true}) {
        if (serving) first.listener->serve([](std::unique_ptr<PresentRequest>) {});
        const auto second = claim_profile(profile("a"), "", short_patience);
        EXPECT_EQ(second.state, ProfileState::unanswered) << serving;
        EXPECT_EQ(second.note, "another program runs on the profile in " + profile("a").string() +
                                   " and did not show its window");
    }
}

TEST_F(Profiles, AStartWhileTheProgramEndsRunsOnceItHasEnded) {
    auto first = claim_profile(profile("a"), "", patience);
    ASSERT_EQ(first.state, ProfileState::ours) << first.note;
    // An ending program stops listening first and lets go of its lock last.
    first.listener.reset();
    std::thread ending([&first] {
        std::this_thread::sleep_for(200ms);
        first.lock.reset();
    });
    const auto second = claim_profile(profile("a"), "", patience);
    ending.join();
    EXPECT_EQ(second.state, ProfileState::ours) << second.note;
}

TEST_F(Profiles, ALockLeftByAKilledProgramBlocksNothing) {
    fs::create_directories(profile("a"));
    const std::string lock_path = (profile("a") / "profile.lock").string();
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only calls that are safe after a fork: take the lock, say so, wait to be killed.
        const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) (void)::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other program took no lock";
    ::close(ready[0]);
    EXPECT_EQ(claim_profile(profile("a"), "", short_patience).state, ProfileState::unanswered);

    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    const auto next = claim_profile(profile("a"), "", patience);
    EXPECT_EQ(next.state, ProfileState::ours) << next.note;
    EXPECT_TRUE(next.listener) << next.note;
}

TEST_F(Profiles, WhereNoLockCanBeHadTheProgramRunsUnguardedAndSaysWhy) {
    fs::create_directories(profile("a") / "profile.lock");
    const auto claim = claim_profile(profile("a"), "", patience);
    EXPECT_EQ(claim.state, ProfileState::unguarded);
    EXPECT_EQ(claim.note, "no guard against a second program: cannot open " +
                              (profile("a") / "profile.lock").string() +
                              ": Is a directory (os error 21)");
}

// What the listener sends back to a client that sends `request`: its answer, or "" when it
// closes the connection without one.
std::string exchange(const std::string& address, const std::string& request) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::memcpy(&where.sun_path[1], address.data(), address.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), length) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        pollfd readable{fd, POLLIN, 0};
        char buffer[64];
        ssize_t got = 0;
        while (::poll(&readable, 1, 5000) == 1 && (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(got));
        // Closed with bytes of ours unread, the connection ends as reset.
        if (got < 0 && errno == ECONNRESET) got = 0;
        if (got != 0) answer = "<no end within 5 s>";
    }
    ::close(fd);
    return answer;
}

TEST(ProfileChannel, ServesOnlyRequestsOfThisProgramAndPassesOnlyFitStartupIds) {
    const std::string address = "vintrel-test-channel-" + std::to_string(::getpid());
    auto listener = ProfileListener::listen(address);
    ASSERT_TRUE(listener.ok()) << listener.error();
    EXPECT_FALSE(ProfileListener::listen(address).ok()) << "one listener per address";
    Windows windows;
    listener.value()->serve(windows.handler());

    const struct {
        std::string request;
        std::string answer;
    } cases[] = {
        {"present\n", "presented\n"},
        {"present id-1_TIME2\n", "presented\n"},
        {"present bad\x01id\n", "presented\n"},
        {"present " + std::string(300, 'i') + "\n", "presented\n"},
        {"hello\n", ""},
        {"presentx\n", ""},
        {"present", ""},  // the line never ends before the peer goes
        {std::string(600, 'p'), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exchange(address, c.request), c.answer) << c.request.substr(0, 40);
    }
    EXPECT_EQ(windows.shown(), (std::vector<std::string>{"", "id-1_TIME2", "", ""}));

    const auto soon = std::chrono::steady_clock::now() + 10s;
    EXPECT_EQ(ask_to_present(address, "id-2", soon), PresentOutcome::presented);
    EXPECT_EQ(windows.shown().back(), "id-2");
    EXPECT_EQ(ask_to_present(address + "-nobody", "", soon), PresentOutcome::unanswered);
}

}  // namespace
}  // namespace vintrel

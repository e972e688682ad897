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
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.hpp"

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

// The running program listens at a socket file in its folder, which only this user can enter;
// also when the folder's path is longer than a socket address holds.
TEST_F(Profiles, TheRunningProgramListensWhereOnlyItsUserCanReach) {
    const fs::path folders[] = {profile("a"), root_ / std::string(120, 'l') / "vintrel"};
    for (const auto& folder : folders) {
        auto first = claim_profile(folder, "", patience);
        ASSERT_EQ(first.state, ProfileState::ours) << first.note;
        ASSERT_TRUE(first.listener) << first.note;
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
        const auto socket = fs::symlink_status(folder / "profile.socket");
        EXPECT_EQ(socket.type(), fs::file_type::socket) << folder;
        EXPECT_EQ(socket.permissions(), fs::perms::owner_read | fs::perms::owner_write) << folder;
        Windows windows;
        first.listener->serve(windows.handler());
        EXPECT_EQ(claim_profile(folder, "id-3", patience).state, ProfileState::shown_elsewhere)
            << folder;
        EXPECT_EQ(windows.shown(), std::vector<std::string>{"id-3"}) << folder;
    }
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

TEST_F(Profiles, ALockAndASocketLeftByAKilledProgramBlockNothing) {
    fs::create_directories(profile("a"));
    const std::string lock_path = (profile("a") / "profile.lock").string();
    const std::string socket_path = (profile("a") / "profile.socket").string();
    sockaddr_un socket_address{};
    socket_address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof socket_address.sun_path);
    std::memcpy(socket_address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only calls that are safe after a fork: take the lock, listen, say so, wait to be
        // killed.
        const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 &&
            ::bind(listening, reinterpret_cast<const sockaddr*>(&socket_address),
                   sizeof socket_address) == 0 &&
            ::listen(listening, 1) == 0)
            (void)::write(ready[1], "x", 1);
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
    auto next = claim_profile(profile("a"), "", patience);
    ASSERT_EQ(next.state, ProfileState::ours) << next.note;
    ASSERT_TRUE(next.listener) << next.note;
    Windows windows;
    next.listener->serve(windows.handler());
    EXPECT_EQ(claim_profile(profile("a"), "", patience).state, ProfileState::shown_elsewhere);
}

// Runs `claim` as a user without the superuser's right to read any file: as the superuser,
// with the folder and what it holds handed to "nobody".
ProfileClaim as_plain_user(const fs::path& folder, const std::function<ProfileClaim()>& claim) {
    if (::geteuid() != 0) return claim();
    for (const auto& path : {folder, folder / "profile.lock"})
        EXPECT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
    EXPECT_EQ(::seteuid(65534), 0);
    auto claimed = claim();
    EXPECT_EQ(::seteuid(0), 0);
    return claimed;
}

// A lock file that cannot be used as one ends the start and is named; it is left as it was.
// A file that can be read is lock enough.
TEST_F(Profiles, ALockFileThatCannotBeOneEndsTheStartAndIsNamed) {
    const fs::path elsewhere = root_ / "elsewhere";
    std::ofstream(elsewhere) << "kept";
    const auto file_with = [](fs::perms perms) {
        return [perms](const fs::path& file) {
            std::ofstream{file};
            fs::permissions(file, perms);
        };
    };
    const struct {
        const char* what;
        std::function<void(const fs::path&)> place;
        ProfileState state;
        std::string reason;  // after "cannot use {file} as the profile's lock: "
        fs::file_type left;
    } cases[] = {
        {"a folder", [](const fs::path& file) { fs::create_directory(file); },
         ProfileState::unusable, "it is a folder", fs::file_type::directory},
        {"a link to a file", [&](const fs::path& file) { fs::create_symlink(elsewhere, file); },
         ProfileState::unusable, "it is a symbolic link", fs::file_type::symlink},
        {"a pipe", [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); },
         ProfileState::unusable, "it is a pipe", fs::file_type::fifo},
        {"a file without any permission", file_with(fs::perms::none), ProfileState::unusable,
         "Permission denied (os error 13)", fs::file_type::regular},
        {"a file with write permission only", file_with(fs::perms::owner_write), ProfileState::ours,
         "", fs::file_type::regular},
        {"a file with read permission only", file_with(fs::perms::owner_read), ProfileState::ours,
         "", fs::file_type::regular},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto folder = profile(std::to_string(n++));
        fs::create_directories(folder);
        const auto file = folder / "profile.lock";
        c.place(file);
        const auto claim = as_plain_user(folder, [&] { return claim_profile(folder, "", 1s); });
        EXPECT_EQ(claim.state, c.state) << c.what << ": " << claim.note;
        if (c.state == ProfileState::unusable) {
            EXPECT_EQ(claim.note,
                      "cannot use " + file.string() + " as the profile's lock: " + c.reason)
                << c.what;
        }
        EXPECT_EQ(fs::symlink_status(file).type(), c.left) << c.what;
    }
    std::ifstream kept(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// An exclusive lock over NFS needs a file opened for writing: the lock is held through one
// wherever the user may write the file.
TEST_F(Profiles, TheLockIsHeldThroughAFileOpenForWriting) {
    const auto claim = claim_profile(profile("a"), "", patience);
    ASSERT_EQ(claim.state, ProfileState::ours) << claim.note;
    const int flags = ::fcntl(claim.lock.get(), F_GETFL);
    ASSERT_GE(flags, 0);
    EXPECT_NE(flags & O_ACCMODE, O_RDONLY);
}

// A data folder that cannot be made ends the start with the folder and the real cause named.
TEST_F(Profiles, AFolderThatCannotBeMadeIsNamedWithItsCause) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to act as a user without the superuser's rights";
    const fs::path read_only = root_ / "read-only";
    fs::create_directory(read_only);
    ASSERT_EQ(::chown(read_only.c_str(), 65534, 65534), 0);
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path folder = read_only / "vintrel";
    ASSERT_EQ(::seteuid(65534), 0);
    const auto claim = claim_profile(folder, "", 1s);
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_EQ(claim.state, ProfileState::unusable) << claim.note;
    EXPECT_EQ(claim.note,
              "cannot create the folder " + folder.string() + ": Permission denied (os error 13)");
}

// A client of the listener at `path`, connected; not connected when nobody listens there.
class Client {
  public:
    explicit Client(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path, path.c_str(), path.string().size() + 1);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends `request`, then reads until the listener closes: its answer, or "" when it closes
    // without one.
    std::string exchange(const std::string& request) {
        if (!connected_ || ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
                               static_cast<ssize_t>(request.size()))
            return "<not sent>";
        std::string answer;
        pollfd readable{fd_, POLLIN, 0};
        char buffer[64];
        for (;;) {
            if (::poll(&readable, 1, 5000) != 1) return "<no end within 5 s>";
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0) {
                answer.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            // Closed with bytes of ours unread, the connection ends as reset.
            if (got == 0 || errno == ECONNRESET) return answer;
            return "<" + std::string(std::strerror(errno)) + ">";
        }
    }

    // Whether the listener has closed the connection, without waiting.
    [[nodiscard]] bool closed() const {
        pollfd readable{fd_, POLLIN, 0};
        return ::poll(&readable, 1, 0) == 1;
    }

  private:
    int fd_;
    bool connected_ = false;
};

using ProfileChannel = test::TempFolder;

TEST_F(ProfileChannel, ServesOnlyRequestsOfThisProgramAndPassesOnlyFitStartupIds) {
    const auto address = folder_ / "socket";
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
        EXPECT_EQ(Client(address).exchange(c.request), c.answer) << c.request.substr(0, 40);
    }
    EXPECT_EQ(windows.shown(), (std::vector<std::string>{"", "id-1_TIME2", "", ""}));

    // A start sends on only what the listener takes: an id too long is left out, and the
    // window is shown all the same.
    const auto soon = std::chrono::steady_clock::now() + 10s;
    for (const auto& id : {std::string("id-2"), std::string(640, 'i')}) {
        EXPECT_EQ(ask_to_present(address, id, soon), PresentOutcome::presented) << id.size();
        EXPECT_EQ(windows.shown().back(), id.size() > 256 ? "" : id);
    }
    EXPECT_EQ(ask_to_present(folder_ / "nobody", "", soon), PresentOutcome::unanswered);
}

// Connections that say nothing hold up no other: each waits on its own, and says its request
// when it will.
TEST_F(ProfileChannel, ConnectionsThatSayNothingHoldUpNoOther) {
    const auto address = folder_ / "socket";
    // Longer than this test waits for anything: no connection is dropped for its silence here.
    auto listener = ProfileListener::listen(address, std::chrono::minutes(1));
    ASSERT_TRUE(listener.ok()) << listener.error();
    Windows windows;
    listener.value()->serve(windows.handler());

    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < 9; ++i) silent.push_back(std::make_unique<Client>(address));
    EXPECT_EQ(Client(address).exchange("present id-4\n"), "presented\n");
    for (const auto& client : silent) {
        EXPECT_FALSE(client->closed()) << "a silent connection waits";
        EXPECT_EQ(client->exchange("present\n"), "presented\n");
    }
    EXPECT_EQ(windows.shown().size(), 10U);
}

}  // namespace
}  // namespace vintrel

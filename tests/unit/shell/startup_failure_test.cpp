// The three fatal start-up failures, seen from outside: exit status 101 and the
// report on standard error, with no window shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the program with the given extra environment and no display at all.
Outcome run(const char* program, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
            entry.starts_with("VINTREL_STARTUP_FAULT="))
            continue;
        env.push_back(entry);
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    char path_template[] = "/tmp/vintrel-startup-XXXXXX";
    int fd = mkstemp(path_template);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program_path(program);
    char* argv[] = {program_path.data(), nullptr};
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    std::ifstream in(path_template);
    std::stringstream text;
    text << in.rdbuf();
    outcome.err = text.str();
    std::remove(path_template);
    return outcome;
}

TEST(StartupFailure, ContextThreadCannotStart) {
    auto outcome = run(VINTREL_STARTUP_PROBE, {"VINTREL_STARTUP_FAULT=thread"});
    EXPECT_EQ(outcome.status, 101);
    EXPECT_NE(outcome.err.find("unable to create thread with 8MiB stack: Resource temporarily "
                               "unavailable (os error 11)"),
              std::string::npos)
        << outcome.err;
}

TEST(StartupFailure, ContextCreationFailsFatally) {
    auto outcome = run(VINTREL_STARTUP_PROBE, {"VINTREL_STARTUP_FAULT=context"});
    EXPECT_EQ(outcome.status, 101);
    const std::string line = "generated application context panicked during creation\n";
    ASSERT_EQ(line.size(), 55u);  // 54 characters and the line end
    // The thread's own report first, then the fixed line last.
    EXPECT_NE(outcome.err.find("thread 'gen-app-context' failed fatally"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(line)) << outcome.err;
    EXPECT_LT(outcome.err.find("gen-app-context"), outcome.err.find(line));
}

TEST(StartupFailure, ApplicationCannotBeBuiltWithoutADisplay) {
    // The real program, not the probe: with no display GTK cannot start.
    auto outcome = run(VINTREL_PROGRAM, {});
    EXPECT_EQ(outcome.status, 101);
    const std::string fixed = "failure while running the application";
    ASSERT_EQ(fixed.size(), 37u);
    EXPECT_NE(outcome.err.find(fixed + ": cannot open display"), std::string::npos) << outcome.err;
}

}  // namespace

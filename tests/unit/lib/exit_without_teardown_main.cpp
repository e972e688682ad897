// Test entry for suites that talk to a private session bus. GDBus keeps worker
// threads on that bus after the test has stopped it; ending without exit-time
// destructors keeps them from racing the process teardown.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // The bus helpers talk over pipes and sockets; a peer that has gone away must fail a write,
    // not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}

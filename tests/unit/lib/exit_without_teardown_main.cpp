// Test entry for suites that talk to a private session bus. GDBus keeps worker
// threads on that bus after the test has stopped it; ending without exit-time
// destructors keeps them from racing the process teardown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}

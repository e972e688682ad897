// A Secret Service stand-in for the end-to-end tests: takes the name on the session bus of
// DBUS_SESSION_BUS_ADDRESS, says "ready" on its output and never answers a call. Ends when its
// standard input closes or it is signalled.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "hanging_secret_service.hpp"

int main() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) {
        std::cerr << "DBUS_SESSION_BUS_ADDRESS is not set\n";
        return 2;
    }
    vintrel::test::HangingSecretService service(address);
    if (!service.ready()) {
        std::cerr << "could not take the name org.freedesktop.secrets\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    while (std::getchar() != EOF) {
    }
    std::fflush(nullptr);
    std::_Exit(0);  // the bus connection's threads need no teardown
}

// Saves CONTENT to PATH as the save_file command does, and prints the failure text: a save to
// watch from outside (under strace) in the tests.
#include <cstdio>

#include "save_file.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vintrel_save_probe PATH CONTENT\n", stderr);
        return 2;
    }
    const auto failure = vintrel::save_file(argv[1], argv[2]);
    if (!failure) return 0;
    std::fprintf(stderr, "%s\n", failure->c_str());
    return 1;
}

/*
 * Passes argv with its count, as one range, to run_app.
 */
#include "run_app.hpp"

int main(int argc, char** argv) { vintrel::run_app({argv, static_cast<std::size_t>(argc)}); }

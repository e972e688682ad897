#include "run_app.hpp"

int main() { vintrel::run_app(); }

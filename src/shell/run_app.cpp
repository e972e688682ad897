#include "run_app.hpp"

#include <cstdlib>
#include <iostream>

namespace vintrel {

void run_app() {
    std::cerr << "vintrel: the window is not built yet\n";
    std::exit(0);
}

}  // namespace vintrel

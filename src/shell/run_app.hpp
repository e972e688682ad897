#pragma once

namespace vintrel {

[[noreturn]] void run_app();

}  // namespace vintrel

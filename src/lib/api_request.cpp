#include "api_request.hpp"

namespace vintrel {

void start_api_request(PageCommand& command) { command.answer.reject("api_request is not available yet"); }

}  // namespace vintrel

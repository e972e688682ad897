#pragma once

#include <jsc/jsc.h>

#include <string_view>

#include "command_reply.hpp"

namespace vintrel {

// The envelope the page's bridge unwraps, {ok:true, value} or {ok:false, error}, built
// around the reply's own JSON without copying it into a larger text. A reply the script
// engine cannot read (text that is not UTF-8, or too large for it) becomes a failure
// naming the command, so no server text can leave the page's call unsettled or end the
// process. Never null; the caller owns the value.
JSCValue* reply_value(JSCContext* js, const CommandReply& reply, std::string_view command);

}  // namespace vintrel

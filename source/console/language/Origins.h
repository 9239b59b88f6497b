// Where the commands running now came from: typed (the prompt, the host), a
// key's bind, an alias, a script, or a remote client; and which origins a
// command or variable refuses. Internal to the library.
#pragma once

#include <string>

namespace vorlik {

class CVar;

// While one lives, the commands that run on this thread come (also) from
// `origin` (an ORIGIN_* bit); the chain keeps every step, so a bind that
// runs an alias that runs a script is all three.
class OriginScope {
public:
    explicit OriginScope(unsigned origin);
    ~OriginScope();
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    unsigned outer_;
};

// Every origin of the command running now (ORIGIN_TYPED when nothing else).
unsigned originChain();

// Refuses these origins to the name (a function's call, a variable's
// assignment); 0 refuses none. Names as registered.
void refuseOrigins(const std::string& name, unsigned origins);
// A remote client may call this function although it is not CVAR_REMOTE
// (the host allowed it: the bind commands).
void allowRemote(const std::string& name, bool allow);

// Why the running command may not call or assign this, or "" when it may.
std::string callRefused(const CVar* function);
std::string assignRefused(const CVar* variable);

} // namespace vorlik

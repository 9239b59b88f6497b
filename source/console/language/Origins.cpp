/*
 * Decides whether a function may be called, or a variable assigned, from where the running command
 * came from. Each OriginScope adds its bit to a per-thread mask while it lives, so nested origins
 * accumulate, and a check compares that mask with the bits refused for the name. The rules are
 * shared between threads under one lock. A check returns an error line, or an empty string when
 * nothing refuses.
 */
#include "language/Origins.h"

#include "language/RemoteOrigin.h"

#include <vorlik/CVar.h>
#include <vorlik/ConsoleTypes.h>

#include <map>
#include <mutex>
#include <set>

namespace vorlik {

namespace {

thread_local unsigned gOrigins = 0;

// Set by the host on its thread; read by whichever thread runs commands.
std::mutex gRulesLock;
std::map<std::string, unsigned>& refusals() {
    static std::map<std::string, unsigned> r;
    return r;
}
std::set<std::string>& remoteAllowed() {
    static std::set<std::string> r;
    return r;
}

unsigned refusedTo(const std::string& name) {
    std::lock_guard<std::mutex> hold(gRulesLock);
    auto r = refusals().find(name);
    return r != refusals().end() ? r->second : 0;
}

const char* originName(unsigned bit) {
    switch (bit) {
    case ORIGIN_BIND:
        return "a key's bind";
    case ORIGIN_ALIAS:
        return "an alias";
    case ORIGIN_SCRIPT:
        return "a script";
    case ORIGIN_REMOTE:
        return "a remote client";
    default:
        return "the prompt";
    }
}

std::string refusedLine(const std::string& name) {
    const unsigned hit = refusedTo(name) & originChain();
    // One line names one origin, the highest refused bit from ORIGIN_REMOTE down, even when
    // several are refused.
    for (unsigned bit = ORIGIN_REMOTE; bit; bit >>= 1)
        if (hit & bit)
            return "Error: " + name + " is not allowed from " + originName(bit);
    return std::string();
}

} // namespace

OriginScope::OriginScope(unsigned origin) : outer_(gOrigins) {
    gOrigins |= origin;
}

// Restores the saved mask instead of clearing the bit, which an enclosing scope may also have set.
// Scopes must therefore end in reverse order, on their own thread.
OriginScope::~OriginScope() {
    gOrigins = outer_;
}

unsigned originChain() {
    unsigned chain = gOrigins | (remoteOrigin() ? ORIGIN_REMOTE : 0u);
    // ORIGIN_TYPED stands only when no other origin does.
    return chain ? chain : ORIGIN_TYPED;
}

void refuseOrigins(const std::string& name, unsigned origins) {
    std::lock_guard<std::mutex> hold(gRulesLock);
    // Replaces the name's earlier mask; 0 lifts its refusals.
    refusals()[name] = origins;
}

void allowRemote(const std::string& name, bool allow) {
    std::lock_guard<std::mutex> hold(gRulesLock);
    if (allow)
        remoteAllowed().insert(name);
    else
        remoteAllowed().erase(name);
}

std::string callRefused(const CVar* function) {
    if (!mayCall(function)) {
        // Released before refusedLine, which locks the same non-recursive mutex. An allowed name
        // must still pass the per-origin rules.
        std::lock_guard<std::mutex> hold(gRulesLock);
        if (!remoteAllowed().count(function->name))
            return remoteRefusedLine(function->name);
    }
    return refusedLine(function->name);
}

std::string assignRefused(const CVar* variable) {
    if (!mayAssign(variable))
        return remoteRefusedLine(variable->name);
    return refusedLine(variable->name);
}

} // namespace vorlik

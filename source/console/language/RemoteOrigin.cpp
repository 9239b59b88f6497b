#include "language/RemoteOrigin.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

namespace vorlik {

namespace {
// Per thread: a remote command runs on the console's thread, and a line
// another thread runs meanwhile is never the remote client's.
thread_local const std::string* gRemotePeer = nullptr;
} // namespace

RemoteOrigin::RemoteOrigin(std::string peer) : peer_(std::move(peer)), outer_(gRemotePeer) {
    gRemotePeer = &peer_;
}

RemoteOrigin::~RemoteOrigin() {
    gRemotePeer = outer_;
}

const std::string* remoteOrigin() {
    return gRemotePeer;
}

const char* remoteCommandPeer() {
    return gRemotePeer ? gRemotePeer->c_str() : nullptr;
}

bool mayCall(const CVar* function) {
    return !gRemotePeer || (function->flags() & CVAR_REMOTE) != 0;
}

bool mayAssign(const CVar* variable) {
    return !gRemotePeer || (variable->flags() & CVAR_LOCAL) == 0;
}

std::string remoteRefusedLine(const std::string& name) {
    return "Error: " + name + " is not allowed from a remote client";
}

} // namespace vorlik

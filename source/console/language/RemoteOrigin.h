// Where the command running now came from: the console's own prompt and host,
// or a remote client; and what a remote command may reach. Internal to the
// library.
#pragma once

#include <string>

namespace vorlik {

class CVar;

// While one lives, the commands that run on this thread are a remote client's.
class RemoteOrigin {
public:
    explicit RemoteOrigin(std::string peer);
    ~RemoteOrigin();
    RemoteOrigin(const RemoteOrigin&) = delete;
    RemoteOrigin& operator=(const RemoteOrigin&) = delete;

private:
    std::string peer_;
    const std::string* outer_;
};

// The remote client whose command runs now, or null for a local one.
const std::string* remoteOrigin();

// A remote command calls only functions declared CVAR_REMOTE, and assigns no
// variable declared CVAR_LOCAL; a local one reaches everything.
bool mayCall(const CVar* function);
bool mayAssign(const CVar* variable);

std::string remoteRefusedLine(const std::string& name); // the error line for either

} // namespace vorlik

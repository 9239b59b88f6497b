// The context the console built its GL objects for, and whether it is still
// the current one: a host that destroys its context and makes another,
// without releaseContext and restoreContext, hands the console a context in
// which its names mean nothing, or name the host's own objects. Internal to
// the library.
#pragma once

#include "renderers/CurrentContext.h"

namespace vorlik {
namespace renderers {

class ContextWatch {
public:
    enum class State {
        Same,        // the context built for (or the platform cannot say)
        Changed,     // another context is current
        NoneCurrent, // no context is current: nothing can be drawn
    };
    void watch();                     // the current context is the one built for; needs it current
    State state() const;              // one call into the platform, one into the GL
    void forget(bool contextCurrent); // stops watching; the mark goes with its context current

private:
    ContextApi api_ = ContextApi::First; // the way the context was found current
    const void* handle_ = nullptr;
    void* mark_ = nullptr;
    bool watching_ = false;
};

} // namespace renderers
} // namespace vorlik

#include "renderers/ContextWatch.h"

#include "renderers/GLRenderers.h"

namespace vorlik {
namespace renderers {

namespace {

bool hasSyncs(const ContextInfo& c) {
    return c.es ? c.major >= 3 : c.major * 10 + c.minor >= 32;
}

ContextApi other(ContextApi api) {
    return api == ContextApi::First ? ContextApi::Second : ContextApi::First;
}

} // namespace

void ContextWatch::watch() {
    findContextApis();
    api_ = ContextApi::First;
    handle_ = currentContext(api_);
    if (!handle_) {
        api_ = ContextApi::Second;
        handle_ = currentContext(api_);
    }
    // With no handle to compare, a mark alone cannot tell a new context from
    // none at all, so there is none.
    mark_ = handle_ ? markContext(hasSyncs(detectContext())) : nullptr;
    watching_ = true;
}

// Asked first of the way the context was found current; only when that way
// has none current is the other asked (a host that moved from GLX to EGL).
ContextWatch::State ContextWatch::state() const {
    if (!watching_ || !handle_)
        return State::Same;
    const void* now = currentContext(api_);
    if (now == handle_)
        return mark_ && !knowsMark(mark_) ? State::Changed : State::Same;
    if (now || currentContext(other(api_)))
        return State::Changed;
    return State::NoneCurrent;
}

void ContextWatch::forget(bool contextCurrent) {
    if (mark_ && contextCurrent)
        dropMark(mark_);
    mark_ = nullptr;
    handle_ = nullptr;
    watching_ = false;
}

} // namespace renderers
} // namespace vorlik

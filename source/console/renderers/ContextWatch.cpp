#include "renderers/ContextWatch.h"

#include "renderers/GLRenderers.h"

namespace vorlik {
namespace renderers {

namespace {

bool hasSyncs(const ContextInfo& c) {
    return c.es ? c.major >= 3 : c.major * 10 + c.minor >= 32;
}

} // namespace

void ContextWatch::watch() {
    handle_ = currentContext();
    // With no handle to compare, a mark alone cannot tell a new context from
    // none at all, so there is none.
    mark_ = handle_.none() ? nullptr : markContext(hasSyncs(detectContext()));
    watching_ = true;
}

ContextWatch::State ContextWatch::state() const {
    if (!watching_ || handle_.none())
        return State::Same;
    const ContextHandle now = currentContext();
    if (now.none())
        return State::NoneCurrent;
    if (now != handle_ || (mark_ && !knowsMark(mark_)))
        return State::Changed;
    return State::Same;
}

void ContextWatch::forget(bool contextCurrent) {
    if (mark_ && contextCurrent)
        dropMark(mark_);
    mark_ = nullptr;
    handle_ = ContextHandle();
    watching_ = false;
}

} // namespace renderers
} // namespace vorlik

// The current context in a page: emscripten's WebGL handle. Emscripten never
// hands a handle out twice, so no mark is needed.
#include "renderers/CurrentContext.h"

#include <emscripten/html5.h>

#include <cstdint>

namespace vorlik {
namespace renderers {

void findContextApis() {}

const void* currentContext(ContextApi api) {
    if (api != ContextApi::First)
        return nullptr;
    return reinterpret_cast<const void*>(
        static_cast<std::intptr_t>(emscripten_webgl_get_current_context()));
}

void* markContext(bool) {
    return nullptr;
}

bool knowsMark(void*) {
    return true;
}

void dropMark(void*) {}

} // namespace renderers
} // namespace vorlik

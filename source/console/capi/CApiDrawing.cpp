// The C interface's drawing, in the console library: render, and the
// software console that draws into the host's pixels.
#include "capi/CApiHandle.h"

#include <cstdint>

namespace {

bool usable(const vorlik_console* c) {
    return c && c->console && c->console == vorlik::gConsole;
}

vorlik::SoftwareRenderer* softwareOf(vorlik_console* c) {
    return usable(c) ? static_cast<vorlik::SoftwareRenderer*>(c->software.get()) : nullptr;
}

bool validTarget(const unsigned char* pixels, int width, int height, int stride) {
    return pixels && width > 0 && height > 0 && stride >= width * 4;
}

} // namespace

extern "C" {

void vorlik_render(vorlik_console* c) {
    if (usable(c))
        c->console->render();
}

vorlik_console* vorlik_create_software(unsigned char* pixels, int width, int height, int stride,
                                       int font_size, float overlay) {
    if (vorlik::gConsole || !validTarget(pixels, width, height, stride))
        return nullptr;
    auto* handle = new vorlik_console;
    auto* software = new vorlik::SoftwareRenderer;
    handle->software.reset(software);
    // The target first: the console's own size cells start at its viewport.
    software->setTarget(pixels, width, height, stride, true, vorlik::SoftwareRenderer::Mode::Layer);
    handle->console = new vorlik::Console(nullptr, nullptr, font_size, overlay, software);
    return handle;
}

int vorlik_set_software_target(vorlik_console* c, unsigned char* pixels, int width, int height,
                               int stride) {
    vorlik::SoftwareRenderer* software = softwareOf(c);
    if (!software || !validTarget(pixels, width, height, stride))
        return 0;
    software->setTarget(pixels, width, height, stride, true, vorlik::SoftwareRenderer::Mode::Layer);
    return 1;
}

} // extern "C"

// vorlik: the Direct3D 11 renderer, a ConsoleFrame drawn with the host's device and context.
//
// Index
//   - D3D11Renderer  the console's renderer on Direct3D 11 (Windows)
//
// A Renderer (Renderer.h): give it to the console's constructor and call
// render() with the render target bound, after the scene, as the GL hosts do;
// or draw frames built with Console::buildFrame yourself. It draws into the
// first render target bound on the context, over what is there, in the
// viewport the context has (its first), and leaves the context's state as it
// found it: the input assembler, the vertex and pixel shaders with their
// constant buffer, resource and sampler in slot 0, the rasteriser state, the
// viewports and scissor rectangles, the blend and depth-stencil states.
#pragma once

#include <vorlik/Renderer.h>

#include <memory>

struct ID3D11Device;
struct ID3D11DeviceContext;

namespace vorlik {

class D3D11Renderer : public Renderer {
public:
    // The device and its immediate context, not owned: they must outlive the
    // renderer or come before release(). The shaders are compiled here.
    D3D11Renderer(ID3D11Device* device, ID3D11DeviceContext* context);
    ~D3D11Renderer() override;
    D3D11Renderer(const D3D11Renderer&) = delete;
    D3D11Renderer& operator=(const D3D11Renderer&) = delete;

    // A device removed or made anew: release() lets go of everything the
    // renderer made; restore() makes it again on the device given.
    bool restore(ID3D11Device* device, ID3D11DeviceContext* context); // false: no shaders
    void release();
    bool ready() const;

    void viewport(int viewport[4]) override; // the context's first viewport, from the bottom left
    void draw(const ConsoleFrame& frame) override;
    void atlasChanged(const GlyphAtlas& atlas) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vorlik

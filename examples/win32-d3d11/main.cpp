// vorlik-d3d11-demo: how a Win32 program that draws with Direct3D 11 embeds
// the console, step by step. The window, the device and the swapchain are the
// program's; the console draws with vorlik::D3D11Renderer on the program's
// device, last in every frame, over the examples' triangle (examples/common/,
// its corners in pixels, filled here by two small shaders). The window's
// messages reach the console through Win32Keys.cpp.
#include "Win32Keys.h"

#include <vorlik/Console.h>
#include <vorlik/D3D11Renderer.h>

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoVariables.h"

#include <d3d11.h>
#include <d3dcompiler.h>
#include <windows.h>

#include <cstdio>
#include <memory>

using namespace vorlik;

namespace {

const int kFontSize = 12;
const wchar_t kTitle[] = L"Vorlik Direct3D 11 Demo";

template <class T> void releaseCom(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}

// What the program draws with: its device, the window's swapchain and the
// view of its back buffer.
struct Graphics {
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    ID3D11RenderTargetView* target = nullptr;
    int width = 0, height = 0;
} gGraphics;

bool gClosing = false; // set when the window goes: nothing more reaches the console

// ---- the device and the swapchain ----------------------------------------

bool makeTarget() {
    ID3D11Texture2D* back = nullptr;
    if (FAILED(gGraphics.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                              reinterpret_cast<void**>(&back))))
        return false;
    const bool ok =
        SUCCEEDED(gGraphics.device->CreateRenderTargetView(back, nullptr, &gGraphics.target));
    back->Release();
    return ok;
}

// A hardware device where there is one, else WARP, Direct3D's software device.
bool makeDevice(HWND window) {
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferCount = 1;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.OutputWindow = window;
    desc.SampleDesc.Count = 1;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP})
        if (SUCCEEDED(D3D11CreateDeviceAndSwapChain(
                nullptr, type, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &desc,
                &gGraphics.swapChain, &gGraphics.device, nullptr, &gGraphics.context)))
            return makeTarget();
    return false;
}

// The back buffer follows the window's client area; the view goes first, as
// ResizeBuffers wants no reference to the old buffers.
void resize(int width, int height) {
    if (!gGraphics.swapChain || width <= 0 || height <= 0)
        return;
    releaseCom(gGraphics.target);
    gGraphics.swapChain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0);
    makeTarget();
    gGraphics.width = width;
    gGraphics.height = height;
}

void dropDevice() {
    releaseCom(gGraphics.target);
    releaseCom(gGraphics.swapChain);
    releaseCom(gGraphics.context);
    releaseCom(gGraphics.device);
}

// ---- the scene: the examples' triangle -----------------------------------

const char kSceneShaders[] = R"(
struct Corner { float2 position : POSITION; float4 colour : COLOR; };
struct Pixel { float4 position : SV_Position; float4 colour : COLOR; };
Pixel vs(Corner c) { Pixel p; p.position = float4(c.position, 0.0, 1.0); p.colour = c.colour; return p; }
float4 ps(Pixel p) : SV_Target { return p.colour; }
)";

struct Vertex {
    float x, y;
    unsigned char rgba[4];
};

class Scene {
public:
    bool create(ID3D11Device* device) {
        ID3DBlob* vs = compile("vs", "vs_4_0");
        ID3DBlob* ps = compile("ps", "ps_4_0");
        const D3D11_INPUT_ELEMENT_DESC layout[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0}};
        D3D11_BUFFER_DESC buffer{};
        buffer.ByteWidth = sizeof(Vertex) * 3;
        buffer.Usage = D3D11_USAGE_DEFAULT;
        buffer.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        const bool ok = vs && ps &&
                        SUCCEEDED(device->CreateVertexShader(
                            vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &vertexShader)) &&
                        SUCCEEDED(device->CreatePixelShader(
                            ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &pixelShader)) &&
                        SUCCEEDED(device->CreateInputLayout(layout, 2, vs->GetBufferPointer(),
                                                            vs->GetBufferSize(), &inputLayout)) &&
                        SUCCEEDED(device->CreateBuffer(&buffer, nullptr, &corners));
        releaseCom(vs);
        releaseCom(ps);
        return ok;
    }

    // The corners come in pixels from the top left; the vertex shader takes
    // them in clip space. Listed clockwise, the side Direct3D draws.
    void draw(ID3D11DeviceContext* context, int width, int height, float size) {
        const auto flat = demo::flatTriangle(width, height, size);
        Vertex v[3];
        const int order[3] = {0, 2, 1}; // top, bottom right, bottom left
        for (int i = 0; i < 3; ++i) {
            const demo::FlatCorner& c = flat[order[i]];
            v[i] = {c.x / width * 2.0f - 1.0f, 1.0f - c.y / height * 2.0f, {c.r, c.g, c.b, 255}};
        }
        context->UpdateSubresource(corners, 0, nullptr, v, 0, 0);
        const UINT stride = sizeof(Vertex), offset = 0;
        context->IASetInputLayout(inputLayout);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->IASetVertexBuffers(0, 1, &corners, &stride, &offset);
        context->VSSetShader(vertexShader, nullptr, 0);
        context->PSSetShader(pixelShader, nullptr, 0);
        context->Draw(3, 0);
    }

    void destroy() {
        releaseCom(corners);
        releaseCom(inputLayout);
        releaseCom(pixelShader);
        releaseCom(vertexShader);
    }

private:
    static ID3DBlob* compile(const char* entry, const char* target) {
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        D3DCompile(kSceneShaders, sizeof kSceneShaders - 1, "scene", nullptr, nullptr, entry,
                   target, 0, 0, &code, &errors);
        if (errors) {
            std::fprintf(stderr, "vorlik-d3d11-demo: %s\n",
                         static_cast<const char*>(errors->GetBufferPointer()));
            errors->Release();
        }
        return code;
    }

    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ID3D11InputLayout* inputLayout = nullptr;
    ID3D11Buffer* corners = nullptr;
} gScene;

// One frame: the scene, then the console over it in the same viewport.
void display() {
    ID3D11DeviceContext* context = gGraphics.context;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const D3D11_VIEWPORT viewport{0.0f, 0.0f, float(gGraphics.width), float(gGraphics.height),
                                  0.0f, 1.0f};
    context->OMSetRenderTargets(1, &gGraphics.target, nullptr);
    context->RSSetViewports(1, &viewport);
    context->ClearRenderTargetView(gGraphics.target, black);
    gScene.draw(context, gGraphics.width, gGraphics.height, demo::triangleSize());

    // Step 4: let the console draw last, with the back buffer bound. While
    // closed it draws nothing: the scene shows.
    gConsole->render();
    gGraphics.swapChain->Present(1, 0);
}

// ---- the window -----------------------------------------------------------

// The console sees each message first; Escape, which it leaves to the host,
// closes the window; closing it ends the loop, and the clean-up saves.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!gClosing && win32::consoleMessage(window, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            DestroyWindow(window);
        return 0;
    case WM_SIZE:
        resize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        gClosing = true;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND makeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VorlikD3D11Demo";
    RegisterClassW(&wc);
    RECT frame{0, 0, 800, 600}; // the client area the other examples have
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(wc.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, 300, 50,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

// Messages first, then a frame, until the window is gone.
void run() {
    bool firstFrame = true;
    for (;;) {
        for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
            if (m.message == WM_QUIT)
                return;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        display();
        if (firstFrame) { // what a test waits for before it types
            std::printf("vorlik-d3d11-demo: first frame presented\n");
            std::fflush(stdout);
            firstFrame = false;
        }
    }
}

} // namespace

int main() {
    // Step 1: the window, the device and its swapchain come first; the
    // console's renderer is made on that device.
    HWND window = makeWindow();
    if (!window || !makeDevice(window) || !gScene.create(gGraphics.device)) {
        std::fprintf(stderr, "vorlik-d3d11-demo: no Direct3D 11 device for the window\n");
        return 1;
    }
    RECT client;
    GetClientRect(window, &client);
    resize(client.right, client.bottom);

    // Step 2: the renderer (its shaders are compiled now; it must outlive the
    // console), then the console, then extended mode. The console sets
    // gConsole, loads "cvar.ini" and starts open, sliding in.
    std::unique_ptr<D3D11Renderer> renderer(new D3D11Renderer(gGraphics.device, gGraphics.context));
    if (!renderer->ready()) {
        std::fprintf(stderr, "vorlik-d3d11-demo: the console's shaders did not compile\n");
        return 1;
    }
    new Console(nullptr, nullptr, kFontSize, 0.75f, renderer.get());
    demo::registerFunctions(); // "add", the demo's own function
    gConsole->enableExtendedMode();
    demo::registerTypedCommand(); // "spawn", checked and completed by the console

    // The banner, the help and the tips.
    demo::showStartUpText(demo::StartUpText{"Direct3D 11"});

    // Step 3: show the window; from now on its messages reach the console
    // (windowProcedure). The toggle key is never typed.
    ShowWindow(window, SW_SHOW);
    run();

    // Step 5: clean up in reverse. Deleting the console is what writes
    // "cvar.ini"; the renderer goes after it, the device last.
    delete gConsole;
    renderer.reset();
    gScene.destroy();
    dropDevice();
    return 0;
}

// The Direct3D 11 example as a real program: started in a fresh folder, its
// window found by its title, driven by the messages a keyboard makes (the
// key left of 1 by its scan code, text as WM_CHAR in UTF-16), closed as a
// user closes it; judged by the "cvar.ini" it leaves, by the line it prints
// once its first frame is presented, and by its window's pixels.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const char kTitle[] = "Vorlik Direct3D 11 Demo";
const char kPresented[] = "vorlik-d3d11-demo: first frame presented";

// A cross build names the example by its path on the build machine; Wine
// shows that machine's root as drive Z:.
std::string examplePath() {
    std::string path = VORLIK_D3D11_DEMO_EXE;
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK findWindow(HWND window, LPARAM data) {
    Found* found = reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    if (process != found->process || std::string(title) != kTitle)
        return TRUE;
    found->window = window;
    return FALSE;
}

// A key as the keyboard and TranslateMessage make it: the press (the scan
// code in bits 16 to 23), the character it types, if any, and the release
// (with its previous state and transition bits). Sent, not posted: each
// message is handled before the next, in this order, and the example's own
// TranslateMessage adds nothing to messages it never dequeued.
void pressKey(HWND window, WPARAM virtualKey, UINT scanCode, wchar_t typed) {
    const LPARAM lParam = 1 | (LPARAM(scanCode) << 16);
    SendMessageW(window, WM_KEYDOWN, virtualKey, lParam);
    if (typed)
        SendMessageW(window, WM_CHAR, typed, lParam);
    SendMessageW(window, WM_KEYUP, virtualKey, lParam | (LPARAM(3) << 30));
}

void sendText(HWND window, const std::wstring& utf16) {
    for (wchar_t unit : utf16)
        SendMessageW(window, WM_CHAR, unit, 1);
}

// The window's client area as GDI copies it from the screen, top row first,
// 0x00RRGGBB each.
std::vector<unsigned> clientPixels(HWND window, int* width, int* height) {
    RECT r;
    GetClientRect(window, &r);
    *width = r.right;
    *height = r.bottom;
    std::vector<unsigned> pixels(static_cast<std::size_t>(r.right) * r.bottom);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = r.right;
    info.bmiHeader.biHeight = -r.bottom; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

class D3D11DemoTest : public TempDirTest {
protected:
    void TearDown() override {
        if (child.hProcess) {
            if (WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(child.hProcess, 99);
            CloseHandle(child.hProcess);
            CloseHandle(child.hThread);
        }
        TempDirTest::TearDown();
    }

    // The example in the temporary folder, its output in "demo.out".
    bool start() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE out = CreateFileA("demo.out", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            return false;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = si.hStdError = out;
        std::string command = "\"" + examplePath() + "\"";
        const BOOL ok = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                       nullptr, &si, &child);
        CloseHandle(out);
        return ok != FALSE;
    }

    // Its window, once the first frame is on it; null if the example ended
    // or a minute went by first.
    HWND windowWithAFrame() {
        for (int i = 0; i < 1200; ++i) {
            if (WaitForSingleObject(child.hProcess, 50) == WAIT_OBJECT_0)
                return nullptr;
            Found found{child.dwProcessId, nullptr};
            EnumWindows(findWindow, reinterpret_cast<LPARAM>(&found));
            if (found.window && readFile("demo.out").find(kPresented) != std::string::npos)
                return found.window;
        }
        return nullptr;
    }

    DWORD exitCode() {
        if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0)
            return 124;
        DWORD code = 1;
        GetExitCodeProcess(child.hProcess, &code);
        return code;
    }

    PROCESS_INFORMATION child{};
};

const UINT kToggleScan = 0x29, kEnterScan = 0x1c;

TEST_F(D3D11DemoTest, TogglesTypesAndSavesWhenItsWindowCloses) {
    ASSERT_TRUE(start()) << "could not start " << examplePath();
    HWND window = windowWithAFrame();
    ASSERT_NE(window, nullptr) << "no window \"" << kTitle << "\" with a frame; its output:\n"
                               << readFile("demo.out");
    // The console starts open: the toggle closes it, and text typed while it
    // is closed is the host's; the toggle opens it again, and is not typed.
    pressKey(window, VK_OEM_3, kToggleScan, L'`');
    sendText(window, L"x");
    pressKey(window, VK_OEM_3, kToggleScan, L'`');
    // U+1F600 comes as two UTF-16 units, joined into one character.
    sendText(window, L"player.name = Anna \xd83d\xde00");
    pressKey(window, VK_RETURN, kEnterScan, L'\r');
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(exitCode(), 0u) << readFile("demo.out");
    EXPECT_NE(readFile("cvar.ini").find("\n4 player.name Anna\\20\\f0\\9f\\98\\80\n"),
              std::string::npos)
        << readFile("cvar.ini") << "the commands entered:\n"
        << readFile("console_history.txt");
}

TEST_F(D3D11DemoTest, SavesOnEscape) {
    ASSERT_TRUE(start());
    HWND window = windowWithAFrame();
    ASSERT_NE(window, nullptr) << readFile("demo.out");
    sendText(window, L"triangle.size = 2");
    pressKey(window, VK_RETURN, kEnterScan, L'\r');
    pressKey(window, VK_ESCAPE, 0x01, 27);
    EXPECT_EQ(exitCode(), 0u) << readFile("demo.out");
    EXPECT_NE(readFile("cvar.ini").find("2 triangle.size 2.000000\n"), std::string::npos)
        << readFile("cvar.ini");
}

// What the window shows, as GDI reads it back from the screen: the
// triangle's green and blue corners below the console's band, and the band,
// drawn over the black background, across the top right.
struct Shown {
    bool green = false, blue = false, band = false;
};

Shown shownIn(HWND window) {
    int w = 0, h = 0;
    const std::vector<unsigned> pixels = clientPixels(window, &w, &h);
    Shown shown;
    if (w < 20 || h < 20)
        return shown;
    for (unsigned p : pixels) {
        const unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        shown.green = shown.green || (g > 200 && r < 60 && b < 60);
        shown.blue = shown.blue || (b > 200 && r < 60 && g < 60);
    }
    shown.band = (pixels[static_cast<std::size_t>(h / 4) * w + w - 10] & 0xffffff) != 0;
    return shown;
}

TEST_F(D3D11DemoTest, ShowsTheTriangleUnderTheConsole) {
    ASSERT_TRUE(start());
    HWND window = windowWithAFrame();
    ASSERT_NE(window, nullptr) << readFile("demo.out");
    // The band slides in over a quarter of a second: frames are looked at
    // until it is down, for ten seconds at most.
    Shown shown;
    for (int i = 0; i < 200 && !(shown.green && shown.blue && shown.band); ++i) {
        Sleep(50);
        shown = shownIn(window);
    }
    EXPECT_TRUE(shown.green) << "no green corner";
    EXPECT_TRUE(shown.blue) << "no blue corner";
    EXPECT_TRUE(shown.band) << "no band";
    pressKey(window, VK_ESCAPE, 0x01, 27);
    EXPECT_EQ(exitCode(), 0u) << readFile("demo.out");
}

} // namespace
} // namespace test
} // namespace vorlik

// The terminal on Windows: the console API. Raw mode is the console's input
// mode without line input and echo, and its output with virtual-terminal
// processing (the same escape sequences as elsewhere) and UTF-8; a console
// that has no virtual-terminal processing gets the piped form instead. Keys
// come from ReadConsoleInputW and are turned into the bytes an xterm sends,
// so one decoder serves both platforms. Ctrl-C, Ctrl-Break and closing the
// window ask the loop to stop; asked twice, the process ends as it would.
#include "backends/terminal/TerminalIO.h"

#include "platform/Windows.h"

#include <cstdlib>

namespace vorlik {
namespace terminal {

namespace {

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

DWORD gSavedIn = 0, gSavedOut = 0;
UINT gSavedCodePage = 0;
volatile LONG gRaw = 0;
volatile LONG gStop = 0;
volatile LONG gResized = 0;
volatile LONG gPromptShown = 0;
bool gAtExit = false;
bool gStopHandler = false;
WCHAR gHighSurrogate = 0;

void writeAll(const char* data, DWORD size) {
    while (size > 0) {
        DWORD n = 0;
        if (!WriteFile(output(), data, size, &n, nullptr) || n == 0)
            return;
        data += n;
        size -= n;
    }
}

void restore() {
    if (!gRaw)
        return;
    if (gPromptShown)
        writeAll("\r\x1b[K", 4);
    gPromptShown = 0;
    SetConsoleMode(input(), gSavedIn);
    SetConsoleMode(output(), gSavedOut);
    SetConsoleOutputCP(gSavedCodePage);
    gRaw = 0;
}

void restoreAtExit() {
    restore();
}

BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (InterlockedExchange(&gStop, 1) == 0)
        return TRUE;
    restore(); // asked twice: the default handler ends the process
    return FALSE;
}

void appendUtf8(unsigned long cp, std::string* out) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One key press as an xterm would send it.
void keyBytes(const KEY_EVENT_RECORD& k, std::string* out) {
    const DWORD state = k.dwControlKeyState;
    const bool shift = state & SHIFT_PRESSED;
    const bool ctrl = state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    const bool alt = state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    const int m = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
    const std::string mod = m > 1 ? ";" + std::to_string(m) : "";
    const auto letter = [&](char c) { *out += (m > 1 ? "\x1b[1" + mod : std::string("\x1b[")) + c; };
    const auto tilde = [&](int n) { *out += "\x1b[" + std::to_string(n) + mod + "~"; };
    switch (k.wVirtualKeyCode) {
    case VK_UP: letter('A'); return;
    case VK_DOWN: letter('B'); return;
    case VK_RIGHT: letter('C'); return;
    case VK_LEFT: letter('D'); return;
    case VK_HOME: letter('H'); return;
    case VK_END: letter('F'); return;
    case VK_INSERT: tilde(2); return;
    case VK_DELETE: tilde(3); return;
    case VK_PRIOR: tilde(5); return;
    case VK_NEXT: tilde(6); return;
    case VK_BACK: *out += (ctrl || alt) ? "\x1b\x7f" : "\x7f"; return;
    default: break;
    }
    const WCHAR c = k.uChar.UnicodeChar;
    if (c == 0)
        return; // Shift, Ctrl and the other keys that type nothing
    if (c >= 0xD800 && c < 0xDC00) {
        gHighSurrogate = c;
        return;
    }
    unsigned long cp = c;
    if (c >= 0xDC00 && c < 0xE000) {
        if (!gHighSurrogate)
            return;
        cp = 0x10000 + ((static_cast<unsigned long>(gHighSurrogate) - 0xD800) << 10) + (c - 0xDC00);
        gHighSurrogate = 0;
    }
    if (alt && !ctrl) // AltGr is Ctrl and Alt, and types its character
        *out += '\x1b';
    appendUtf8(cp, out);
}

Input readConsoleKeys(int timeoutMs, std::string* bytes) {
    if (WaitForSingleObject(input(), static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
        return Input::Timeout;
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(input(), records, 64, &count))
        return Input::End;
    const std::size_t before = bytes->size();
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
            gResized = 1;
        } else if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown) {
            for (WORD r = 0; r < records[i].Event.KeyEvent.wRepeatCount; ++r)
                keyBytes(records[i].Event.KeyEvent, bytes);
        }
    }
    return bytes->size() > before ? Input::Bytes : Input::Timeout;
}

Input readStream(int timeoutMs, std::string* bytes) {
    const HANDLE in = input();
    if (GetFileType(in) == FILE_TYPE_PIPE) {
        // A pipe cannot be waited on: look every few milliseconds. Where it
        // cannot be looked into either (the writer gone, or Wine's pipes),
        // the read says what there is.
        for (int waited = 0;; waited += 10) {
            DWORD available = 0;
            if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr) || available > 0)
                break;
            if (waited >= timeoutMs)
                return Input::Timeout;
            Sleep(10);
        }
    } else if (GetFileType(in) == FILE_TYPE_CHAR &&
               WaitForSingleObject(in, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        return Input::Timeout;
    }
    char buffer[4096];
    DWORD n = 0;
    if (!ReadFile(in, buffer, sizeof buffer, &n, nullptr) || n == 0)
        return Input::End;
    bytes->append(buffer, n);
    return Input::Bytes;
}

} // namespace

bool enterRaw() {
    if (gRaw)
        return true;
    DWORD in = 0, out = 0;
    if (!GetConsoleMode(input(), &in) || !GetConsoleMode(output(), &out))
        return false;
    if (!SetConsoleMode(output(), out | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT))
        return false; // no escape sequences: lines, plainly
    gSavedIn = in;
    gSavedOut = out;
    gSavedCodePage = GetConsoleOutputCP();
    if (!gAtExit) {
        std::atexit(restoreAtExit);
        gAtExit = true;
    }
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleMode(input(), (in & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                                ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
    gRaw = 1;
    return true;
}

void leaveRaw() {
    restore();
}

void installStopSignals() {
    if (!gStopHandler)
        gStopHandler = SetConsoleCtrlHandler(onControl, TRUE) != 0;
}

void removeStopSignals() {
    if (gStopHandler)
        SetConsoleCtrlHandler(onControl, FALSE);
    gStopHandler = false;
}

InputKind inputKind() {
    const HANDLE in = input();
    if (in == nullptr || in == INVALID_HANDLE_VALUE)
        return InputKind::None;
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode))
        return InputKind::Terminal;
    switch (GetFileType(in)) {
    case FILE_TYPE_PIPE:
    case FILE_TYPE_DISK:
        return InputKind::Stream;
    default:
        return InputKind::None; // NUL, or no handle: a service's standard input
    }
}

void sleepFor(int timeoutMs) {
    if (timeoutMs > 0)
        Sleep(static_cast<DWORD>(timeoutMs));
}

Input readInput(int timeoutMs, std::string* bytes, bool fromInput) {
    if (timeoutMs < 0)
        timeoutMs = 0;
    if (!fromInput) { // only a stop can come: look for it every few milliseconds
        for (int waited = 0; waited < timeoutMs && !gStop; waited += 10)
            Sleep(10);
        return Input::Timeout;
    }
    return gRaw ? readConsoleKeys(timeoutMs, bytes) : readStream(timeoutMs, bytes);
}

void writeOutput(const std::string& bytes) {
    writeAll(bytes.data(), static_cast<DWORD>(bytes.size()));
}

int columns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(output(), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

bool stopRequested() {
    return gStop != 0;
}

void requestStop() {
    InterlockedExchange(&gStop, 1);
}

int wakeDescriptor() {
    return -1;
}

int inputDescriptor() {
    return -1;
}

bool takeResize() {
    return InterlockedExchange(&gResized, 0) != 0;
}

bool takeResume() {
    return false; // a Windows console is never stopped and continued
}

void setPromptShown(bool shown) {
    gPromptShown = shown ? 1 : 0;
}

} // namespace terminal
} // namespace vorlik

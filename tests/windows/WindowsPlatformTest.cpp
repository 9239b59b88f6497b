// The Windows platform pieces: the atomic, text-mode replacement of
// "cvar.ini" and its text-mode reading, moments from the performance counter,
// and glyph lists from a GDI font through WGL, with and without the host window.
#include "OffscreenGL.h"

#include "platform/Clock.h"
#include "platform/FileAccess.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>
#include <vorlik/Display.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// The file as it lies on disk, CR LF and all.
std::string bytesOnDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> directoryEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    return names;
}

const std::vector<std::string> kOnlyCvarIni = {"cvar.ini"};

class WindowsFile : public TempDirTest {};

TEST_F(WindowsFile, ReplaceWritesCrLfOverAnExistingFileAndReadsBackLf) {
    writeFile("cvar.ini", "old contents, longer than the new ones\n");
    ASSERT_TRUE(platform::replaceFile("cvar.ini", "1 a 5\n2 b 0.500000\n"));
    EXPECT_EQ(bytesOnDisk("cvar.ini"), "1 a 5\r\n2 b 0.500000\r\n");
    std::string back;
    ASSERT_TRUE(platform::readFile("cvar.ini", &back));
    EXPECT_EQ(back, "1 a 5\n2 b 0.500000\n");
    EXPECT_EQ(directoryEntries(), kOnlyCvarIni); // no temporary left
}

// The old file is open elsewhere without sharing its deletion, so it cannot be
// replaced; a directory that does not exist has no room for the temporary.
TEST_F(WindowsFile, FailedReplaceLeavesTheOldFileAndNoTemporary) {
    writeFile("cvar.ini", "kept\n");
    HANDLE held = CreateFileA("cvar.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::replaceFile("cvar.ini", "new\n"));
    CloseHandle(held);
    EXPECT_EQ(bytesOnDisk("cvar.ini"), "kept\n");
    EXPECT_EQ(directoryEntries(), kOnlyCvarIni);

    EXPECT_FALSE(platform::replaceFile("no-such-directory/cvar.ini", "new\n"));
    EXPECT_EQ(directoryEntries(), kOnlyCvarIni);
}

TEST_F(WindowsFile, ReadFailsForMissingFilesAndDirectories) {
    std::string bytes = "untouched";
    EXPECT_FALSE(platform::readFile("cvar.ini", &bytes));
    std::filesystem::create_directory("cvar.ini");
    EXPECT_FALSE(platform::readFile("cvar.ini", &bytes));
}

// Through the registry: the saved file has CR LF line ends only, and a load
// reads it back.
TEST_F(WindowsFile, SavedVariablesLoadBack) {
    CVar count("windows.saved.count", 3);
    CVar ratio("windows.saved.ratio", 0.25f);
    saveCVars();
    const std::string disk = bytesOnDisk("cvar.ini");
    EXPECT_NE(disk.find("1 windows.saved.count 3\r\n"), std::string::npos) << disk;
    EXPECT_NE(disk.find("2 windows.saved.ratio 0.250000\r\n"), std::string::npos) << disk;
    for (std::size_t i = disk.find('\n'); i != std::string::npos; i = disk.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && disk[i - 1] == '\r') << "a bare LF at byte " << i;

    count.value->i = 0;
    ratio.value->f = 0.0f;
    loadCVars();
    EXPECT_EQ(count.getInt(), 3);
    EXPECT_EQ(ratio.getFloat(), 0.25f);
}

// A moment is the counter over its frequency: one read between two moments
// lies between them.
TEST(WindowsClock, MomentsAreTheCounterInSeconds) {
    LARGE_INTEGER count, frequency;
    const double before = platform::monotonicSeconds();
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const double after = platform::monotonicSeconds();
    const double between = static_cast<double>(count.QuadPart) / frequency.QuadPart;
    EXPECT_LE(before, between);
    EXPECT_LE(between, after);
    EXPECT_LT(after - before, 1.0);
}

// The lists of a font, run one by one at a known raster position.
class WindowsGlyphs : public GLTest {
protected:
    struct Drawn {
        float advance; // of the raster position
        bool ink;
        int minY, maxY; // ink rows, when there is ink
    };

    Drawn draw(BitmapFont& font, unsigned char c) {
        const int x = 100, y = 100;
        glClear(GL_COLOR_BUFFER_BIT);
        ortho();
        glRasterPos2i(x, y);
        glCallList(font.listBase + (c - 32));
        GLfloat position[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        Drawn d{position[0] - x, false, 0, 0};
        int minX, maxX;
        d.ink =
            Pixels().bounds(Rgb{0, 0, 0}, 0, 0, kWidth, kHeight, &minX, &d.minY, &maxX, &d.maxY);
        d.minY -= y;
        d.maxY -= y;
        return d;
    }

    // Every character advances by the same whole width, small enough for the
    // renderer's line cutting (size / 1.65 pixels); ink sits on the baseline.
    void expectConsoleFace(BitmapFont& font, int size) {
        const float width = draw(font, 'M').advance;
        EXPECT_GT(width, 0.0f);
        EXPECT_LE(width, size / 1.65f);
        for (int c = 32; c < 128; ++c) {
            SCOPED_TRACE(testing::Message() << "character " << c);
            EXPECT_EQ(draw(font, static_cast<unsigned char>(c)).advance, width);
        }
        EXPECT_FALSE(draw(font, ' ').ink);
        const Drawn h = draw(font, 'H');
        ASSERT_TRUE(h.ink);
        EXPECT_EQ(h.minY, 0);
        EXPECT_GE(h.maxY, size / 2);
        EXPECT_LT(h.maxY, size);
        const Drawn g = draw(font, 'g');
        ASSERT_TRUE(g.ink);
        EXPECT_LT(g.minY, 0); // the descender
    }
};

// The window that FindWindowA finds, when it is this process's own.
bool ownWindowFound() {
    HWND window = FindWindowA("GLUT", "Vorlik Demo");
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

TEST_F(WindowsGlyphs, FromTheWindowFoundByClassAndTitle) {
    ASSERT_TRUE(ownWindowFound()); // the fixture's window
    BitmapFont font("Courier New", 12);
    expectConsoleFace(font, 12);
}

// Without a window of that class and title the screen's device context serves.
TEST_F(WindowsGlyphs, FromTheScreenWhenNoWindowMatches) {
    HWND window = FindWindowA("GLUT", "Vorlik Demo");
    ASSERT_NE(window, nullptr);
    SetWindowTextA(window, "Another Title");
    ASSERT_EQ(FindWindowA("GLUT", "Vorlik Demo"), nullptr);
    BitmapFont font("Courier New", 12);
    SetWindowTextA(window, "Vorlik Demo");
    expectConsoleFace(font, 12);
}

// A window of the host's class and title may close at any moment: another
// program's (a second console host, or the test programs that run beside this
// one) or another thread's. Between the lookup and GetDC, or while the glyphs
// are read, it is gone; every font built meanwhile still gets all its glyphs.
TEST_F(WindowsGlyphs, WhileWindowsOfTheHostsNameComeAndGo) {
    std::atomic<bool> stop{false};
    std::thread churn([&stop] {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        while (!stop) {
            HWND w = CreateWindowA("GLUT", "Vorlik Demo", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                   nullptr, nullptr, instance, nullptr);
            if (w)
                DestroyWindow(w);
        }
    });
    int withoutGlyphs = 0;
    for (int i = 0; i < 400; ++i) {
        BitmapFont font("Courier New", 12);
        withoutGlyphs += font.images == nullptr;
    }
    stop = true;
    churn.join();
    EXPECT_EQ(withoutGlyphs, 0);
    BitmapFont font("Courier New", 12);
    expectConsoleFace(font, 12);
}

// Glyphs without an image (the space; at one pixel, most of them) still
// advance, and building them raises no GL error (checked on tear-down).
TEST_F(WindowsGlyphs, GlyphsWithoutImageAdvance) {
    for (int size : {1, 12, 24}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        BitmapFont font("Courier New", size);
        EXPECT_GT(draw(font, ' ').advance, 0.0f);
        EXPECT_FALSE(draw(font, ' ').ink);
        EXPECT_EQ(draw(font, ' ').advance, draw(font, 'x').advance);
    }
}

} // namespace
} // namespace test
} // namespace vorlik

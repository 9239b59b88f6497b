// A server as the terminal tests drive it: a console with no GL in extended
// mode and the terminal backend, shaped by its arguments:
//   serve    setInputEnd(InputEnd::Serve): the end of piped input ends nothing
//   flood    two threads print without pause until the loop has ended
//   ownloop  the host's own wait on descriptors(), then poll(0), a second at most
// "host.stop" has another thread call stop(). At the end the host prints
// "loops N" (the times its loop ran) on standard error, and saves.
#include <vorlik/TerminalBackend.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <thread>
#include <vector>

using namespace vorlik;

namespace {

CVar gName("player.name", "player");
TerminalBackend* gTerminal = nullptr;
std::thread gStopper;

const char* stopFunction(std::vector<std::string>*) {
    gStopper = std::thread([] { gTerminal->stop(); });
    return "";
}

bool has(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], word) == 0)
            return true;
    return false;
}

// Until one of the backend's descriptors is readable, or a second passes.
void waitOnDescriptors(const TerminalBackend& terminal) {
    std::vector<struct pollfd> fds;
    for (int fd : terminal.descriptors()) {
        struct pollfd p {};
        p.fd = fd;
        p.events = POLLIN;
        fds.push_back(p);
    }
    ::poll(fds.data(), fds.size(), 1000);
}

} // namespace

int main(int argc, char** argv) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    CVar("host.stop", stopFunction);
    gConsole->enableExtendedMode();
    TerminalBackend terminal;
    gTerminal = &terminal;
    if (has(argc, argv, "serve"))
        terminal.setInputEnd(InputEnd::Serve);

    std::atomic<bool> stopping{false};
    std::vector<std::thread> flood;
    if (has(argc, argv, "flood"))
        for (int t = 0; t < 2; ++t)
            flood.emplace_back([&stopping, t] {
                for (long i = 0; !stopping; ++i)
                    consolePrint("flood %d %ld", t, i);
            });

    const bool ownLoop = has(argc, argv, "ownloop");
    long loops = 0;
    for (;; ++loops) {
        if (ownLoop)
            waitOnDescriptors(terminal);
        if (!terminal.poll(ownLoop ? 0 : 50))
            break;
    }
    stopping = true;
    for (std::thread& t : flood)
        t.join();
    if (gStopper.joinable())
        gStopper.join();
    terminal.detach();
    delete gConsole;
    std::fprintf(stderr, "loops %ld\n", loops);
    return 0;
}

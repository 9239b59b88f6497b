// The remote console on the loopback: the round trip of one short command, and
// a reply of 1 MiB (1,024 lines of 1 KiB), from the client's call to the end
// frame. The server runs on its own thread with its own console, in a
// temporary folder (its secret and "cvar.ini" stay there).
#include "Bench.h"

#include <vorlik/RemoteConsole.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

namespace vorlik {
namespace bench {

namespace {

// Adds 1,024 lines of 1,023 characters and a newline: 1024 * 1024 = 1,048,576 bytes, the figure
// BM_Remote_MebibyteReply checks for.
const char* mebibyteFunction(std::vector<std::string>*) {
    static const std::string line = std::string(1023, 'x') + "\n";
    for (int i = 0; i < 1024; ++i)
        gConsole->addLine(line.c_str(), LINE_TEXT);
    return "";
}

class BenchServer {
public:
    BenchServer() {
        // mkdtemp writes the folder's name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/vorlik-remote-bench-XXXXXX";
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || !mkdtemp(pattern) || chdir(pattern) != 0)
            std::abort();
        previous = cwd;
        folder = pattern;
        // Shared with the thread's lambda, so the promise outlives this constructor's scope.
        auto bound = std::make_shared<std::promise<std::uint16_t>>();
        std::future<std::uint16_t> port = bound->get_future();
        thread = std::thread([this, bound] {
            Console* console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
            console->enableExtendedMode();
            CVar("bench.mebibyte", mebibyteFunction, CVarOptions().remote());
            RemoteOptions options;
            options.port = 0;
            options.log = [](const std::string&) {};
            {
                // The inner scope ends the RemoteConsole before the console it was given is
                // deleted.
                RemoteConsole remote(console, options);
                bound->set_value(remote.port());
                while (remote.listening() && !stopping)
                    remote.poll(1);
            }
            delete console;
        });
        // Blocks until the server thread has its port; 0 counts as failure. The key's relative
        // path resolves in the temporary folder, since chdir moved the whole process.
        serverPort = port.get();
        if (!serverPort || !client.connect("127.0.0.1", serverPort, "remote.key"))
            std::abort();
    }
    ~BenchServer() {
        client.close();
        // The server loop reads this between polls. The join comes before the chdir back, so the
        // console is deleted while the temporary folder is still current.
        stopping = true;
        thread.join();
        if (chdir(previous.c_str()) != 0)
            return;
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    RemoteClient client;

private:
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::uint16_t serverPort = 0;
    std::string previous, folder;
};

void BM_Remote_RoundTrip(benchmark::State& state) {
    BenchServer server;
    std::size_t lines = 0;
    for (auto _ : state)
        server.client.run("echo ok", [&](const std::string&, int) { ++lines; });
    // One reply line is expected per command: 500 iterations must count 500 lines.
    if (lines != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a reply was lost");
}
// Wall time, because the server's share of the work runs on another thread and the client's CPU
// time would miss it.
BENCHMARK(BM_Remote_RoundTrip)->UseRealTime();

void BM_Remote_MebibyteReply(benchmark::State& state) {
    BenchServer server;
    std::size_t bytes = 0;
    for (auto _ : state)
        server.client.run("bench.mebibyte",
                          [&](const std::string& text, int) { bytes += text.size(); });
    // Newlines count too: 3 iterations must bring 3,145,728 bytes.
    if (bytes != static_cast<std::size_t>(state.iterations()) * 1024u * 1024u)
        state.SkipWithError("a reply came short");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Remote_MebibyteReply)->UseRealTime();

} // namespace

} // namespace bench
} // namespace vorlik

// vorlik-tty-demo: how a program with no window (a dedicated server, a tool)
// puts the console on its terminal, step by step.
//
// Try: Tab on an empty line, "player.name = anna", Up, Ctrl-R and a few
// letters, "server.say hello" (a worker thread prints it a moment later), and
// Ctrl-D, "quit" or Ctrl-C to leave; the values are back on the next run.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>
#include <vorlik/TerminalBackend.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;

// Step 1: declare variables anywhere, even at namespace scope. The registry
// keeps them; "cvar.ini" brings back the values of the last run.
CVar gPlayerName("player.name", "player");
CVar gTickRate("server.tick_rate", 20, CVarOptions().describe("Server ticks a second").range(1, 1000));
CVar gGravity("server.gravity", 9.81f);

// A server's own thread, which prints as its threads would log: the console
// queues the lines and the terminal shows them at its next poll, with no key.
class Worker {
public:
    ~Worker() { stop(); } // "exit" ends the process from a key: joined at exit
    void say(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        texts.push_back(text);
        wake.notify_one();
    }
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            wake.notify_one();
        }
        if (thread.joinable())
            thread.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (texts.empty()) {
                wake.wait(lock);
                continue;
            }
            // A moment later, when the prompt is back: the line lands above it.
            wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping; });
            const std::string text = texts.front();
            texts.pop_front();
            consolePrint("[worker] %s", text.c_str()); // any thread, at any time
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> texts;
    bool stopping = false;
    std::thread thread;
};

Worker gWorker;

// "server.say <words>": the worker prints the words.
const char* sayFunction(std::vector<std::string>* args) {
    if (args->empty())
        return "Give the words to say: server.say hello";
    std::string text;
    for (const std::string& word : *args)
        text += (text.empty() ? "" : " ") + word;
    gWorker.say(text);
    return "";
}

} // namespace

int main() {
    // Step 2: create the console with no renderer: no window, no GL context,
    // no GL call. It loads "cvar.ini" and sets gConsole.
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);

    // Step 3: the program's own functions, once the console has registered its built-ins.
    CVar("server.say", sayFunction);

    // Step 4: attach the terminal: raw mode, the prompt row below the lines.
    // Piped input (`echo help | vorlik-tty-demo`) runs line by line instead.
    TerminalBackend terminal(gConsole);

    // Step 5: what the console shows first; printed above the prompt.
    gConsole->print("Vorlik terminal example version %f", static_cast<double>(kDemoVersion));
    gConsole->print("Ctrl-D on an empty line, \"quit\" or Ctrl-C saves and exits");
    // "help" goes in as typed, through the events the terminal sends, so Up
    // finds it like any command of the user's.
    for (char key : std::string("help")) {
        gConsole->keyEvent(static_cast<ConsoleKey>(key), 0);
        gConsole->textEvent(static_cast<unsigned int>(key));
    }
    gConsole->keyEvent(ConsoleKey::Enter, 0);

    // Step 6: run. poll waits for keys at most one tick, then the server's
    // tick would run; lines printed meanwhile, by any thread, show at once.
    long long ticks = 0;
    while (terminal.poll(1000 / gTickRate.getInt()))
        ++ticks; // the server's work goes here

    // Step 7: clean up in reverse: the worker stops printing, the terminal is
    // given back as it was, and deleting the console writes "cvar.ini".
    gWorker.stop();
    terminal.detach();
    delete gConsole;
    return 0;
}

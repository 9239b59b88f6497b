// A server on its own thread, with its own console, polled until the test
// stops it; its clock is the test's, its log lines and console lines kept.
#pragma once

#include "TestSupport.h"

#include <vorlik/RemoteConsole.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorlik {
namespace test {

class RemoteTest : public TempDirTest {
protected:
    void TearDown() override;

    // Starts the server; false when it did not listen (its log says why).
    bool startServer(RemoteOptions options = RemoteOptions());
    void stopServer(); // joins; the counters below are then final
    void advanceClock(double seconds) { now = now + seconds; }

    bool logHas(const std::string& text);     // a log line holds the text
    bool consoleHas(const std::string& text); // a line the server's console showed holds it
    // Waits (at most ten seconds) until a log line holds the text.
    bool waitForLog(const std::string& text);

    static void writeSecret(const std::string& path, const std::string& hex, int mode);
    static std::string secretHex(char digit); // 64 hex digits of one kind

    // A case of a table in a folder of its own inside the test's, with a
    // server of its own: stopped, and its lines forgotten, when the case ends.
    class CaseFolder {
    public:
        CaseFolder(RemoteTest* test, const std::string& name);
        ~CaseFolder();

    private:
        RemoteTest* test;
    };

    std::uint16_t port = 0;
    RemoteConsole::Counters counters;
    std::uint64_t checksFrom1 = 0, checksFrom2 = 0; // 127.0.0.1's and 127.0.0.2's

private:
    std::thread server;
    std::atomic<bool> stopping{false};
    std::atomic<double> now{1000.0};
    std::mutex mutex;
    std::vector<std::string> log, lines;
};

// A connection of the test's own, from a chosen loopback address.
int connectFrom(const char* source, std::uint16_t port);
bool closedByPeer(int fd); // reads until the peer closes (true) or ten seconds pass

} // namespace test
} // namespace vorlik

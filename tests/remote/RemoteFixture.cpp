#include "RemoteFixture.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlik {
namespace test {

namespace {

// The server's functions: a reply of 1 MiB, one that fails, one kept local.
const char* bigFunction(std::vector<std::string>*) {
    for (int i = 0; i < 1024; ++i) {
        std::string line(1023, char('a' + i % 26));
        line += '\n';
        gConsole->addLine(line.c_str(), LINE_TEXT);
    }
    return "";
}
const char* failFunction(std::vector<std::string>*) {
    return "it failed";
}
const char* localFunction(std::vector<std::string>*) {
    gConsole->print("local ran");
    return "";
}

} // namespace

void RemoteTest::TearDown() {
    stopServer();
    TempDirTest::TearDown();
}

bool RemoteTest::startServer(RemoteOptions options) {
    options.port = 0;
    options.clock = [this] { return now.load(); };
    options.log = [this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(line);
    };
    auto bound = std::make_shared<std::promise<std::uint16_t>>();
    std::future<std::uint16_t> boundPort = bound->get_future();
    stopping = false;
    server = std::thread([this, options, bound] {
        Console* console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        console->enableExtendedMode();
        console->setLineListener([this](const ConsoleLine& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line.text);
        });
        CVar("test.speed", 5);
        CVar("test.text", "");
        CVar("test.big", bigFunction, CVarOptions().remote());
        CVar("test.fail", failFunction, CVarOptions().remote());
        CVar("test.local", localFunction);
        // A change callback tells a remote change from a local one.
        CVar("test.watched", 0,
             CVarOptions().changed([](CVar&, const std::string&, const std::string&) {
                 const char* peer = remoteCommandPeer();
                 gConsole->print("test.watched changed %s%s", peer ? "by " : "here",
                                 peer ? peer : "");
             }));
        {
            RemoteConsole remote(console, options);
            bound->set_value(remote.port());
            while (remote.listening() && !stopping)
                remote.poll(5);
            counters = remote.counters();
            checksFrom1 = remote.checks("127.0.0.1");
            checksFrom2 = remote.checks("127.0.0.2");
        }
        delete console;
    });
    port = boundPort.get();
    return port != 0;
}

void RemoteTest::stopServer() {
    stopping = true;
    if (server.joinable())
        server.join();
}

RemoteTest::CaseFolder::CaseFolder(RemoteTest* t, const std::string& name) : test(t) {
    std::string folder;
    for (char c : name)
        folder += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(chdir(folder.c_str()), 0);
}

RemoteTest::CaseFolder::~CaseFolder() {
    test->stopServer();
    EXPECT_EQ(chdir(".."), 0);
    std::lock_guard<std::mutex> lock(test->mutex);
    test->log.clear();
    test->lines.clear();
}

bool RemoteTest::logHas(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& line : log)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool RemoteTest::consoleHas(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool RemoteTest::waitForLog(const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
        if (logHas(text))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void RemoteTest::writeSecret(const std::string& path, const std::string& hex, int mode) {
    writeFile(path, hex + "\n");
    chmod(path.c_str(), mode_t(mode));
}

std::string RemoteTest::secretHex(char digit) {
    return std::string(64, digit);
}

int connectFrom(const char* source, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool closedByPeer(int fd) {
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return got == 0 || errno == ECONNRESET;
    }
}

} // namespace test
} // namespace vorlik

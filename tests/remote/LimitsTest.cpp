// The limits: the time to authenticate, the lockout by address (on the
// server's clock, so no test waits a minute), the number of clients, the slow
// reader, and where the server may listen.
#include "RemoteFixture.h"

#include "remote/Channel.h"
#include "remote/Frames.h"

#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlik {
namespace test {

using RemoteLimitsTest = RemoteTest;

namespace {

bool readFrame(int fd, remote::FrameReader& reader, std::string* frame) {
    for (;;) {
        if (reader.next(frame) == remote::FrameReader::Result::Frame)
            return true;
        pollfd p{fd, POLLIN, 0};
        char buffer[4096];
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        reader.feed(buffer, std::size_t(got));
    }
}

void sendFrame(int fd, const std::string& payload) {
    const std::string bytes = remote::framed(payload);
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// One guess of the secret from this address, as an attacker's script makes
// it; true when the server let it in.
bool guess(const char* source, std::uint16_t port, const remote::SecretKey& secret) {
    int fd = connectFrom(source, port);
    if (fd < 0)
        return false;
    remote::Session session(true);
    remote::FrameReader reader(remote::kMaxHandshakeFrame);
    std::string frame, proof;
    bool in = false;
    sendFrame(fd, session.hello());
    if (readFrame(fd, reader, &frame) && session.proveToServer(secret, frame, &proof)) {
        sendFrame(fd, proof);
        in = readFrame(fd, reader, &frame) && session.checkServer(frame);
    }
    ::close(fd);
    return in;
}

std::unique_ptr<remote::SecretKey> secretOf(const std::string& hex) {
    std::unique_ptr<remote::SecretKey> key(new remote::SecretKey);
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    key->assign(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return key;
}

} // namespace

TEST_F(RemoteLimitsTest, TenThousandGuessesGetThreeChecksAMinuteAndLockOutNoOneElse) {
    writeSecret("remote.key", secretHex('a'), 0600);
    ASSERT_TRUE(startServer());
    const auto wrong = secretOf(secretHex('b'));
    for (int i = 0; i < 10000; ++i)
        ASSERT_FALSE(guess("127.0.0.1", port, *wrong));
    // Another address still gets in, with the secret, at once.
    const auto right = secretOf(secretHex('a'));
    EXPECT_TRUE(guess("127.0.0.2", port, *right));
    EXPECT_TRUE(logHas("127.0.0.1:"));
    EXPECT_TRUE(logHas("refused: too many failed authentications from this address"));
    // A minute on, three more checks, and no more.
    advanceClock(61.0);
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(guess("127.0.0.1", port, *wrong));
    stopServer();
    EXPECT_EQ(checksFrom1, 6u);
    EXPECT_EQ(checksFrom2, 1u);
    EXPECT_EQ(counters.failures, 6u);
    EXPECT_EQ(counters.authenticated, 1u);
    EXPECT_EQ(counters.lockedOut, 10100u - 6u);
}

TEST_F(RemoteLimitsTest, AConnectionThatNeverAuthenticatesIsClosed) {
    ASSERT_TRUE(startServer());
    int silent = connectFrom("127.0.0.1", port);
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(waitForLog(": connected"));
    advanceClock(5.5);
    EXPECT_TRUE(closedByPeer(silent));
    ::close(silent);
    EXPECT_TRUE(waitForLog("closed: no authentication in time"));
}

TEST_F(RemoteLimitsTest, NoMoreClientsThanTheSettingAllows) {
    RemoteOptions options;
    options.maxClients = 2;
    ASSERT_TRUE(startServer(options));
    RemoteClient a, b, c;
    ASSERT_TRUE(a.connect("127.0.0.1", port, "remote.key")) << a.error();
    ASSERT_TRUE(b.connect("127.0.0.1", port, "remote.key")) << b.error();
    EXPECT_FALSE(c.connect("127.0.0.1", port, "remote.key"));
    EXPECT_NE(c.error().find("refused"), std::string::npos) << c.error();
    EXPECT_TRUE(waitForLog("refused: the server has as many clients as it takes"));
    a.close();
    ASSERT_TRUE(waitForLog(": disconnected"));
    EXPECT_TRUE(c.connect("127.0.0.1", port, "remote.key")) << c.error();
}

// A client that sends commands and never reads their replies is dropped once
// its queue is full; the server goes on serving the others meanwhile.
TEST_F(RemoteLimitsTest, ASlowReaderIsDroppedAndTheOthersAreServed) {
    RemoteOptions options;
    options.maxQueuedBytes = 256 * 1024;
    ASSERT_TRUE(startServer(options));
    RemoteClient slow, quick;
    ASSERT_TRUE(slow.connect("127.0.0.1", port, "remote.key")) << slow.error();
    ASSERT_TRUE(quick.connect("127.0.0.1", port, "remote.key")) << quick.error();
    std::string commands;
    for (int i = 0; i < 48; ++i)
        commands += slow.sealRun("test.big");
    ASSERT_TRUE(slow.sendRaw(commands));
    ASSERT_TRUE(waitForLog("closed: too slow to read its output"));
    std::vector<std::string> lines;
    ASSERT_TRUE(quick.run("echo still here", [&](const std::string& t, int) {
        lines.push_back(t);
    })) << quick.error();
    EXPECT_EQ(lines, std::vector<std::string>{"still here"});
}

TEST_F(RemoteLimitsTest, TheLoopbackUnlessAnotherAddressIsAllowed) {
    struct Case {
        const char* address;
        bool allowNetwork;
        bool listens;
        const char* line;
    } cases[] = {
        {"127.0.0.1", false, true, "listening on 127.0.0.1"},
        {"::1", false, true, "listening on ::1"},
        {"0.0.0.0", false, false, "0.0.0.0 is not a loopback address"},
        {"::", false, false, ":: is not a loopback address"},
        {"192.0.2.1", false, false, "192.0.2.1 is not a loopback address"},
        // Allowed, it passes the address rule (and binds no address of this machine's here).
        {"192.0.2.1", true, false, "cannot listen on 192.0.2.1"},
        {"localhost", false, false, "localhost is not a loopback address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CaseFolder folder(this, std::string(c.address) + (c.allowNetwork ? "-allowed" : ""));
        RemoteOptions options;
        options.address = c.address;
        options.allowNetwork = c.allowNetwork;
        EXPECT_EQ(startServer(options), c.listens);
        EXPECT_TRUE(logHas(c.line));
    }
}

TEST(RemoteAddressTest, HostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 28000},
        {"127.0.0.1:4000", true, "127.0.0.1", 4000},
        {"[::1]:4000", true, "::1", 4000},
        {"::1", true, "::1", 28000},
        {"server", true, "server", 28000},
        {"server:0", false, "", 0},
        {"server:65536", false, "", 0},
        {"server:4x", false, "", 0},
        {":4000", false, "", 0},
        {"[::1", false, "", 0},
        {"[::1]x", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        std::uint16_t port = 28000;
        ASSERT_EQ(parseRemoteAddress(c.text, &host, &port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    EXPECT_TRUE(isLoopbackAddress("127.3.2.1"));
    EXPECT_FALSE(isLoopbackAddress("128.0.0.1"));
    EXPECT_FALSE(isLoopbackAddress("::ffff:127.0.0.1"))
        << "a mapped address is refused, not guessed";
}

} // namespace test
} // namespace vorlik

// vorlik-rcon as a user runs it: interactive on a real pseudo-terminal (Tab
// completing the server's names), and one-shot with its exit status.
#include "RemoteFixture.h"

#include "PtyProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef VORLIK_RCON_PATH

namespace vorlik {
namespace test {

using RemoteClientProgramTest = RemoteTest;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(got));
    return text;
}

Outcome runRcon(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VORLIK_RCON_PATH));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return Outcome();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Outcome run;
    // The error stream is small: the output is read whole first.
    run.out = readAll(out[0]);
    run.err = readAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

TEST_F(RemoteClientProgramTest, OneShotCommandsAndTheirExitStatus) {
    ASSERT_TRUE(startServer());
    const std::string address = "127.0.0.1:" + std::to_string(port);
    writeSecret("other.key", secretHex('9'), 0600);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{address, "echo", "two", "words"}, 0, "two words\n", ""},
        {{address, "--secret-file", "remote.key", "test.speed"}, 0, "test.speed: ", ""},
        {{address, "test.fail"}, 1, "", "Function 'test.fail' Error: it failed\n"},
        {{address, "test.local"}, 1, "", "not allowed from a remote client"},
        {{address, "--secret-file", "other.key", "echo x"}, 2, "", "authentication failed"},
        {{address, "--secret-file", "missing.key", "echo x"}, 2, "", "does not exist"},
        {{"127.0.0.1:1", "echo x"}, 2, "", "cannot connect"},
        {{"127.0.0.1:notaport"}, 2, "", "usage: vorlik-rcon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome run = runRcon(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

TEST_F(RemoteClientProgramTest, InteractiveWithTabCompletionFromTheServer) {
    ASSERT_TRUE(startServer());
    // The terminal runs the program without arguments: a script gives them.
    const std::string script = dir + "/rcon.sh";
    writeFile(script, "#!/bin/sh\nexec '" + std::string(VORLIK_RCON_PATH) + "' 127.0.0.1:" +
                          std::to_string(port) + " --secret-file '" + dir + "/remote.key'\n");
    chmod(script.c_str(), 0700);
    PtyProgram rcon(script, 80, 24);
    ASSERT_TRUE(rcon.waitForText("Tab completes the server's names"));
    rcon.send("test.sp\t");
    ASSERT_TRUE(rcon.waitForCursorRow("] test.speed"));
    rcon.send(" = 12\r");
    EXPECT_TRUE(rcon.waitForText("test.speed: 12"));
    rcon.send("test.fail\r");
    EXPECT_TRUE(rcon.waitForText("Function 'test.fail' Error: it failed"));
    rcon.send("\x1b[A\x1b[A"); // Up twice: this session's history
    EXPECT_TRUE(rcon.waitForCursorRow("] test.speed = 12"));
    rcon.send("\x15\x04"); // Ctrl-U, then Ctrl-D on the empty line
    const int status = rcon.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(consoleHas(": ] test.speed = 12"));
}

} // namespace test
} // namespace vorlik

#endif

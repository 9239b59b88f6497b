/*
 * Runs test code in a forked child and hands the outcome back to the parent. runInChild collects
 * what the child sends, usually through writeAll, until the pipe closes, and then reaps it for its
 * status. killWhileRunning uses its pipe only for a ready byte, so the delay before SIGKILL starts
 * once the child is about to enter the loop.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vorlik {
namespace test {

void writeAll(int fd, const std::string& bytes) {
    // A pipe may take only part of the bytes, so the rest is offered again; an error other than
    // EINTR ends the writing silently.
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

ChildResult runInChild(const std::function<int(int fd)>& body) {
    ChildResult result;
    int fds[2];
    // A failed pipe or fork leaves status at -1, which no exit code can equal.
    if (::pipe(fds) != 0)
        return result;
    pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        ::close(fds[0]);
        int code = body(fds[1]);
        ::close(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    char buffer[65536];
    // Drained before waitpid: a child with more output than the pipe holds would otherwise block
    // forever.
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool killWhileRunning(const std::function<void()>& loop, long microseconds) {
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(ready[0]);
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(3);
        loop();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    ::kill(pid, SIGKILL);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return started;
}

} // namespace test
} // namespace vorlik

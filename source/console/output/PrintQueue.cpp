// The queue of lines printed on other threads than the console's.
#include "output/PrintQueue.h"

#include <vorlik/Console.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace vorlik {
namespace printqueue {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<Line> lines;
    std::size_t dropped = 0;
    std::size_t bytes = 0;                // of the queued lines' texts
    std::vector<const Console*> attached; // constructed and not yet destroyed, oldest first
    Console* newest = nullptr;            // the one consoleAddLine reaches; null when it is gone
};

// Never destroyed: threads may print while static destructors run.
Queue& queue() {
    static Queue* q = new Queue();
    return *q;
}

bool isAttached(const Queue& q, const Console* console) {
    return std::find(q.attached.begin(), q.attached.end(), console) != q.attached.end();
}

// With the lock held.
void append(Queue& q, const Console* target, std::string& text, int flags, int channel = 0) {
    while (!q.lines.empty() && (q.lines.size() >= kLimit || q.bytes + text.size() > kByteLimit)) {
        q.bytes -= q.lines.front().text.size();
        q.lines.pop_front();
        ++q.dropped;
    }
    q.bytes += text.size();
    q.lines.push_back(Line{target, std::move(text), flags, channel});
    gQueued.store(true, std::memory_order_release);
}

// With the lock held: moves console's lines out, keeping the others in order.
Batch extract(Queue& q, const Console* console) {
    Batch batch;
    const bool onlyThis = std::all_of(q.lines.begin(), q.lines.end(),
                                      [console](const Line& l) { return l.target == console; });
    if (onlyThis) {
        batch.lines.swap(q.lines);
        q.bytes = 0;
    } else {
        std::deque<Line> others;
        for (Line& line : q.lines) {
            if (line.target == console) {
                q.bytes -= line.text.size();
                batch.lines.push_back(std::move(line));
            } else {
                others.push_back(std::move(line));
            }
        }
        q.lines.swap(others);
    }
    batch.dropped = q.dropped;
    q.dropped = 0;
    gQueued.store(!q.lines.empty(), std::memory_order_release);
    return batch;
}

} // namespace

std::atomic<bool> gQueued{false}; // constant-initialised: valid before any constructor runs

void attach(Console* console) {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!isAttached(q, console))
        q.attached.push_back(console);
    q.newest = console;
}

Batch detach(const Console* console) {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.attached.erase(std::remove(q.attached.begin(), q.attached.end(), console), q.attached.end());
    if (q.newest == console)
        q.newest = nullptr; // as gConsole: destroying the newest leaves no console to reach
    return extract(q, console);
}

bool push(const Console* target, std::string text, int flags, int channel) {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!isAttached(q, target))
        return false;
    append(q, target, text, flags, channel);
    return true;
}

Console* pushToAttached(std::string& text, int flags) {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // The newest console is alive while the lock is held: its destructor
    // detaches it under this lock before anything of it goes.
    if (!q.newest)
        return nullptr;
    if (q.newest->onConsoleThread())
        return q.newest;
    append(q, q.newest, text, flags);
    return nullptr;
}

Batch take(const Console* console) {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return extract(q, console);
}

std::size_t size() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.lines.size();
}

std::size_t bytes() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.bytes;
}

} // namespace printqueue
} // namespace vorlik

// The lines other threads print, held until the console's thread takes them.
// Internal to the library.
//
// One queue for the process, under one lock. Every line names the console it
// is for, one that is attached: constructed and not yet destroyed.
// consoleAddLine's lines go to the console attached last, the one gConsole
// points to. The queue itself is never destroyed, so a thread may push at any
// moment of the process's life, before, during and after any console's
// construction or destruction: a line for no attached console is dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <string>

namespace vorlik {

class Console;

namespace printqueue {

// Past either limit the oldest queued lines are dropped. The bytes are those
// of the lines' texts; a single line longer than kByteLimit still goes in,
// alone, since its thread already holds it.
const std::size_t kLimit = 10000;         // queued lines
const std::size_t kByteLimit = 16u << 20; // queued text, 16 MiB

struct Line {
    const Console* target;
    std::string text;
    int flags;
    int channel = 0; // see lineChannel
};

struct Batch {
    std::deque<Line> lines;  // in the order they were queued
    std::size_t dropped = 0; // lines dropped from the queue since the last take
};

void attach(Console* console); // constructed: lines may be queued for it; consoleAddLine's go to it
Batch detach(
    const Console* console); // being destroyed: its lines still queued; later ones are dropped

// Queues a line for `target`, dropping the oldest queued lines while the queue
// is full in lines or in bytes. False, with nothing queued, when `target` is not attached.
bool push(const Console* target, std::string text, int flags, int channel = 0);

// Queues a line for the attached console, unless the calling thread is that
// console's own: then nothing is queued and the console is returned, alive for
// as long as its own thread does not destroy it. Null otherwise (queued, or
// dropped when no console is attached).
Console* pushToAttached(std::string& text, int flags);

extern std::atomic<bool> gQueued; // some line is queued; written with the lock held
inline bool pending() {           // a hint, no lock taken: the console's threads ask at every call
    return gQueued.load(std::memory_order_acquire);
}
Batch take(const Console* console); // the lines for console, and the dropped count
std::size_t size();                 // lines queued now, for every console
std::size_t bytes();                // their texts' bytes

} // namespace printqueue
} // namespace vorlik

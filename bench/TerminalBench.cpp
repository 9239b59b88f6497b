// The terminal backend's key decoder: bytes a second for typed keys (a mix of
// text, control keys and escape sequences) and for a bracketed paste of
// 64 KiB to 4 MiB, which should cost the same per byte at every size.
#include "Bench.h"

#include "backends/terminal/TerminalKeys.h"

#include <algorithm>

namespace vorlik {
namespace bench {

namespace {

// What a user's typing sends: words, Ctrl-A and Ctrl-E, arrows with and
// without Ctrl, Alt-B, Delete, Backspace and Enter.
std::string typing(std::size_t bytes) {
    const std::string piece = "player.name = anna\x01\x1b[1;5C\x1b[D\x1b" "b\x1b[3~\x7f\x05\r";
    std::string out;
    while (out.size() < bytes)
        out += piece;
    return out;
}

void BM_TerminalKeys_Typing(benchmark::State& state) {
    const std::string bytes = typing(64 * 1024);
    std::vector<terminal::KeyEvent> events;
    for (auto _ : state) {
        terminal::KeyDecoder d;
        events.clear();
        d.feed(bytes, events);
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_TerminalKeys_Typing);

void BM_TerminalKeys_Paste(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += "set render.shadow.bias = 0.25\r\n";
    const std::string bytes = "\x1b[200~" + text + "\x1b[201~";
    std::vector<terminal::KeyEvent> events;
    for (auto _ : state) {
        terminal::KeyDecoder d;
        events.clear();
        for (std::size_t at = 0; at < bytes.size(); at += 4096) // as the reads bring it
            d.feed(bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at), events);
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_TerminalKeys_Paste)->RangeMultiplier(4)->Range(64 * 1024, 4 * 1024 * 1024);

} // namespace

} // namespace bench
} // namespace vorlik

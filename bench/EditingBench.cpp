// The command line's keys with a full history: a typed character (directly,
// and as a backend sends it through the key rules), Up from the
// scrollback into 1,000 entries of earlier runs, a reverse search that reads
// them all, and pastes: on one line of 64 KiB to 1 MiB, and 1 MiB in lines of
// 1,000 bytes.
// The console is put into extended mode with a history file of 1,000 entries.
#include "Bench.h"

#include <cstdio>
#include <fstream>

namespace vorlik {
namespace bench {

namespace {

const int kEntries = 1000;
const std::size_t kMebibyte = 1 << 20;

ConsoleKey ctrl(char letter) {
    return static_cast<ConsoleKey>(letter);
}

// Extended mode, once, with "console_history.txt" of 1,000 distinct entries
// ("set render.shadow.bias = <i>"), and a scrollback of 50 commands.
Console* extendedConsole() {
    Console* c = console();
    if (!c->extended) {
        std::ofstream file("console_history.txt");
        for (int i = 0; i < kEntries; ++i)
            file << "set render.shadow.bias = " << i << "\n";
        file.close();
        c->enableExtendedMode();
        std::remove("console_history.txt"); // the benchmarks' Enters do not save
    }
    c->scrollback.clear();
    for (int i = 0; i < 50; ++i) {
        c->addLine(("physics.step = " + std::to_string(i)).c_str(), LINE_COMMAND | LINE_HIDDEN);
        c->addLine("physics.step: 1.000000", LINE_TEXT);
    }
    c->commandLine.clear();
    c->cursorFromEnd = 0;
    c->historyIndex = 0;
    return c;
}

void typedCharacter(benchmark::State& state) {
    Console* c = extendedConsole();
    c->commandLine = "render.shadow.bias = 0.5";
    c->cursorFromEnd = 6; // inside the line
    for (auto _ : state) {
        c->processKey('x');
        c->processKey(8);
    }
    c->commandLine.clear();
}

// The same two keys as typedCharacter, as a backend sends them: each key
// through the console's key rules, then its text.
void typedThroughTheKeyRules(benchmark::State& state) {
    Console* c = extendedConsole();
    c->commandLine = "render.shadow.bias = 0.5";
    c->cursorFromEnd = 6;
    for (auto _ : state) {
        c->keyEvent(ConsoleKey('x'), 0);
        c->textEvent('x');
        c->keyEvent(ConsoleKey::Backspace, 0);
        c->textEvent(8);
    }
    c->commandLine.clear();
}

void upThroughTheHistory(benchmark::State& state) {
    Console* c = extendedConsole();
    for (auto _ : state) {
        c->processKey(ConsoleKey::Up, 0);
        if (c->historyIndex >= 50 + kEntries) // the oldest: start again from the newest
            c->historyIndex = 0;
    }
    state.counters["walk"] = 50 + kEntries;
    c->historyIndex = 0;
    c->commandLine.clear();
}

// "= 0" (with the space before it) is held by the oldest entry alone: the
// search reads every entry. One iteration is Ctrl-R, three characters, Ctrl-G.
void searchEveryEntry(benchmark::State& state) {
    Console* c = extendedConsole();
    for (auto _ : state) {
        c->processKey(ctrl('r'), KEYMOD_CTRL);
        c->processKey(' ');
        c->processKey('=');
        c->processKey(' ');
        c->processKey('0');
        benchmark::DoNotOptimize(c->promptText());
        c->processKey(ctrl('g'), KEYMOD_CTRL);
    }
}

void pasteOneLine(benchmark::State& state) {
    Console* c = extendedConsole();
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string text(size, 'p');
    for (auto _ : state) {
        c->paste(text);
        c->commandLine.clear();
        c->cursorFromEnd = 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void pasteLines(benchmark::State& state) {
    Console* c = extendedConsole();
    std::string text(kMebibyte, 'p');
    for (std::size_t i = 999; i < kMebibyte; i += 1000)
        text[i] = '\n';
    for (auto _ : state) {
        c->paste(text); // 1,048 lines run, each an unknown command
        c->commandLine.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMebibyte));
    std::remove("console_history.txt");
}

} // namespace

void registerEditingBenchmarks() {
    benchmark::RegisterBenchmark("editing/typed_character_history_1000", typedCharacter);
    benchmark::RegisterBenchmark("editing/key_and_text_events_history_1000",
                                 typedThroughTheKeyRules);
    benchmark::RegisterBenchmark("editing/up_history_1000", upThroughTheHistory);
    benchmark::RegisterBenchmark("editing/search_every_entry_1000", searchEveryEntry);
    benchmark::RegisterBenchmark("editing/paste_one_line", pasteOneLine)
        ->Arg(1 << 16)
        ->Arg(1 << 18)
        ->Arg(1 << 20)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("editing/paste_1MiB_1000_byte_lines", pasteLines)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace bench
} // namespace vorlik

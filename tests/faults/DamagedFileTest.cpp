// Damaged "cvar.ini" files, each with its defined outcome: the records before
// the damage are applied, nothing else changes, nothing crashes. Each load runs
// in a fresh child with the same three variables registered beforehand; the
// child reports every variable that the load added or changed, in registry
// order (creation order at each branch of the trie: "i.nz" follows "i.nan").
#include "ChildProcess.h"
#include "RegistryTest.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include <map>

using namespace vorlik;
using namespace vorlik::test;
using namespace std::string_literals;

namespace {

// Feeds broken configuration text to loadCVars and compares the resulting change in the registry
// with an exact expected text. The test body writes one case's bytes to disk, then forks. The
// child registers its variables, takes a snapshot, loads, takes a second snapshot and sends the
// differing records up the pipe. The order matters: the first snapshot must follow the
// registrations and precede the load, or the "pre." variables would count as changes.
const char* noFunction(std::vector<std::string>*) {
    return "";
}

// "<type> <name> <value>\n" for every integer and float variable, by name.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> records;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode()))
        records[leaf->name] = std::to_string(leaf->cvar->type) + " " + leaf->name + " " +
                              cvarValueText(leaf->cvar) + "\n";
    return records;
}

// What loading "cvar.ini" added or changed, in registry order.
std::string loadAndReport() {
    CVar("pre.i", 7);
    CVar("pre.f", 1.5f);
    CVar("pre.fn", noFunction);
    std::map<std::string, std::string> before = snapshot();
    loadCVars();
    std::map<std::string, std::string> after = snapshot();
    std::string changes;
    // Walks the trie again because the maps sort by name: they would give i.big, i.hex, i.inf,
    // i.nan, i.nz, while the expected text has i.nan, i.nz, i.inf, i.big, i.hex.
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        auto old = before.find(leaf->name);
        // Compares the whole record, type included. A load that stores the value a variable
        // already had goes unreported.
        if (old == before.end() || old->second != after[leaf->name])
            changes += after[leaf->name];
    }
    return changes;
}

// `file` holds the raw bytes to load, and `changes` the exact report expected, empty when the load
// must alter nothing.
struct Case {
    std::string what, file, changes;
};

std::vector<Case> cases() {
    const std::string mega(1 << 20, 'n');
    const std::string megaDigits(1 << 20, '1');
    const std::string megaNines(1 << 20, '9');
    // A type that is no whole number ends the load, while a whole number other than 1 or 2 skips
    // just its own record: "foo b.i 6" also loses the c.i after it, "3 a.i 5" still lets b.i load.
    // Literals with an embedded NUL need the s suffix, since conversion from a plain char pointer
    // would cut them at the first NUL.
    return {
        {"empty file", "", ""},
        {"complete records", "1 a.i 5\n2 a.f 2.5\n", "1 a.i 5\n2 a.f 2.500000\n"},
        {"cut after the name", "1 a.i 5\n2 a.f", "1 a.i 5\n"},
        {"cut after the type", "1 a.i 5\n2", "1 a.i 5\n"},
        {"cut inside the last value, no line end", "1 a.i 5\n1 b.i 12", "1 a.i 5\n1 b.i 12\n"},
        {"NUL as the type stops", "1 a.i 5\n\0 b.i 6\n1 c.i 7\n"s, "1 a.i 5\n"},
        {"NUL inside a name is a byte of it", "1 a\0i 5\n1 b.i 6\n"s, "1 a\0i 5\n1 b.i 6\n"s},
        {"NUL inside a value: not a number, 0", "1 a.i 5\0\n2 a.f 1.5\0\n1 b.i 6"s,
         "1 a.i 0\n2 a.f 0.000000\n1 b.i 6\n"},
        {"tab, vertical tab and form feed separate", "1\ta.i\v5\f1\t\tb.i 6", "1 a.i 5\n1 b.i 6\n"},
        {"other control bytes are bytes of a token", "1 a\x01i 5\n\x1b b.i 6\n1 c.i 7",
         "1 a\x01i 5\n"},
        {"CR LF line ends", "1 a.i 5\r\n2 a.f 2.5\r\n", "1 a.i 5\n2 a.f 2.500000\n"},
        {"lone CR line ends", "1 a.i 5\r2 a.f 2.5\r1 b.i 6", "1 a.i 5\n2 a.f 2.500000\n1 b.i 6\n"},
        {"a name of a megabyte", "1 " + mega + " 5\n1 b.i 6\n", "1 " + mega + " 5\n1 b.i 6\n"},
        {"a value of a megabyte", "1 a.i " + megaDigits + "\n2 a.f " + megaDigits + "\n1 b.i 6",
         "1 a.i 0\n2 a.f 0.000000\n1 b.i 6\n"},
        {"a type of a megabyte is skipped", megaNines + " a.i 5\n1 b.i 6\n", "1 b.i 6\n"},
        {"type 0 is skipped", "0 a.i 5\n1 b.i 6", "1 b.i 6\n"},
        {"type 3 is skipped", "3 a.i 5\n1 b.i 6", "1 b.i 6\n"},
        {"type 5 is skipped", "5 a.i 5\n5 pre.fn 1\n1 b.i 6", "1 b.i 6\n"},
        {"type -1 is skipped", "-1 a.i 5\n1 b.i 6", "1 b.i 6\n"},
        {"type 99999999999 is skipped", "99999999999 a.i 5\n1 b.i 6", "1 b.i 6\n"},
        {"a word as the type stops", "1 a.i 5\nfoo b.i 6\n1 c.i 7", "1 a.i 5\n"},
        {"a fraction as the type stops", "1 a.i 5\n1.0 b.i 6\n1 c.i 7", "1 a.i 5\n"},
        {"a record naming a function is skipped", "1 pre.fn 5\n2 pre.fn 1\n1 b.i 6", "1 b.i 6\n"},
        {"float values nan, inf and 1e99 load as 0",
         "2 f.nan nan\n2 f.inf inf\n2 f.big 1e99\n2 f.minf -inf\n",
         "2 f.nan 0.000000\n2 f.inf 0.000000\n2 f.big 0.000000\n2 f.minf 0.000000\n"},
        {"float values -0 and 0x10 are numbers", "2 f.nz -0\n2 f.hex 0x10\n",
         "2 f.nz -0.000000\n2 f.hex 16.000000\n"},
        {"integer values nan, inf, 1e99, 0x10 load as 0, -0 is 0",
         "1 i.nan nan\n1 i.inf inf\n1 i.big 1e99\n1 i.hex 0x10\n1 i.nz -0\n",
         "1 i.nan 0\n1 i.nz 0\n1 i.inf 0\n1 i.big 0\n1 i.hex 0\n"},
        {"a bad value leaves a registered variable alone",
         "2 pre.f nan\n2 pre.f 1e99\n1 pre.i inf\n1 pre.i 0x10\n1 b.i 6", "1 b.i 6\n"},
        {"-0 and 0x10 into registered variables", "2 pre.f 0x10\n1 pre.i -0\n",
         "1 pre.i 0\n2 pre.f 16.000000\n"},
        {"a record of the other type goes through the registered type", "1 pre.f 2.5\n2 pre.i 3",
         "1 pre.i 3\n2 pre.f 2.500000\n"},
        {"names with bytes above 127", "1 \xc3\xa9t\xe9 5\n2 \xff\x80 1.5\n",
         "1 \xc3\xa9t\xe9 5\n2 \xff\x80 1.500000\n"},
    };
}

} // namespace

class DamagedFile : public RegistryTest {};

TEST_F(DamagedFile, RecordsBeforeTheDamageApplyAndNothingElseChanges) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        writeFile("cvar.ini", c.file);
        // One child per case, because names recur: if a.i stayed registered as 5 from an earlier
        // case, loading "1 a.i 5" again would change nothing and the report would lack it.
        ChildResult child = runInChild([](int fd) {
            writeAll(fd, loadAndReport());
            return 0;
        });
        // A child killed by a signal gives 128 plus its number, so a segmentation fault (11 on
        // Linux) shows as 139.
        EXPECT_EQ(child.status, 0) << "the load crashed";
        // For the megabyte name, EXPECT_EQ would print both texts in full on failure, so just the
        // size is shown.
        if (c.changes.size() > 1000)
            EXPECT_TRUE(child.output == c.changes) << child.output.size() << " bytes reported";
        else
            EXPECT_EQ(child.output, c.changes);
    }
}

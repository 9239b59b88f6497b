// The name trie's shape and lookups, on tries of the test's own (the global
// registry is shared by the whole executable and only grows).
#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace vorlik;

namespace {

// A trie whose leaves point to unregistered handles, one per inserted name, so
// each leaf's cvar can be told apart.
class TrieTest : public ::testing::Test {
protected:
    CVarTrie trie;
    std::deque<CVar> cells; // unbound handles: never registered anywhere

    CVar* add(const std::string& name) {
        cells.emplace_back();
        trie.insert(name, &cells.back());
        return &cells.back();
    }

    std::vector<std::string> collectedNames(TrieNode* start) const {
        std::vector<std::string> names;
        for (TrieNode* leaf : trie.collectLeaves(start))
            names.push_back(leaf->name);
        return names;
    }
};

TEST_F(TrieTest, NewTrieHasAnEmptyRoot) {
    ASSERT_NE(trie.root, nullptr);
    EXPECT_EQ(trie.root->kind, NODE_ROOT);
    EXPECT_TRUE(trie.root->children.empty());
    EXPECT_TRUE(trie.root->name.empty());
    EXPECT_EQ(trie.find(""), trie.root);
    EXPECT_EQ(trie.findLeaf(""), nullptr);
    EXPECT_EQ(trie.find("a"), nullptr);
    EXPECT_TRUE(trie.collectLeaves(trie.root).empty());
}

TEST_F(TrieTest, ExactLookupReturnsTheLeafWithNameAndVariable) {
    CVar* blend = add("console.blend");
    TrieNode* leaf = trie.find("console.blend");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->kind, NODE_LEAF);
    EXPECT_EQ(leaf->name, "console.blend");
    EXPECT_EQ(leaf->cvar, blend);
    EXPECT_TRUE(leaf->children.empty());
    EXPECT_EQ(trie.findLeaf("console.blend"), leaf);
}

TEST_F(TrieTest, PrefixReachesTheCharacterNodeOfItsLastByte) {
    add("console.blend");
    TrieNode* dot = trie.find("console.");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->kind, NODE_CHAR);
    EXPECT_EQ(dot->ch, '.');
    EXPECT_TRUE(dot->name.empty());
    EXPECT_EQ(trie.findLeaf("console."), nullptr);
    EXPECT_EQ(collectedNames(dot), std::vector<std::string>{"console.blend"});

    // One character node per byte: the path below the root is "c", "o", ...
    ASSERT_EQ(trie.root->children.size(), 1u);
    EXPECT_EQ(trie.root->children[0]->ch, 'c');
    EXPECT_EQ(trie.find("c"), trie.root->children[0]);
}

TEST_F(TrieTest, LookupThatLeavesTheRegisteredPathsIsNull) {
    add("console.blend");
    for (const char* name :
         {"x", "console.bx", "console.blendx", "consolE.blend", "console.blend "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(trie.find(name), nullptr);
        EXPECT_EQ(trie.findLeaf(name), nullptr);
    }
}

TEST_F(TrieTest, NameThatIsAPrefixOfAnotherFindsItsOwnLeaf) {
    // Shorter name first: its leaf comes before the longer name's branch.
    CVar* ab = add("ab");
    CVar* abc = add("abc");
    // Longer name first: its branch comes before the shorter name's leaf.
    CVar* xyz = add("xyz");
    CVar* xy = add("xy");

    TrieNode* found = trie.find("ab");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, NODE_LEAF);
    EXPECT_EQ(found->cvar, ab);
    EXPECT_EQ(trie.collectLeaves(found).size(), 1u); // the longer names are not below a leaf
    ASSERT_NE(trie.findLeaf("abc"), nullptr);
    EXPECT_EQ(trie.findLeaf("abc")->cvar, abc);
    ASSERT_NE(trie.findLeaf("xy"), nullptr);
    EXPECT_EQ(trie.findLeaf("xy")->cvar, xy);
    ASSERT_NE(trie.findLeaf("xyz"), nullptr);
    EXPECT_EQ(trie.findLeaf("xyz")->cvar, xyz);

    // The shorter name's leaf hangs beside the character children of its last byte.
    TrieNode* y = trie.root->children[1]->children[0];
    ASSERT_EQ(y->kind, NODE_CHAR);
    ASSERT_EQ(y->children.size(), 2u);
    EXPECT_EQ(y->children[0]->kind, NODE_CHAR);
    EXPECT_EQ(y->children[1]->kind, NODE_LEAF);

    EXPECT_EQ(collectedNames(trie.root), (std::vector<std::string>{"ab", "abc", "xyz", "xy"}));
}

TEST_F(TrieTest, WalkFollowsCreationOrderAtEveryBranch) {
    add("console.overlay");
    add("help");
    add("console.blend");
    add("add");
    const std::vector<std::string> expected{"console.overlay", "console.blend", "help", "add"};
    EXPECT_EQ(collectedNames(trie.root), expected);
    EXPECT_EQ(collectedNames(trie.find("")), expected);
    EXPECT_EQ(collectedNames(trie.root), expected); // the same on every walk
    EXPECT_EQ(collectedNames(trie.find("console.")),
              (std::vector<std::string>{"console.overlay", "console.blend"}));
}

TEST_F(TrieTest, NamesAreCaseSensitiveRawBytes) {
    CVar* lower = add("speed");
    CVar* upper = add("Speed");
    const std::string withNul("a\0b", 3);
    CVar* nul = add(withNul);
    CVar* high = add("a\xff");
    EXPECT_EQ(trie.findLeaf("speed")->cvar, lower);
    EXPECT_EQ(trie.findLeaf("Speed")->cvar, upper);
    EXPECT_EQ(trie.findLeaf("SPEED"), nullptr);
    ASSERT_NE(trie.findLeaf(withNul), nullptr);
    EXPECT_EQ(trie.findLeaf(withNul)->cvar, nul);
    EXPECT_EQ(trie.findLeaf(withNul)->name.size(), 3u);
    ASSERT_NE(trie.findLeaf("a\xff"), nullptr);
    EXPECT_EQ(trie.findLeaf("a\xff")->cvar, high);
    EXPECT_EQ(trie.findLeaf("a"), nullptr);
}

TEST_F(TrieTest, EmptyNameIsCollectedButNeverFound) {
    add("a");
    CVar* empty = add("");
    ASSERT_EQ(trie.root->children.size(), 2u);
    TrieNode* leaf = trie.root->children[1];
    EXPECT_EQ(leaf->kind, NODE_LEAF);
    EXPECT_EQ(leaf->cvar, empty);
    EXPECT_EQ(trie.find(""), trie.root);
    EXPECT_EQ(trie.findLeaf(""), nullptr);
    EXPECT_EQ(collectedNames(trie.root), (std::vector<std::string>{"a", ""}));
}

TEST_F(TrieTest, SecondLeafUnderOneNameIsShadowedByTheFirst) {
    CVar* first = add("dup");
    add("dup");
    EXPECT_EQ(trie.findLeaf("dup")->cvar, first);
    EXPECT_EQ(trie.collectLeaves(trie.root).size(), 2u);
}

TEST_F(TrieTest, FindChildSkipsLeavesAndFindOrAddChildAppends) {
    add("q");
    TrieNode* q = trie.root->children[0];
    EXPECT_EQ(q->findChild('q'), nullptr); // its only child is a leaf
    TrieNode* r = q->findOrAddChild('r');
    ASSERT_EQ(q->children.size(), 2u);
    EXPECT_EQ(q->children[1], r);
    EXPECT_EQ(r->kind, NODE_CHAR);
    EXPECT_EQ(r->ch, 'r');
    EXPECT_EQ(q->findOrAddChild('r'), r);
    EXPECT_EQ(q->children.size(), 2u);
}

// One node per byte: a name of a few hundred thousand bytes must neither
// overflow the stack when walked nor when the trie is destroyed.
// The lookups that ignore ASCII case: an exact match first, else the first
// leaf in walk order; bytes above 127 only match themselves.
TEST_F(TrieTest, LookupsIgnoringCase) {
    add("view.fov");
    add("view.FOV");
    add("Player.Name");
    add("Player.Names");
    add("caf\xc9");
    add("");
    struct Case {
        const char* name;
        const char* leaf; // null: none
    };
    const Case leaves[] = {
        {"view.fov", "view.fov"},
        {"view.FOV", "view.FOV"},
        {"VIEW.FOV", "view.fov"},
        {"View.Fov", "view.fov"},
        {"player.name", "Player.Name"},
        {"PLAYER.NAMES", "Player.Names"},
        {"player.nam", nullptr},
        {"player.names.x", nullptr},
        {"CAF\xc9", "caf\xc9"},
        {"caf\xe9", nullptr},
        {"", nullptr},
        {"view.fov ", nullptr},
    };
    for (const Case& c : leaves) {
        SCOPED_TRACE(c.name);
        TrieNode* leaf = trie.findLeafIgnoringCase(c.name);
        EXPECT_EQ(leaf ? leaf->name : "(none)", c.leaf ? c.leaf : "(none)");
    }
    struct Prefix {
        const char* prefix;
        std::vector<std::string> names; // in walk order
    };
    const Prefix prefixes[] = {
        {"VIEW.F", {"view.fov", "view.FOV"}},
        {"player.name", {"Player.Name", "Player.Names"}},
        {"PLAYER.NAMES", {"Player.Names"}},
        {"x", {}},
        {"", {"view.fov", "view.FOV", "Player.Name", "Player.Names", "caf\xc9", ""}},
    };
    for (const Prefix& p : prefixes) {
        SCOPED_TRACE(p.prefix);
        std::vector<std::string> names;
        for (TrieNode* leaf : trie.leavesStartingIgnoringCase(p.prefix))
            names.push_back(leaf->name);
        EXPECT_EQ(names, p.names);
    }
}

TEST(TrieDepth, VeryLongNameIsWalkedAndDestroyed) {
    CVar cell;
    const std::string name(300000, 'n');
    {
        CVarTrie trie;
        trie.insert(name, &cell);
        TrieNode* leaf = trie.findLeaf(name);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->name, name);
        EXPECT_EQ(trie.collectLeaves(trie.root).size(), 1u);
    }
}

} // namespace

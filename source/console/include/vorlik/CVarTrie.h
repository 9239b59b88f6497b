// vorlik: the name trie, the registry of every console variable and function.
//
// Index
//   - NodeKind, TrieNode   one node per character of a name, one leaf per name
//   - CVarTrie             the trie: exact lookup, prefix lookup, insert, ordered walk
//   - gCVarTrie            the one global registry
//
// The trie only grows: nodes are never removed or reordered while the process
// runs, so a node pointer stays valid until process exit. Children keep their
// creation order, which is the order of every walk (the lines of "cvar.ini",
// the suggestions of tab completion). Single-threaded: no locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlik {

class CVar;

using NodeKind = std::int32_t;
enum : NodeKind {
    NODE_LEAF = 0, // end of a registered name: holds the full name and the variable
    NODE_CHAR = 1, // one byte of one or more names
    NODE_ROOT = 2, // the root; exactly one per trie
};

struct TrieNode;

// The children of one node, in creation order: appended at the end, never
// reordered or removed. Beside each child pointer it keeps a key, the child's
// byte for a character node or a mark for a leaf, in a contiguous array, so a
// lookup scans small keys in order instead of visiting each child. A single
// child (the common case) is held inline, with no buffer of its own. Holds the
// pointers only: the node that has these children owns and frees them.
class TrieChildren {
public:
    using iterator = TrieNode* const*;

    TrieChildren() : one_(nullptr) {}
    ~TrieChildren() { clear(); }
    TrieChildren(const TrieChildren&) = delete;
    TrieChildren& operator=(const TrieChildren&) = delete;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    TrieNode* operator[](std::size_t i) const { return pointers()[i]; }
    iterator begin() const { return pointers(); }
    iterator end() const { return pointers() + count_; }

    // Appends a child whose kind and byte are already set; they never change.
    void push_back(TrieNode* child);
    // Forgets every child and frees the buffer; the children themselves stay.
    void clear();

    // The first character child with this byte, or null; leaves never match.
    TrieNode* findChar(unsigned char c) const { return findKey(c); }
    // The first leaf child, or null.
    TrieNode* firstLeaf() const { return findKey(kLeafKey); }

private:
    using Key = std::uint16_t;
    static constexpr Key kLeafKey = 0x100; // above every byte
    static constexpr Key kNoKey = 0xffff;  // an empty slot; matches nothing

    // With two or more children: one heap block of 1 << shift_ keys (unused
    // slots hold kNoKey), then as many pointers; many_ points at the pointers.
    // The capacity starts at 4 and doubles whenever it is full.
    iterator pointers() const { return count_ <= 1 ? &one_ : many_; }
    const Key* keys() const {
        return count_ <= 1 ? &oneKey_ : reinterpret_cast<const Key*>(many_) - (1u << shift_);
    }
    TrieNode* findKey(Key key) const {
        if (count_ <= 1)
            return oneKey_ == key ? one_ : nullptr;
        return scan(key);
    }
    TrieNode* scan(Key key) const; // the block's keys, four at a time

    union {
        TrieNode* one_;   // the only child, while count_ <= 1 (null when none)
        TrieNode** many_; // the block, once count_ >= 2
    };
    std::uint32_t count_ = 0;
    Key oneKey_ = kNoKey;    // the only child's key
    std::uint8_t shift_ = 0; // log2 of the block's capacity
};

// A node owns its children; a leaf never owns the CVar it points to.
struct TrieNode {
    NodeKind kind = NODE_CHAR;
    TrieChildren children; // creation order; appended only, never reordered
    std::string name;      // the whole registered name (leaves only)
    unsigned char ch = 0;  // the byte this node stands for (NODE_CHAR only)
    CVar* cvar = nullptr;  // the registered variable (leaves only), not owned

    explicit TrieNode(NodeKind k) : kind(k) {}
    ~TrieNode(); // destroys the children in order, then the node
    TrieNode(const TrieNode&) = delete;
    TrieNode& operator=(const TrieNode&) = delete;

    TrieNode* findChild(unsigned char c) const { return children.findChar(c); }
    TrieNode* findOrAddChild(unsigned char c); // findChild, or a new NODE_CHAR appended at the end
};

class CVarTrie {
public:
    TrieNode* root;         // the NODE_ROOT node, owned; see rootNode()
    std::size_t leaves = 0; // leaves inserted so far; none is ever taken out

    CVarTrie(); // a trie with a new, empty root
    ~CVarTrie();
    CVarTrie(const CVarTrie&) = delete;
    CVarTrie& operator=(const CVarTrie&) = delete;

    // The global registry is constant-initialised so that variables declared in
    // any static initialiser find it, whichever translation unit runs first; its
    // root is then made on first use. Not for other tries.
    struct LazyRoot {};
    constexpr explicit CVarTrie(LazyRoot) : root(nullptr) {}

    TrieNode* rootNode(); // the root, made on first use

    // Appends a leaf for the name; does not check whether it is registered.
    void insert(const std::string& name, CVar* cvar);
    // The leaf of the name, the node its bytes reach when it is only a prefix,
    // the root for "", or null when some byte leaves the registered paths.
    TrieNode* find(const std::string& name);
    // The leaf of exactly this name, or null ("" never has one).
    TrieNode* findLeaf(const std::string& name);
    // Every leaf below start, depth first, children in creation order.
    std::vector<TrieNode*> collectLeaves(TrieNode* start) const;

    // Without regard to ASCII case (bytes above 127 match only themselves).
    // The leaf of exactly this name when there is one; otherwise the first leaf,
    // in walk order, whose name differs from it only in case; null when none.
    TrieNode* findLeafIgnoringCase(const std::string& name);
    // The leaves whose names begin with `prefix` in any case, in walk order
    // (every leaf for ""). Costs the nodes of the matching paths, not the trie.
    std::vector<TrieNode*> leavesStartingIgnoringCase(const std::string& prefix);
};

// The ASCII case rule of the lookups above: 'A' to 'Z' as 'a' to 'z'.
char foldCase(char c);
std::string foldCase(const std::string& text);

// The one registry of the process. Usable from any static initialiser; it frees
// its nodes at process exit and never frees the variables they point to.
extern CVarTrie gCVarTrie;

} // namespace vorlik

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

// A node owns its children; a leaf never owns the CVar it points to.
struct TrieNode {
    NodeKind kind = NODE_CHAR;
    std::vector<TrieNode*> children; // creation order; appended only, never reordered
    std::string name;                // the whole registered name (leaves only)
    unsigned char ch = 0;            // the byte this node stands for (NODE_CHAR only)
    CVar* cvar = nullptr;            // the registered variable (leaves only), not owned

    explicit TrieNode(NodeKind k) : kind(k) {}
    ~TrieNode(); // destroys the children in order, then the node
    TrieNode(const TrieNode&) = delete;
    TrieNode& operator=(const TrieNode&) = delete;

    TrieNode* findChild(unsigned char c) const; // first NODE_CHAR child with ch == c, or null
    TrieNode* findOrAddChild(unsigned char c);  // findChild, or a new NODE_CHAR appended at the end
};

class CVarTrie {
public:
    TrieNode* root; // the NODE_ROOT node, owned; see rootNode()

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

    void insert(const std::string& name,
                CVar* cvar); // appends a leaf; does not check for duplicates
    TrieNode*
    find(const std::string& name); // the leaf, the prefix's node, the root for "", or null
    TrieNode*
    findLeaf(const std::string& name); // the leaf of exactly this name, or null ("" never)
    std::vector<TrieNode*>
    collectLeaves(TrieNode* start) const; // leaves below start, pre-order, creation order
};

// The one registry of the process. Usable from any static initialiser; it frees
// its nodes at process exit and never frees the variables they point to.
extern CVarTrie gCVarTrie;

} // namespace vorlik

#include <vorlik/CVarTrie.h>

#include <functional>

namespace vorlik {

// Constant-initialised: no static initialiser can see it before its root exists,
// because rootNode() makes the root on first use.
CVarTrie gCVarTrie{CVarTrie::LazyRoot{}};

// Iterative, so that a name of any length (one node per byte) cannot exhaust
// the stack: every node is emptied of its children before it is deleted.
TrieNode::~TrieNode() {
    std::vector<TrieNode*> pending;
    pending.swap(children);
    while (!pending.empty()) {
        TrieNode* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        node->children.clear();
        delete node;
    }
}

TrieNode* TrieNode::findChild(unsigned char c) const {
    for (TrieNode* child : children)
        if (child->kind == NODE_CHAR && child->ch == c)
            return child;
    return nullptr;
}

TrieNode* TrieNode::findOrAddChild(unsigned char c) {
    if (TrieNode* found = findChild(c))
        return found;
    TrieNode* node = new TrieNode(NODE_CHAR);
    node->ch = c;
    children.push_back(node);
    return node;
}

namespace {

// The leaves that exact lookups found lately, so that names declared on every
// frame skip the walk: a fixed table, whatever the number of names. An entry
// stays right for as long as its trie lives, because a trie only grows and a
// new leaf never comes before the one a walk found.
struct FoundLeaf {
    const CVarTrie* trie = nullptr;
    TrieNode* leaf = nullptr;
};
const std::size_t kFoundSlots = 1024;
FoundLeaf gFound[kFoundSlots];

FoundLeaf& foundSlot(const std::string& name) {
    return gFound[std::hash<std::string>()(name) % kFoundSlots];
}

void forgetFound(const CVarTrie* trie) {
    for (FoundLeaf& slot : gFound)
        if (slot.trie == trie)
            slot = FoundLeaf();
}

} // namespace

CVarTrie::CVarTrie() : root(new TrieNode(NODE_ROOT)) {}

CVarTrie::~CVarTrie() {
    forgetFound(this);
    delete root;
    root = nullptr;
}

TrieNode* CVarTrie::rootNode() {
    if (!root)
        root = new TrieNode(NODE_ROOT);
    return root;
}

void CVarTrie::insert(const std::string& name, CVar* cvar) {
    TrieNode* node = rootNode();
    for (char c : name)
        node = node->findOrAddChild(static_cast<unsigned char>(c));
    TrieNode* leaf = new TrieNode(NODE_LEAF);
    leaf->name = name;
    leaf->cvar = cvar;
    node->children.push_back(leaf);
}

TrieNode* CVarTrie::find(const std::string& name) {
    TrieNode* node = rootNode();
    if (name.empty())
        return node; // the empty name reaches the root, never a leaf
    for (char c : name) {
        node = node->findChild(static_cast<unsigned char>(c));
        if (!node)
            return nullptr;
    }
    for (TrieNode* child : node->children)
        if (child->kind == NODE_LEAF)
            return child;
    return node;
}

TrieNode* CVarTrie::findLeaf(const std::string& name) {
    FoundLeaf& slot = foundSlot(name);
    if (slot.trie == this && slot.leaf->name == name)
        return slot.leaf;
    TrieNode* node = find(name);
    if (!node || node->kind != NODE_LEAF)
        return nullptr;
    slot.trie = this;
    slot.leaf = node;
    return node;
}

// Depth first, pre-order, children in creation order; an explicit stack keeps
// deep paths off the call stack.
std::vector<TrieNode*> CVarTrie::collectLeaves(TrieNode* start) const {
    std::vector<TrieNode*> leaves;
    std::vector<TrieNode*> pending;
    if (start)
        pending.push_back(start);
    while (!pending.empty()) {
        TrieNode* node = pending.back();
        pending.pop_back();
        if (node->kind == NODE_LEAF)
            leaves.push_back(node);
        else
            pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return leaves;
}

} // namespace vorlik

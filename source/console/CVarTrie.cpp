#include <vorlik/CVarTrie.h>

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

CVarTrie::CVarTrie() : root(new TrieNode(NODE_ROOT)) {}

CVarTrie::~CVarTrie() {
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
    TrieNode* node = find(name);
    return node && node->kind == NODE_LEAF ? node : nullptr;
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

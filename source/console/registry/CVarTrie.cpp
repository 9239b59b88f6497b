#include <vorlik/CVarTrie.h>

#include <algorithm>
#include <cstring>

namespace vorlik {

// Constant-initialised: no static initialiser can see it before its root exists,
// because rootNode() makes the root on first use.
CVarTrie gCVarTrie{CVarTrie::LazyRoot{}};

void TrieChildren::push_back(TrieNode* child) {
    const Key key = child->kind == NODE_CHAR ? Key(child->ch) : kLeafKey;
    if (count_ == 0) {
        one_ = child;
        oneKey_ = key;
        count_ = 1;
        return;
    }
    if (count_ == 1 || count_ == (1u << shift_)) {
        // Move into a block of twice the room (four for the inline child).
        const unsigned shift = count_ == 1 ? 2 : shift_ + 1;
        const std::size_t capacity = std::size_t(1) << shift;
        Key* blockKeys =
            static_cast<Key*>(::operator new(capacity*(sizeof(Key) + sizeof(TrieNode*))));
        auto block = reinterpret_cast<TrieNode**>(blockKeys + capacity);
        std::copy(begin(), end(), block);
        std::copy(keys(), keys() + count_, blockKeys);
        std::fill(blockKeys + count_, blockKeys + capacity, kNoKey);
        if (count_ > 1)
            ::operator delete(const_cast<Key*>(keys()));
        many_ = block;
        shift_ = static_cast<std::uint8_t>(shift);
    }
    many_[count_] = child;
    (reinterpret_cast<Key*>(many_) - (1u << shift_))[count_] = key;
    ++count_;
}

void TrieChildren::clear() {
    if (count_ > 1)
        ::operator delete(const_cast<Key*>(keys()));
    one_ = nullptr;
    count_ = 0;
    oneKey_ = kNoKey;
    shift_ = 0;
}

// Compares four 16-bit keys per 64-bit word: a lane that equals the key
// becomes zero, and the lowest zero lane is the first match in creation
// order (a borrow can only mark lanes above a true zero). The block's
// capacity is a multiple of four and its unused slots match nothing.
TrieNode* TrieChildren::scan(Key key) const {
    const Key* k = keys();
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const std::uint64_t ones = 0x0001000100010001ull;
    const std::uint64_t highs = 0x8000800080008000ull;
    const std::uint64_t pattern = ones * key;
    for (std::uint32_t i = 0; i < count_; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, k + i, sizeof word);
        const std::uint64_t x = word ^ pattern;
        const std::uint64_t zero = (x - ones) & ~x & highs;
        if (zero)
            return many_[i + static_cast<std::uint32_t>(__builtin_ctzll(zero)) / 16];
    }
#else
    for (std::uint32_t i = 0; i < count_; ++i)
        if (k[i] == key)
            return many_[i];
#endif
    return nullptr;
}

// Iterative, so that a name of any length (one node per byte) cannot exhaust
// the stack: every node is emptied of its children before it is deleted.
TrieNode::~TrieNode() {
    std::vector<TrieNode*> pending(children.begin(), children.end());
    children.clear();
    while (!pending.empty()) {
        TrieNode* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        node->children.clear();
        delete node;
    }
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
    ++leaves;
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
    if (TrieNode* leaf = node->children.firstLeaf())
        return leaf;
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
            for (auto it = node->children.end(); it != node->children.begin();)
                pending.push_back(*--it);
    }
    return leaves;
}

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string foldCase(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        c = foldCase(c);
    return folded;
}

namespace {

// The nodes `text` reaches when each letter may stand for either case, in
// walk order: each node's children are taken in creation order, so the list
// stays in the order a depth-first walk meets them. At most one node per
// registered path of the text's length.
std::vector<TrieNode*> reachedIgnoringCase(TrieNode* root, const std::string& text) {
    std::vector<TrieNode*> nodes{root}, next;
    for (char c : text) {
        const char folded = foldCase(c);
        next.clear();
        for (TrieNode* node : nodes)
            for (TrieNode* child : node->children)
                if (child->kind == NODE_CHAR && foldCase(static_cast<char>(child->ch)) == folded)
                    next.push_back(child);
        nodes.swap(next);
        if (nodes.empty())
            break;
    }
    return nodes;
}

} // namespace

TrieNode* CVarTrie::findLeafIgnoringCase(const std::string& name) {
    if (TrieNode* exact = findLeaf(name))
        return exact;
    if (name.empty())
        return nullptr;
    for (TrieNode* node : reachedIgnoringCase(rootNode(), name))
        if (TrieNode* leaf = node->children.firstLeaf())
            return leaf;
    return nullptr;
}

std::vector<TrieNode*> CVarTrie::leavesStartingIgnoringCase(const std::string& prefix) {
    std::vector<TrieNode*> leaves;
    for (TrieNode* node : reachedIgnoringCase(rootNode(), prefix)) {
        std::vector<TrieNode*> below = collectLeaves(node);
        leaves.insert(leaves.end(), below.begin(), below.end());
    }
    return leaves;
}

} // namespace vorlik

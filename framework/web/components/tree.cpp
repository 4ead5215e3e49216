/*
 * Keeps the tree as a flat list of nodes linked by parent id, where parent 0 is the top level.
 * Changes to the list mark the whole Nodes property dirty. Clicks name a node by id, and
 * NodeReachable checks it along its chain of parents.
 */
#include "framework/web/components/tree.h"

namespace fw::web {

const PropertyTable& Tree::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kNodes, "Nodes", &Tree::Nodes, &Tree::SetNodes, kToClient);
        t.Add(kSelected, "Selected", &Tree::Selected, &Tree::SetSelected, kToClient, 0);
        t.Add(kSingleExpand, "SingleExpand", &Tree::SingleExpand, &Tree::SetSingleExpand, kToClient, false);
        return t;
    }();
    return table;
}

void Tree::SetNodes(std::vector<TreeNode> nodes) {
    m_nodes = std::move(nodes);
    // The counter only rises, so AddNode does not repeat an id from the list: with m_next at 5 and
    // nodes 3 and 9 handed in, the next one gets 10.
    for (const auto& n : m_nodes) m_next = std::max(m_next, n.id);
    MarkDirty(kNodes);
}

int Tree::AddNode(int parent, std::string text, std::string key, std::string icon) {
    TreeNode n;
    n.id = ++m_next;
    n.parent = parent;
    n.text = std::move(text);
    n.key = std::move(key);
    n.icon = std::move(icon);
    m_nodes.push_back(std::move(n));
    MarkDirty(kNodes);
    return m_next;
}

// Points into m_nodes, so adding or replacing nodes can invalidate it. Edits made through it mark
// nothing dirty; UpdateNode does.
TreeNode* Tree::FindNode(int id) {
    for (auto& n : m_nodes)
        if (n.id == id) return &n;
    return nullptr;
}

const TreeNode* Tree::FindNode(int id) const { return const_cast<Tree*>(this)->FindNode(id); }

bool Tree::NodeReachable(int id) const {
    // Bounded by the node count: a parent loop in handed-in nodes ends too.
    for (size_t depth = 0; id != 0 && depth <= m_nodes.size(); ++depth) {
        const TreeNode* n = FindNode(id);
        // One hidden, disabled or absent ancestor makes everything below it unreachable.
        if (!n || !n->visible || !n->enabled) return false;
        id = n->parent;
    }
    // Still nonzero when the bound ran out in a loop: if nodes 1 and 2 are each other's parent,
    // three steps from 1 end at 2, giving false.
    return id == 0;
}

const char* Tree::RefusesPart(std::string_view event, const Json& params) const {
    if (event != "click") return nullptr;
    const auto node = params.find("node");
    if (node == params.end() || !node->is_number_integer()) return "nó ausente";
    return NodeReachable(node->get<int>()) ? nullptr : "node hidden, disabled or missing";
}

void Tree::UpdateNode(const TreeNode& node) {
    if (TreeNode* n = FindNode(node.id)) {
        *n = node;
        MarkDirty(kNodes);
    }
}

void Tree::Clear() {
    m_nodes.clear();
    MarkDirty(kNodes);
}

void Tree::SetSelected(int id) { Change(m_selected, id, kSelected); }

void Tree::HandleClientEvent(std::string_view event, const Json& params) {
    if (event != "click") return;
    const int id = params.value("node", 0);
    if (!NodeReachable(id)) return;
    const TreeNode* n = FindNode(id);
    const TreeNode copy = *n;  // handlers may rebuild the tree
    // Set before the handlers run, so they already find the clicked node selected.
    m_selected = copy.id;
    OnNodeClick(copy);
}

}  // namespace fw::web

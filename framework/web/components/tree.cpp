#include "framework/web/components/tree.h"

namespace fw::web {

const PropertyTable& Tree::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kNodes, "Nodes", &Tree::Nodes, &Tree::SetNodes, kToClient);
        t.Add(kSelected, "Selected", &Tree::Selected, &Tree::SetSelected, kToClient, 0);
        return t;
    }();
    return table;
}

void Tree::SetNodes(std::vector<TreeNode> nodes) {
    m_nodes = std::move(nodes);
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

TreeNode* Tree::FindNode(int id) {
    for (auto& n : m_nodes)
        if (n.id == id) return &n;
    return nullptr;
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
    const TreeNode* n = FindNode(params.value("node", 0));
    if (!n || !n->enabled || !n->visible) return;
    const TreeNode copy = *n;  // handlers may rebuild the tree
    m_selected = copy.id;
    OnNodeClick(copy);
}

}  // namespace fw::web

#pragma once
// A tree of texts (the side menu): nodes with a parent, an icon and a key.

#include <string>
#include <vector>

#include "framework/web/component.h"

namespace fw::web {

struct TreeNode {
    int id = 0;
    int parent = 0;        //!< 0 for a top node
    std::string text;
    std::string icon;
    std::string key;       //!< the form's own use (an action name, say)
    bool expanded = false;
    bool enabled = true;
    bool visible = true;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TreeNode, id, parent, text, icon, key, expanded, enabled, visible)

class Tree : public Component {
public:
    enum Prop { kNodes = Component::kPropCount, kSelected, kSingleExpand, kPropCount };

    Tree() = default;
    const char* Kind() const override { return "tree"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::vector<TreeNode>& Nodes() const { return m_nodes; }
    void SetNodes(std::vector<TreeNode> nodes);
    //! Adds a node under `parent` (0: top); returns its id.
    int AddNode(int parent, std::string text, std::string key = "", std::string icon = "");
    TreeNode* FindNode(int id);
    const TreeNode* FindNode(int id) const;
    //! Visible and enabled, and so is every node above it.
    bool NodeReachable(int id) const;
    //! Changes a node; it is sent again.
    void UpdateNode(const TreeNode& node);
    void Clear();
    int Selected() const { return m_selected; }
    void SetSelected(int id);
    //! A group clicked opens alone, with all its nodes; the others close.
    bool SingleExpand() const { return m_single_expand; }
    void SetSingleExpand(bool v) { Change(m_single_expand, v, kSingleExpand); }

    //! A node was clicked.
    Event<const TreeNode&> OnNodeClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;
    const char* RefusesPart(std::string_view event, const Json& params) const override;

private:
    std::vector<TreeNode> m_nodes;
    int m_selected = 0;
    int m_next = 0;
    bool m_single_expand = false;
};

}  // namespace fw::web

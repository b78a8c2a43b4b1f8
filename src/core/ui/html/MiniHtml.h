#pragma once
// The program's HTML dialect: a small tree parser for label, grid, balloon, dialog and ticker
// mark-up. A document is parsed once at construction; the tree is then read by the layout.
//
// Hard limits keep hostile input harmless: nesting deeper than kMaxDepth or more than
// kMaxNodes nodes (or more than kMaxAttributes on one element) makes the parse fail (IsValid false) instead of growing further, and every
// scan is linear in the input.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/html/HtmlCanvas.h"
#include "ui/html/HtmlLayout.h"

namespace quillon::html {

class TMiniHTML;

struct TMiniHTMLAttribute {
    std::string Name;   // as written in the source; compared without letter case
    std::string Value;  // entities decoded
};

class TMiniHTMLNode {
public:
    TMiniHTMLNode(TMiniHTMLNode* parent, std::string tagName);
    virtual ~TMiniHTMLNode();
    TMiniHTMLNode(const TMiniHTMLNode&) = delete;
    TMiniHTMLNode& operator=(const TMiniHTMLNode&) = delete;

    TMiniHTMLNode* Parent() const noexcept { return parent_; }
    // Upper case; empty for a text node.
    const std::string& TagName() const noexcept { return tagName_; }
    bool IsText() const noexcept { return tagName_.empty(); }
    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    int ChildCount() const noexcept { return children_ ? static_cast<int>(children_->size()) : 0; }
    bool HasChildren() const noexcept { return ChildCount() > 0; }
    TMiniHTMLNode& Child(int index) const { return *(*children_)[static_cast<std::size_t>(index)]; }
    // Position among the parent's children; -1 for the document.
    int Index() const noexcept;
    const TMiniHTML* Document() const noexcept;

    // Owned by this node. The returned child is owned by this node as well.
    TMiniHTMLNode& AddChild(std::string tagName);
    void RemoveChild(int index);
    void RemoveAllChildren() noexcept;

    const std::vector<TMiniHTMLAttribute>& Attributes() const;
    bool HasAttribute(std::string_view name) const noexcept;
    // The value of the first attribute of that name (letter case ignored), or "" when absent.
    std::string_view Attribute(std::string_view name) const noexcept;
    void AddAttribute(std::string name, std::string value);

    // The text of this node and all its descendants, in document order.
    std::string InnerText() const;
    // The mark-up of the children (or the own text), with characters that have an entity name
    // written as entities.
    std::string InnerHTML() const;
    std::string OuterHTML() const;

    // Size of this node's content laid out without wrapping.
    TSize Extend(IHtmlCanvas& canvas, const TLayoutOptions& options = {}) const;
    // Lays the content out within the rectangle's width and draws it at its top-left corner.
    void Draw(IHtmlCanvas& canvas, const TRect& rect, const TLayoutOptions& options = {}) const;

private:
    void AppendInnerText(std::string& out) const;
    void AppendInnerHTML(std::string& out) const;
    void AppendOuterHTML(std::string& out) const;

    TMiniHTMLNode* parent_;  // not owned
    std::string tagName_;
    std::string text_;
    std::unique_ptr<std::vector<std::unique_ptr<TMiniHTMLNode>>> children_;  // created on demand
    std::unique_ptr<std::vector<TMiniHTMLAttribute>> attributes_;           // created on demand
};

class TMiniHTML : public TMiniHTMLNode {
public:
    static constexpr int kMaxDepth = 100;
    static constexpr std::size_t kMaxNodes = 50000;
    static constexpr std::size_t kMaxAttributes = 64;  // per element

    explicit TMiniHTML(std::string_view html);
    // True when the whole text parsed; otherwise the tree holds what was parsed before the
    // fault, without the elements that were still open.
    bool IsValid() const noexcept { return valid_; }
    // Byte offset of the first fault, or the text length when valid.
    std::size_t ErrorOffset() const noexcept { return errorOffset_; }
    // Adds the links of the document laid out in `rect` (canvas coordinates); returns how many
    // links the document has.
    int CollectLinks(IHtmlCanvas& canvas, const TRect& rect, TMiniLinks& links,
                     const TLayoutOptions& options = {}) const;

private:
    bool valid_ = false;
    std::size_t errorOffset_ = 0;
};

// Elements that never hold content (an opening tag is complete by itself).
bool IsVoidElement(std::string_view upperTagName) noexcept;

// Decodes the named entities of the dialect and "&#" decimal references; anything else,
// including upper-case names and hexadecimal references, stays as written.
std::string DecodeEntities(std::string_view text);
// Writes every character that has an entity name as that entity.
std::string EncodeEntities(std::string_view text);

}  // namespace quillon::html

/*
 * Parses mark-up into a tree of nodes and writes a tree back as mark-up or plain text. The parser
 * reads forward once, holding the innermost open element and the decoded text that has not been
 * stored yet. The next tag decides where that text goes: an element without children keeps it
 * itself, otherwise it becomes a nameless text child. At a fault the parser stops, removes the
 * unfinished element and keeps what came before it at document level. The document's constructor
 * runs the parser and records whether and where it stopped.
 */
#include "ui/html/MiniHtml.h"

#include "util/Text.h"

#include <algorithm>
#include <array>

#include "util/Utf.h"

namespace quillon::html {

namespace {

struct Entity {
    const char* name;
    char32_t code;
};

// The entity names of the dialect with their HTML 4 characters. Names are case-sensitive.
constexpr std::array<Entity, 60> kEntities = {{
    {"nbsp", 160},     {"copy", 169},     {"reg", 174},      {"trade", 8482},   {"sup1", 185},
    {"sup2", 178},     {"sup3", 179},     {"quot", 34},      {"amp", 38},       {"lt", 60},
    {"gt", 62},        {"ndash", 8211},   {"mdash", 8212},   {"lsquo", 8216},   {"rsquo", 8217},
    {"ldquo", 8220},   {"rdquo", 8221},   {"bull", 8226},    {"dagger", 8224},  {"Dagger", 8225},
    {"prime", 8242},   {"Prime", 8243},   {"lsaquo", 8249},  {"rsaquo", 8250},  {"tilde", 732},
    {"circ", 710},     {"spades", 9824},  {"clubs", 9827},   {"hearts", 9829},  {"diams", 9830},
    {"loz", 9674},     {"larr", 8592},    {"rarr", 8594},    {"uarr", 8593},    {"darr", 8595},
    {"harr", 8596},    {"not", 172},      {"frac14", 188},   {"frac12", 189},   {"frac34", 190},
    {"plusmn", 177},   {"laquo", 171},    {"raquo", 187},    {"deg", 176},      {"ordf", 170},
    {"ordm", 186},     {"iexcl", 161},    {"iquest", 191},   {"euro", 8364},    {"cent", 162},
    {"pound", 163},    {"yen", 165},      {"curren", 164},   {"sect", 167},     {"para", 182},
    {"macr", 175},     {"middot", 183},   {"micro", 181},    {"times", 215},    {"divide", 247},
}};

// Longest text between "&" and ";" worth looking at: "#1114111" has 8 characters.
constexpr std::size_t kMaxEntityName = 8;

bool IsAsciiAlnum(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
char ToUpper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }


std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToUpper(c);
    return out;
}

const char* EntityNameOf(char32_t code) noexcept {
    // Below 0xA0 only these four characters have a name, so ordinary text skips the table search.
    if (code != '"' && code != '&' && code != '<' && code != '>' && code < 0xA0) return nullptr;
    for (const auto& e : kEntities)
        if (e.code == code) return e.name;
    return nullptr;
}

// Decodes the reference between "&" and ";"; false when it is none of ours.
bool DecodeReference(std::string_view name, std::string& out) {
    // Only decimal numbers are read: "#8364" gives the euro sign, while "#x41" fails at the "x".
    // On failure nothing has been appended to out.
    if (name.size() >= 2 && name[0] == '#') {
        char32_t value = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            value = value * 10 + static_cast<char32_t>(name[i] - '0');  // at most 7 digits: no overflow
        }
        // Zero, values past the end of Unicode and surrogates are not characters that can be
        // written as UTF-8, so such a reference stays as plain text.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        AppendUtf8(out, value);
        return true;
    }
    for (const auto& e : kEntities) {
        if (name == e.name) {
            AppendUtf8(out, e.code);
            return true;
        }
    }
    return false;
}

class Parser {
public:
    Parser(std::string_view src, TMiniHTMLNode& document) : s_(src), doc_(document), current_(&document) {}

    // Returns the offset of the first fault, or npos when the whole text parsed.
    std::size_t Run() {
        while (pos_ < s_.size()) {
            const std::size_t lt = s_.find('<', pos_);
            const std::size_t end = lt == std::string_view::npos ? s_.size() : lt;
            // Text is appended, not assigned, because a comment or a tolerated closing tag may
            // split it: "a", a comment and "b" give "ab". Each part is decoded by itself, so a
            // reference cut in two by a comment is not recognised.
            pending_ += DecodeEntities(s_.substr(pos_, end - pos_));
            pos_ = end;
            if (lt == std::string_view::npos) break;
            // Comments are tested first, since OpeningTag finds no name after "<!" and would
            // report a fault. A "<" as the last character also goes to OpeningTag and fails there.
            const bool ok = s_.compare(pos_, 4, "<!--") == 0 ? Comment()
                            : (pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') ? ClosingTag()
                                                                               : OpeningTag();
            if (!ok) return Fail();
        }
        if (current_ != &doc_) return Fail();  // elements still open at the end
        FlushAtEnd();
        return std::string_view::npos;
    }

private:
    // "<!--" up to the next "-->"; the comment is dropped, text around it runs on.
    bool Comment() {
        // The search starts behind the four opening characters, so their dashes cannot serve as
        // part of the end mark.
        const std::size_t end = s_.find("-->", pos_ + 4);
        if (end == std::string_view::npos) return false;
        pos_ = end + 3;
        return true;
    }

    std::string_view Name() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && IsAsciiAlnum(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }

    // Closes the current element and stores the text that is waiting. The name must match the
    // innermost open element after both are put in upper case; crossed elements are a fault.
    bool ClosingTag() {
        pos_ += 2;
        const std::string name = Upper(Name());
        if (name.empty()) return false;
        SkipSpace();
        if (pos_ >= s_.size() || s_[pos_] != '>') return false;
        ++pos_;
        if (current_ == &doc_ || current_->TagName() != name) {
            // "</br>" and friends close nothing; tolerated so that such mark-up still shows.
            return IsVoidElement(name);
        }
        if (!current_->HasChildren()) {
            current_->SetText(std::move(pending_));
        } else if (!pending_.empty() && !AddTextNode()) {
            return false;
        }
        // The text may have been moved out, which leaves its content unspecified; clearing makes
        // it empty again.
        pending_.clear();
        current_ = current_->Parent();
        --depth_;
        return true;
    }

    // Reads one tag with its attributes and appends the element to the current one. Only a tag
    // that ends in ">" and is not void becomes the new current element.
    bool OpeningTag() {
        ++pos_;
        const std::string_view rawName = Name();
        if (rawName.empty()) return false;
        // The text before the tag must be stored first, so that it precedes the new element among
        // the children.
        if (!pending_.empty() && !AddTextNode()) return false;
        pending_.clear();
        if (!CountNode()) return false;
        // The reference stays valid while the tag is read, because a node is held by pointer and
        // does not move when the list of children grows.
        TMiniHTMLNode& element = current_->AddChild(Upper(rawName));
        partial_ = true;  // until its ">" or "/>" the element is dropped again on a fault
        SkipSpace();
        // Short form: <img="idx:5"> gives the tag itself a value, stored under the tag's name.
        if (pos_ < s_.size() && s_[pos_] == '=') {
            ++pos_;
            std::string value;
            if (!Value(value)) return false;
            // The name keeps the case it was written in; lookups ignore case, so the layout still
            // finds it as "IMG".
            element.AddAttribute(std::string(rawName), std::move(value));
        }
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) return false;  // unterminated tag
            if (s_[pos_] == '>') {
                ++pos_;
                // A void element does not become current, so the text after it belongs to the same
                // parent.
                if (IsVoidElement(element.TagName())) return Complete();
                if (depth_ + 1 > TMiniHTML::kMaxDepth) return false;
                ++depth_;
                current_ = &element;
                return Complete();
            }
            // A tag ended by "/>" is complete and empty whatever its name, and needs no closing
            // tag.
            if (s_[pos_] == '/') {
                if (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '>') return false;
                pos_ += 2;
                return Complete();
            }
            const std::string_view attrName = Name();
            if (attrName.empty()) return false;
            // The value of the short form counts towards this limit as well. One attribute too
            // many is a fault, not silently dropped.
            if (element.Attributes().size() >= TMiniHTML::kMaxAttributes) return false;
            SkipSpace();
            std::string value;
            // Without "=", the attribute is stored with an empty value; HasAttribute still tells
            // it from a missing one.
            if (pos_ < s_.size() && s_[pos_] == '=') {
                ++pos_;
                SkipSpace();
                if (!Value(value)) return false;
            }
            element.AddAttribute(std::string(attrName), std::move(value));
        }
    }

    // A quoted value (apostrophe or double quote, up to the same character) or an unquoted
    // one (up to white space or ">"). Entities are decoded.
    bool Value(std::string& out) {
        if (pos_ >= s_.size()) return false;
        const char q = s_[pos_];
        if (q == '"' || q == '\'') {
            // A ">" inside quotes is part of the value. A missing end quote is a fault.
            const std::size_t end = s_.find(q, pos_ + 1);
            if (end == std::string_view::npos) return false;
            out = DecodeEntities(s_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            return true;
        }
        // A "/" does not end an unquoted value: in x=a/> the value is "a/" and the tag ends as an
        // ordinary opening tag.
        const std::size_t start = pos_;
        while (pos_ < s_.size() && !IsSpace(s_[pos_]) && s_[pos_] != '>') ++pos_;
        out = DecodeEntities(s_.substr(start, pos_ - start));
        return true;
    }

    bool Complete() {
        partial_ = false;
        return true;
    }

    // Elements and text nodes share this count; the document node itself is not included.
    bool CountNode() { return ++nodes_ <= TMiniHTML::kMaxNodes; }

    // Copies the waiting text into a nameless child. The caller has to clear it afterwards, or the
    // same text would be stored twice.
    bool AddTextNode() {
        if (!CountNode()) return false;
        current_->AddChild(std::string()).SetText(pending_);
        return true;
    }

    // Stores the text left at document level. A text without any tags is held by the document
    // itself and makes no child. When the node limit is reached, this last text is dropped.
    void FlushAtEnd() {
        if (pending_.empty()) return;
        if (!doc_.HasChildren())
            doc_.SetText(std::move(pending_));
        else if (CountNode())
            doc_.AddChild(std::string()).SetText(std::move(pending_));
        pending_.clear();
    }

    // Keeps what was parsed before the fault: text of the document level is kept, elements
    // still open are dropped with their content.
    std::size_t Fail() {
        const std::size_t at = std::min(pos_, s_.size());
        // Must come first: the half-read tag is the last child of the current element, and at
        // document level it would otherwise stay in the tree.
        if (partial_) current_->RemoveChild(current_->ChildCount() - 1);
        if (current_ == &doc_) {
            FlushAtEnd();
        } else if (doc_.HasChildren()) {
            doc_.RemoveChild(doc_.ChildCount() - 1);  // the outermost open element is the last child
        }
        current_ = &doc_;
        return at;
    }

    std::string_view s_;
    TMiniHTMLNode& doc_;
    // Either the document or the innermost open element; the chain of parents from here is the
    // stack of open elements.
    TMiniHTMLNode* current_;  // not owned
    std::size_t pos_ = 0;
    // Decoded text read since the last stored node.
    std::string pending_;
    // Number of open elements, raised when a tag opens and lowered when it closes.
    int depth_ = 0;
    std::size_t nodes_ = 0;
    bool partial_ = false;  // the last child of current_ is a tag still being read
};

}  // namespace

// The name must already be in upper case. Parser and writer both rely on this test, so that a
// written tree without closing tags for these names reads back the same way.
bool IsVoidElement(std::string_view upperTagName) noexcept {
    return upperTagName == "BR" || upperTagName == "IMG" || upperTagName == "HR" || upperTagName == "IND";
}

std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        // With "&" at 0 the limit is 10, so a ";" is found at 9 at the latest, after a name of 8
        // characters. The bound keeps text full of "&" from being scanned to its end each time.
        const std::size_t limit = std::min(text.size(), amp + 2 + kMaxEntityName);
        std::size_t semi = amp + 1;
        while (semi < limit && text[semi] != ';' && text[semi] != '&') ++semi;
        // Stopping at another "&" lets "&&lt;" become "&<": the first is kept as it stands and the
        // second starts a reference.
        if (semi < limit && text[semi] == ';' && DecodeReference(text.substr(amp + 1, semi - amp - 1), out)) {
            // Continues behind the reference, so decoded text is not decoded again: "&amp;lt;"
            // gives "&lt;".
            i = semi + 1;
        } else {
            out += '&';
            i = amp + 1;
        }
    }
    return out;
}

std::string EncodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // DecodeUtf8 moves pos past the character; the loop depends on this to advance, and the
        // bytes from start to pos are copied unchanged when the character has no name.
        const char32_t c = DecodeUtf8(text, pos);
        if (const char* name = EntityNameOf(c)) {
            out += '&';
            out += name;
            out += ';';
        } else {
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

// ---- TMiniHTMLNode ----------------------------------------------------------------------

TMiniHTMLNode::TMiniHTMLNode(TMiniHTMLNode* parent, std::string tagName)
    : parent_(parent), tagName_(std::move(tagName)) {}

TMiniHTMLNode::~TMiniHTMLNode() = default;

// Searches the parent's children by address, so the cost grows with their number. A node without a
// parent gives -1.
int TMiniHTMLNode::Index() const noexcept {
    if (!parent_) return -1;
    for (int i = 0; i < parent_->ChildCount(); ++i)
        if (&parent_->Child(i) == this) return i;
    return -1;
}

// Climbs to the topmost node; the result is null when that is a plain node and not a document.
const TMiniHTML* TMiniHTMLNode::Document() const noexcept {
    const TMiniHTMLNode* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<const TMiniHTML*>(n);
}

// The list is created with the first child, so a leaf carries only a null pointer. The returned
// reference survives later additions but not the removal of this child.
TMiniHTMLNode& TMiniHTMLNode::AddChild(std::string tagName) {
    if (!children_) children_ = std::make_unique<std::vector<std::unique_ptr<TMiniHTMLNode>>>();
    children_->push_back(std::make_unique<TMiniHTMLNode>(this, std::move(tagName)));
    return *children_->back();
}

void TMiniHTMLNode::RemoveChild(int index) {
    if (!children_ || index < 0 || index >= ChildCount()) return;
    children_->erase(children_->begin() + index);
}

void TMiniHTMLNode::RemoveAllChildren() noexcept { children_.reset(); }

// Nodes without attributes share one empty list, so callers can loop without a null test.
const std::vector<TMiniHTMLAttribute>& TMiniHTMLNode::Attributes() const {
    static const std::vector<TMiniHTMLAttribute> kNone;
    return attributes_ ? *attributes_ : kNone;
}

bool TMiniHTMLNode::HasAttribute(std::string_view name) const noexcept {
    if (!attributes_) return false;
    return std::any_of(attributes_->begin(), attributes_->end(),
                       [&](const TMiniHTMLAttribute& a) { return EqualsNoCaseAscii(a.Name, name); });
}

// With duplicate names the first one wins. A missing attribute and an empty one both read as
// empty. The result is a view into the node, so it must not outlive it.
std::string_view TMiniHTMLNode::Attribute(std::string_view name) const noexcept {
    if (attributes_)
        for (const auto& a : *attributes_)
            if (EqualsNoCaseAscii(a.Name, name)) return a.Value;
    return {};
}

void TMiniHTMLNode::AddAttribute(std::string name, std::string value) {
    if (!attributes_) attributes_ = std::make_unique<std::vector<TMiniHTMLAttribute>>();
    attributes_->push_back({std::move(name), std::move(value)});
}

// Adds the node's own text, then that of its children in order, all into one string so that no
// level builds a temporary.
void TMiniHTMLNode::AppendInnerText(std::string& out) const {
    out += text_;
    for (int i = 0; i < ChildCount(); ++i) Child(i).AppendInnerText(out);
}

std::string TMiniHTMLNode::InnerText() const {
    std::string out;
    AppendInnerText(out);
    return out;
}

void TMiniHTMLNode::AppendInnerHTML(std::string& out) const {
    out += EncodeEntities(text_);
    for (int i = 0; i < ChildCount(); ++i) Child(i).AppendOuterHTML(out);
}

void TMiniHTMLNode::AppendOuterHTML(std::string& out) const {
    if (IsText()) {
        out += EncodeEntities(text_);
        return;
    }
    out += '<';
    out += tagName_;
    for (const auto& a : Attributes()) {
        out += ' ';
        out += a.Name;
        out += "=\"";
        // Encoding turns a double quote into "&quot;", so a value cannot end its own quotes early.
        out += EncodeEntities(a.Value);
        out += '"';
    }
    out += '>';
    if (IsVoidElement(tagName_)) return;
    AppendInnerHTML(out);
    out += "</";
    out += tagName_;
    out += '>';
}

std::string TMiniHTMLNode::InnerHTML() const {
    std::string out;
    AppendInnerHTML(out);
    return out;
}

std::string TMiniHTMLNode::OuterHTML() const {
    std::string out;
    AppendOuterHTML(out);
    return out;
}

// ---- TMiniHTML --------------------------------------------------------------------------

TMiniHTML::TMiniHTML(std::string_view html) : TMiniHTMLNode(nullptr, "HTML") {
    const std::size_t fault = Parser(html, *this).Run();
    valid_ = fault == std::string_view::npos;
    // A valid text gives its full length, but so does a fault found at the very end, such as an
    // element left open. Only valid_ tells the two apart.
    errorOffset_ = valid_ ? html.size() : fault;
}

}  // namespace quillon::html

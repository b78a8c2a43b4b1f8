#include <gtest/gtest.h>

#include <string>

#include "ui/html/MiniHtml.h"

namespace quillon::html {
namespace {

// Compact picture of a tree: "text" for a text node, TAG:"own text"[name=value](children).
std::string Describe(const TMiniHTMLNode& n) {
    if (n.IsText()) return '"' + n.Text() + '"';
    std::string out = n.TagName();
    if (!n.Text().empty()) out += ":\"" + n.Text() + '"';
    if (!n.Attributes().empty()) {
        out += '[';
        for (std::size_t i = 0; i < n.Attributes().size(); ++i)
            out += (i ? "," : "") + n.Attributes()[i].Name + '=' + n.Attributes()[i].Value;
        out += ']';
    }
    if (n.HasChildren()) {
        out += '(';
        for (int i = 0; i < n.ChildCount(); ++i) out += (i ? " " : "") + Describe(n.Child(i));
        out += ')';
    }
    return out;
}

struct ParseCase {
    const char* html;
    bool valid;
    const char* tree;  // Describe() of the document
};

TEST(MiniHtml, ParsesTreeTextAndFaults) {
    const ParseCase cases[] = {
        {"<b>a</b>", true, "HTML(B:\"a\")"},  // text before a closing tag is the element's own text
        {"a<b>b</b>c", true, "HTML(\"a\" B:\"b\" \"c\")"},
        {"<b>a<i>b</i>c</b>", true, "HTML(B(\"a\" I:\"b\" \"c\"))"},
        {"plain  text\n", true, "HTML:\"plain  text\n\""},  // white space kept
        {"<B>x</b >", true, "HTML(B:\"x\")"},              // closing name ignores letter case
        {"<p align=left float='right'>t</p>", true, "HTML(P:\"t\"[align=left,float=right])"},
        {"<a href=\"x&amp;y\" title>l</a>", true, "HTML(A:\"l\"[href=x&y,title=])"},  // entity in attribute
        {"<br>a<img src=\"idx:1\">b<BR/>", true, "HTML(BR \"a\" IMG[src=idx:1] \"b\" BR)"},
        {"<img=\"idx:5\">", true, "HTML(IMG[img=idx:5])"},  // short form of the labels
        {"x</br>y", true, "HTML:\"xy\""},                     // closing a void element is ignored
        {"<b/>x", true, "HTML(B \"x\")"},
        {"<!-- a <!-- b --> c -->x", true, "HTML:\" c -->x\""},  // comments do not nest
        {"a<!--x-->b", true, "HTML:\"ab\""},
        // faults: what was parsed before stays, open elements are dropped
        {"<a href=\"x>y</a>", false, "HTML"},  // unterminated attribute value
        {"a</b>", false, "HTML:\"a\""},        // surplus closing tag
        {"<b>x</i>", false, "HTML"},           // mismatched closing tag
        {"abc<b>def", false, "HTML(\"abc\")"}, // left open: its text is not shown
        {"a < b", false, "HTML:\"a \""},       // empty tag name
        {"<b =x>", false, "HTML"},             // empty attribute name
        {"<b / >", false, "HTML"},             // "/" without ">"
        {"</>", false, "HTML"},
        {"<!-- open", false, "HTML"},
        {"ok<b x='1", false, "HTML(\"ok\")"},  // unterminated tag
    };
    for (const auto& c : cases) {
        const TMiniHTML doc(c.html);
        EXPECT_EQ(doc.IsValid(), c.valid) << c.html;
        EXPECT_EQ(Describe(doc), c.tree) << c.html;
    }
}

TEST(MiniHtml, DecodesOnlyItsEntities) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&amp;&#65;&lt;&gt;&quot;", "&A<>\""},
        {"&nbsp;&copy;&euro;&Dagger;&dagger;", "\u00a0\u00a9\u20ac\u2021\u2020"},
        {"&AMP;&#x41;&#0;&#;&unknown;", "&AMP;&#x41;&#0;&#;&unknown;"},  // capitals and hex stay
        {"&#1114112;&#55296;&amp", "&#1114112;&#55296;&amp"},             // out of range, surrogate, no ";"
        {"&&amp;;", "&&;"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
}

TEST(MiniHtml, InnerAndOuterHtmlWriteEntitiesAndReparse) {
    const TMiniHTML doc("a &amp; <b x=\"1&quot;\">\u00a9</b><br>t");
    EXPECT_EQ(doc.InnerText(), "a & \u00a9t");
    const std::string inner = doc.InnerHTML();
    EXPECT_EQ(inner, "a &amp; <B x=\"1&quot;\">&copy;</B><BR>t");
    EXPECT_EQ(doc.Child(1).OuterHTML(), "<B x=\"1&quot;\">&copy;</B>");
    const TMiniHTML again(inner);
    EXPECT_TRUE(again.IsValid());
    EXPECT_EQ(again.InnerHTML(), inner);
}

TEST(MiniHtml, TreeOperations) {
    TMiniHTML doc("<b>x</b><i>y</i>");
    EXPECT_EQ(doc.Child(1).Index(), 1);
    EXPECT_EQ(doc.Child(0).Document(), &doc);
    EXPECT_EQ(doc.Index(), -1);
    TMiniHTMLNode& u = doc.AddChild("U");
    u.AddAttribute("Color", "red");
    EXPECT_TRUE(u.HasAttribute("COLOR"));
    EXPECT_EQ(u.Attribute("color"), "red");
    EXPECT_FALSE(u.HasAttribute("size"));
    doc.RemoveChild(0);
    EXPECT_EQ(Describe(doc), "HTML(I:\"y\" U[Color=red])");
    doc.RemoveChild(7);  // out of range: nothing
    doc.RemoveAllChildren();
    EXPECT_FALSE(doc.HasChildren());
}

TEST(MiniHtml, HostileInputStaysBounded) {
    std::string depthOk, tooDeep;
    for (int i = 0; i < TMiniHTML::kMaxDepth; ++i) depthOk += "<b>";
    depthOk += "x";
    for (int i = 0; i < TMiniHTML::kMaxDepth; ++i) depthOk += "</b>";
    EXPECT_TRUE(TMiniHTML(depthOk).IsValid());  // exactly the limit still parses
    for (int i = 0; i <= TMiniHTML::kMaxDepth; ++i) tooDeep += "<b>";
    EXPECT_FALSE(TMiniHTML(tooDeep + "x").IsValid());

    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<i>";
    const TMiniHTML d(deep);
    EXPECT_FALSE(d.IsValid());
    EXPECT_FALSE(d.HasChildren());

    const TMiniHTML lt(std::string(1 << 20, '<'));
    EXPECT_FALSE(lt.IsValid());

    std::string many;
    for (int i = 0; i < 60000; ++i) many += "<br>";
    const TMiniHTML m(many);
    EXPECT_FALSE(m.IsValid());  // node limit
    EXPECT_LE(static_cast<std::size_t>(m.ChildCount()), TMiniHTML::kMaxNodes);

    std::string attrs = "<b";
    for (std::size_t i = 0; i <= TMiniHTML::kMaxAttributes; ++i) attrs += " a";
    EXPECT_FALSE(TMiniHTML(attrs + ">x</b>").IsValid());

    std::string amps(100000, '&');
    EXPECT_EQ(TMiniHTML(amps).Text(), amps);
}

}  // namespace
}  // namespace quillon::html

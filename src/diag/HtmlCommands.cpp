// Mark-up subcommands: html (the parse tree of standard input as JSON) and plain (the plain
// text of standard input).

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "DiagCommand.h"
#include "ui/HtmlText.h"
#include "ui/html/MiniHtml.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace quillon::diag {

namespace {

// Bytes as they are: no newline translation, no end at ^Z.
std::string ReadStdinBinary() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

nlohmann::ordered_json NodeJson(const html::TMiniHTMLNode& node) {
    nlohmann::ordered_json attrs = nlohmann::ordered_json::object();
    for (const auto& a : node.Attributes())
        if (!attrs.contains(a.Name)) attrs[a.Name] = a.Value;  // the first of a name counts
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (int i = 0; i < node.ChildCount(); ++i) children.push_back(NodeJson(node.Child(i)));
    nlohmann::ordered_json out;
    out["tag"] = node.TagName();
    out["text"] = node.Text();
    out["attrs"] = std::move(attrs);
    out["children"] = std::move(children);
    return out;
}

int HtmlCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return 2;
    const std::string input = ReadStdinBinary();
    const html::TMiniHTML doc(input);
    nlohmann::ordered_json out;
    out["valid"] = doc.IsValid();
    out["tree"] = NodeJson(doc);
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}

int PlainCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return 2;
    const std::string input = ReadStdinBinary();
    std::cout << HTMLToPlainText(input) << "\n";
    return 0;
}

const Register kHtml({"html", "< MARKUP", HtmlCommand});
const Register kPlain({"plain", "< MARKUP", PlainCommand});

}  // namespace
}  // namespace quillon::diag

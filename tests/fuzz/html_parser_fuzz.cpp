// libFuzzer target for the mark-up parser and layout: no input may crash, hang or grow the
// tree without bound, and a valid document must survive writing and reading again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/HtmlText.h"
#include "ui/html/FixedPitchCanvas.h"
#include "ui/html/HtmlLayout.h"
#include "ui/html/MiniHtml.h"

using namespace quillon::html;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TMiniHTML doc(text);
    if (doc.ErrorOffset() > size) std::abort();

    TFixedPitchCanvas canvas;
    TLayoutOptions options;
    options.MaxWidth = size % 2 ? 0 : 120;
    options.RightToLeft = size % 3 == 0;
    const THtmlLayout layout = LayoutHtml(doc, canvas, options);
    DrawHtmlLayout(layout, canvas, 0, 0);
    for (const auto& box : layout.Boxes)
        if (box.Rect.Width() < 0 || box.Rect.Height() < 0) std::abort();
    (void)layout.Links.IndexOfLinkAt(5, 5);

    if (doc.IsValid()) {
        const std::string inner = doc.InnerHTML();
        const TMiniHTML again(inner);
        if (!again.IsValid() || again.InnerHTML() != inner || again.InnerText() != doc.InnerText()) std::abort();
    }
    (void)quillon::HTMLToPlainText(text);
    return 0;
}

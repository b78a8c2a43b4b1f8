#pragma once

#include <string>
#include <string_view>

namespace quillon {

// Strips label mark-up: <br> variants become CR LF, every tag is removed, &lt; &gt; &nbsp;
// &amp; are decoded, and white space is trimmed at both ends.
std::string HTMLToPlainText(std::string_view text);

}  // namespace quillon

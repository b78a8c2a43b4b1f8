#pragma once
// A printf-style formatter for the program's text templates: "%d", "%s", "%f" with optional
// width and precision ("%1.2f"; "%f" alone has two decimals), and "%%". Fixed-point numbers use
// the given decimal separator. A conversion without a matching argument writes nothing.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace quillon {

using FormatArg = std::variant<long long, double, std::string_view>;

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       char decimalSeparator = '.');

// Fixed-point text of `value` with `decimals` digits after the separator.
std::string FormatFixed(double value, int decimals, char decimalSeparator);

}  // namespace quillon

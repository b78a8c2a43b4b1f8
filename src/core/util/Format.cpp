/*
 * Expands printf-like templates against a list of typed arguments. One loop copies plain text and,
 * at each conversion, parses width and precision, takes the next argument and converts it by both
 * the type letter and the type the argument really holds. A mismatch therefore gives empty text,
 * or zero for "%f", instead of undefined behaviour. Floating-point values go through the
 * fixed-point helper, which can also be called alone and puts in the decimal separator.
 */
#include "util/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace quillon {

std::string FormatFixed(double value, int decimals, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // The largest double has 309 digits before the point, so with sign, point and the at most 18
    // decimals FormatText asks for it fits. When to_chars reports an error, the result is empty
    // text.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string out(buf, res.ec == std::errc() ? res.ptr : buf);
    // to_chars ignores the locale and writes a point, so exchanging that one character is enough.
    for (char& c : out)
        if (c == '.') c = decimalSeparator;
    return out;
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       char decimalSeparator) {
    const std::vector<FormatArg> argv(args);
    std::size_t next = 0;
    std::string out;
    out.reserve(format.size() + 64);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[width][.precision]type
        std::size_t j = i + 1;
        int width = 0;
        // -1 marks a missing precision and later becomes two decimals; a point without digits sets
        // 0, so "%.f" prints no decimals.
        int precision = -1;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') width = width * 10 + (format[j++] - '0');
        if (j < format.size() && format[j] == '.') {
            precision = 0;
            ++j;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                precision = precision * 10 + (format[j++] - '0');
        }
        if (j >= format.size()) {  // dangling "%": kept as text
            out.append(format.substr(i));
            break;
        }
        const char type = format[j];
        std::string piece;
        const FormatArg* arg = next < argv.size() ? &argv[next] : nullptr;
        switch (type) {
            case 'd':
            case 'u':
                if (arg) {
                    if (auto* v = std::get_if<long long>(arg)) piece = std::to_string(*v);
                    else if (auto* d = std::get_if<double>(arg)) piece = std::to_string(static_cast<long long>(*d));
                }
                // The position moves on even when the argument had the wrong type, so later
                // conversions keep their own arguments.
                ++next;
                break;
            case 's':
                if (arg) {
                    if (auto* s = std::get_if<std::string_view>(arg)) piece = std::string(*s);
                    else if (auto* v = std::get_if<long long>(arg)) piece = std::to_string(*v);
                }
                ++next;
                break;
            case 'f':
                if (arg) {
                    double value = 0.0;
                    if (auto* d = std::get_if<double>(arg)) value = *d;
                    else if (auto* v = std::get_if<long long>(arg)) value = static_cast<double>(*v);
                    piece = FormatFixed(value, precision < 0 ? 2 : std::min(precision, 18), decimalSeparator);
                }
                ++next;
                break;
            default:  // unknown conversion: kept as text
                piece = std::string(format.substr(i, j - i + 1));
                break;
        }
        // Pads on the left and never cuts: "%6.1f" with 3.14 gives "3.1" after three blanks. The
        // width counts bytes, not characters.
        if (static_cast<int>(piece.size()) < width) piece.insert(0, static_cast<std::size_t>(width) - piece.size(), ' ');
        out += piece;
        i = j;
    }
    return out;
}

}  // namespace quillon

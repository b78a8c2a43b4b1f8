#pragma once
// Turns the service's JSON answers into records. A field is read from the member of the same
// name; a missing member, null or a value of another kind leaves it empty, 0 or false (numbers
// and booleans are taken as their text for string fields). "scans" is an object with one member
// per scanner, in answer order. Whatever the answer, reading never crashes: text that is no
// JSON (or nests deeper than kMaxJsonDepth) raises VirusServiceError.

#include <cstddef>
#include <string_view>
#include <vector>

#include "virus/VirusTotalRecords.h"

namespace quillon::virus {

inline constexpr int kMaxJsonDepth = 64;

enum class TAnswerShape { Object, Array };

// The parsed answer as a list of member objects: an object answer gives one element, an array
// gives its elements (non-object elements stay empty). Throws VirusServiceError when the text is
// no JSON or neither object nor array.
template <typename Record>
std::vector<Record> ReadAnswer(std::string_view body, TAnswerShape* shape = nullptr);

extern template std::vector<TvtFileSend> ReadAnswer<TvtFileSend>(std::string_view, TAnswerShape*);
extern template std::vector<TvtURLSend> ReadAnswer<TvtURLSend>(std::string_view, TAnswerShape*);
extern template std::vector<TvtFileReport> ReadAnswer<TvtFileReport>(std::string_view, TAnswerShape*);
extern template std::vector<TvtURLReport> ReadAnswer<TvtURLReport>(std::string_view, TAnswerShape*);

}  // namespace quillon::virus

#pragma once
// The one error the virus-scan client raises: transport failures, answers that cannot be read,
// files that cannot be read, refused service addresses. The text never carries the API key or
// the request body.

#include <stdexcept>
#include <string>

namespace quillon::virus {

class VirusServiceError : public std::runtime_error {
public:
    explicit VirusServiceError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillon::virus

#pragma once
// The one error the virus-scan client raises: transport failures, answers that cannot be read,
// files that cannot be read, refused service addresses. The text never carries the API key or
// the request body; the kind says what went wrong, for the line the virus page shows.

#include <stdexcept>
#include <string>

namespace quillon::virus {

enum class TVirusFailure {
    Other,
    NoConnection,    // name not resolved, connection refused or broken
    Timeout,         // the service did not answer in time
    SecureChannel,   // the TLS connection could not be set up
    Rejected,        // the service answered with an error status and no body
    BadAnswer,       // no JSON, or not what the service sends
    AnswerTooLarge,
    FileUnreadable,
    FileTooLarge,
    AddressRefused,  // the configured service address is not allowed
    Cancelled,       // the user broke the check off
};

class VirusServiceError : public std::runtime_error {
public:
    explicit VirusServiceError(const std::string& what, TVirusFailure kind = TVirusFailure::Other, int status = 0)
        : std::runtime_error(what), kind_(kind), status_(status) {}
    TVirusFailure Kind() const { return kind_; }
    int HttpStatus() const { return status_; }  // Rejected: the status code; else 0

private:
    TVirusFailure kind_;
    int status_;
};

}  // namespace quillon::virus

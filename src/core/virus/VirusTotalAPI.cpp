/*
 * Builds a multipart form for an operation, sends it through Post and turns the JSON answer into
 * records. Overloads for a single resource wrap it in a one-element vector, call the list overload
 * and take the first record, so request and answer handling exist once per operation. Post is the
 * shared gate: it checks address and cancellation, adds the key and judges the status, so an
 * operation that bypassed it would lose all of that.
 */
#include "virus/VirusTotalAPI.h"

#include <utility>

#include "virus/MultipartForm.h"
#include "virus/VirusServiceError.h"
#include "virus/VirusTotalJson.h"

namespace quillon::virus {
namespace {

constexpr const char* kHashSeparator = ", ";
constexpr const char* kUrlSeparator = "\r\n";

// The answer to a request for `count` resources: one object for one resource, an array with
// one element per resource for several. Trailing resources without an element stay empty;
// surplus elements are not used. An object where an array was expected fills the first entry.
template <typename Record>
std::vector<Record> SizedAnswer(const std::string& body, std::size_t count) {
    // An empty body gives an empty vector, not `count` empty records, so a caller must check the
    // size before indexing by resource. With count 3 and an array of two, entry 2 stays
    // default-constructed.
    std::vector<Record> result;
    if (body.empty()) return result;
    std::vector<Record> read = ReadAnswer<Record>(body);
    result.resize(count);
    for (std::size_t i = 0; i < count && i < read.size(); ++i) result[i] = std::move(read[i]);
    return result;
}

// Takes the vector by value so that its first record can be moved out; an empty answer becomes a
// default record.
template <typename Record>
Record FirstOrEmpty(std::vector<Record> records) {
    return records.empty() ? Record{} : std::move(records.front());
}

}  // namespace

// The separator goes in front of every value but the first: "a" and "b" with ", " give "a, b", one
// value stays as it is, none gives "".
std::string JoinValues(const std::vector<std::string>& values, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += separator;
        out += values[i];
    }
    return out;
}

// Trailing slashes are stripped because the paths passed to Post begin with one; otherwise the
// joined address would contain "//".
TVirusTotalAPI::TVirusTotalAPI(std::string apiKey, std::string baseUrl, TVirusHttpFactory httpFactory,
                               const std::atomic<bool>* cancel)
    : FApiKey(std::move(apiKey)), baseUrl_(std::move(baseUrl)), httpFactory_(std::move(httpFactory)), cancel_(cancel) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

// The address is checked before the key enters the form, so a refused address never gets as far as
// a request body. The form is changed here: a second Post with the same form would add the key
// twice.
std::string TVirusTotalAPI::Post(const char* path, TMultipartForm& form) const {
    if (!IsAllowedServiceUrl(baseUrl_))
        throw VirusServiceError("Die Adresse des Virendienstes ist nicht erlaubt (nur https): " + baseUrl_,
                                TVirusFailure::AddressRefused);
    if (!httpFactory_) throw VirusServiceError("Kein HTTP-Zugang");
    // Stops a check cancelled earlier before the body is built; during the transfer the client
    // watches the same flag.
    if (cancel_ && cancel_->load()) throw VirusServiceError("Abgebrochen", TVirusFailure::Cancelled);
    form.AddField("apikey", FApiKey);
    TStreamedBody body = form.Build();
    std::unique_ptr<IVirusHttpClient> client = httpFactory_();
    if (!client) throw VirusServiceError("Kein HTTP-Zugang");
    TServiceAnswer answer = client->Post(baseUrl_ + path, form.ContentType(), body, cancel_);
    // Only the body counts, but an empty one with a refusing status is the service saying no
    // (204: too many requests, 403: key not accepted), not an empty result.
    if (answer.Body.empty() && (answer.Status == 204 || answer.Status >= 300))
        throw VirusServiceError("Der Dienst hat die Anfrage abgelehnt (HTTP " + std::to_string(answer.Status) + ")",
                                TVirusFailure::Rejected, answer.Status);
    // Body is a member of a local, which a plain return would copy, hence the explicit move.
    return std::move(answer.Body);
}

TvtFileSend TVirusTotalAPI::ScanFile(const std::string& fileName) {
    TMultipartForm form;
    form.AddFile("file", fileName);
    const std::string body = Post("/vtapi/v2/file/scan", form);
    return FirstOrEmpty(SizedAnswer<TvtFileSend>(body, 1));
}

std::vector<TvtFileSend> TVirusTotalAPI::RescanFile(const std::vector<std::string>& hashes) {
    TMultipartForm form;
    form.AddField("resource", JoinValues(hashes, kHashSeparator));
    const std::string body = Post("/vtapi/v2/file/rescan", form);
    // ReadAnswer would reject empty text as invalid JSON, so this case has to leave first.
    if (body.empty()) return {};
    // One hash: one object, one answer. Several: as many answers as the array has elements.
    if (hashes.size() == 1) return SizedAnswer<TvtFileSend>(body, 1);
    // The result may be shorter or longer than `hashes`; unlike reportFile, nothing is padded or
    // cut here.
    return ReadAnswer<TvtFileSend>(body);
}

TvtFileSend TVirusTotalAPI::RescanFile(const std::string& hash) {
    // Naming the vector type selects the list overload; passing `hash` itself would call this
    // method again.
    return FirstOrEmpty(RescanFile(std::vector<std::string>{hash}));
}

std::vector<TvtFileReport> TVirusTotalAPI::reportFile(const std::vector<std::string>& hashes) {
    TMultipartForm form;
    form.AddField("resource", JoinValues(hashes, kHashSeparator));
    return SizedAnswer<TvtFileReport>(Post("/vtapi/v2/file/report", form), hashes.size());
}

TvtFileReport TVirusTotalAPI::reportFile(const std::string& hash) {
    return FirstOrEmpty(reportFile(std::vector<std::string>{hash}));
}

std::vector<TvtURLSend> TVirusTotalAPI::scanURL(const std::vector<std::string>& urls) {
    TMultipartForm form;
    form.AddField("url", JoinValues(urls, kUrlSeparator));
    return SizedAnswer<TvtURLSend>(Post("/vtapi/v2/url/scan", form), urls.size());
}

TvtURLSend TVirusTotalAPI::scanURL(const std::string& url) {
    return FirstOrEmpty(scanURL(std::vector<std::string>{url}));
}

std::vector<TvtURLReport> TVirusTotalAPI::reportURL(const std::vector<std::string>& urls, bool scan) {
    TMultipartForm form;
    form.AddField("resource", JoinValues(urls, kUrlSeparator));
    // The field is left out when `scan` is false rather than sent as "0".
    if (scan) form.AddField("scan", "1");
    return SizedAnswer<TvtURLReport>(Post("/vtapi/v2/url/report", form), urls.size());
}

TvtURLReport TVirusTotalAPI::reportURL(const std::string& url, bool scan) {
    return FirstOrEmpty(reportURL(std::vector<std::string>{url}, scan));
}

}  // namespace quillon::virus

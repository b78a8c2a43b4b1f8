/*
 * Delegates the check of a service address to the shared address helper.
 */
#include "virus/VirusHttpClient.h"

#include "util/HttpAddress.h"

namespace quillon::virus {

bool IsAllowedServiceUrl(std::string_view url) { return IsHttpsOrLoopbackAddress(url); }

}  // namespace quillon::virus

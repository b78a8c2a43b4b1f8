/*
 * Builds the version label text from a macro at compile time.
 */
#include "AppModels.h"
#include "QuillonVersion.h"

namespace quillon::app {

const char* VersionLabelText() { return "Version: " QUILLON_VERSION_STRING; }

}  // namespace quillon::app

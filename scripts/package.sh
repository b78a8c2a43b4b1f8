#!/usr/bin/env bash
# Builds the release binaries (preset mingw-release: -O2, stripped; manifest, icon and version
# resource kept) and writes what a Windows user downloads into dist/:
#   Quillon-<version>-win64.zip    portable: unzip anywhere and start Quillon.exe
#   Quillon-<version>-setup.exe    the installer (NSIS)
#   SHA256SUMS                     of both
#   Quillon-<version>-debug.zip    not for users: the binaries' debug data (function names and
#                                  lines) for crash analysis, matched through their debug link
#   quillon.inf                    the update control file for this release (for the update server)
# Usage: scripts/package.sh [VERSION]
#   VERSION (or $QUILLON_VERSION): a.b.c.d; default: the file VERSION.
#   $QUILLON_DIST: the output folder (default dist/ in the work tree).
#   $QUILLON_UPDATE_URL: the folder address on the update server where the setup.exe will lie
#     (https://...; default https://updates.example.com/quillon1) for the File line of quillon.inf.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

VERSION="${1:-${QUILLON_VERSION:-$(tr -d ' \r\n' <VERSION)}}"
if ! [[ "$VERSION" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "package: version '$VERSION' is not of the form a.b.c.d" >&2
  exit 2
fi
MAJOR="${VERSION%%.*}"
DIST="${QUILLON_DIST:-dist}"
case "$DIST" in /*) ;; *) DIST="$ROOT/$DIST" ;; esac
UPDATE_URL="${QUILLON_UPDATE_URL:-https://updates.example.com/quillon1}"
UPDATE_URL="${UPDATE_URL%/}"
BUILD_ROOT="${QUILLON_BUILD_ROOT:-build}"
case "$BUILD_ROOT" in /*) ;; *) BUILD_ROOT="$ROOT/$BUILD_ROOT" ;; esac
BUILD="$BUILD_ROOT/mingw-release"
STRIP=x86_64-w64-mingw32-strip

scripts/setup.sh --check >/dev/null || scripts/setup.sh

# ---- release binaries ------------------------------------------------------------------------
echo "package: building $VERSION (mingw-release)"
cmake --preset mingw-release -B "$BUILD" -DQUILLON_VERSION="$VERSION" >/dev/null
cmake --build "$BUILD" --target Quillon Hooklet -- -j"${QUILLON_JOBS:-$(nproc)}"

# The version resource must carry the version asked for (a stale build tree would not).
resource_version() {  # file -> the FileVersion string of its version resource
  python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
key = "FileVersion".encode("utf-16-le") + b"\0\0"
i = data.find(key)
if i < 0:
    sys.exit(1)
i += len(key)
i += (4 - i % 4) % 4  # the value starts on a 32-bit boundary
end = data.find(b"\0\0", i)
while end >= 0 and (end - i) % 2:
    end = data.find(b"\0\0", end + 1)
print(data[i:end].decode("utf-16-le"))
EOF
}
for f in Quillon.exe Hooklet.dll; do
  got="$(resource_version "$BUILD/$f" || true)"
  if [ "$got" != "$VERSION" ]; then
    echo "package: $f carries version '$got', not $VERSION" >&2
    exit 1
  fi
done

# ---- the folder that goes into the zip and the installer ----------------------------------------
NAME="Quillon-$VERSION-win64"
STAGE_ROOT="$BUILD_ROOT/package"
STAGE="$STAGE_ROOT/$NAME"
rm -rf "$STAGE"
mkdir -p "$STAGE"
for f in Quillon.exe Hooklet.dll; do
  cp "$BUILD/$f" "$STAGE/$f"
  "$STRIP" --strip-all "$STAGE/$f"
done
cp data/Tutor.ini "$STAGE/Tutor.ini"
cp -r data/help "$STAGE/help"
# Text files for Windows: CR LF line ends; the read-me with a UTF-8 mark for old editors.
crlf() { sed -e 's/\r$//' -e 's/$/\r/'; }
crlf <packaging/Quillon.install.ini >"$STAGE/Quillon.install.ini"
{ printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$VERSION/g" -e "s/@MAJOR@/$MAJOR/g" packaging/Liesmich.txt | crlf; } \
  >"$STAGE/Liesmich.txt"
crlf <LICENSE >"$STAGE/LICENSE.txt"

# Same content, same archive: fixed file times (the last commit's, or SOURCE_DATE_EPOCH).
EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
find "$STAGE" -exec touch -h -d "@$EPOCH" {} +

mkdir -p "$DIST"
ZIP="$DIST/$NAME.zip"
SETUP="$DIST/Quillon-$VERSION-setup.exe"
DEBUGZIP="$DIST/Quillon-$VERSION-debug.zip"
rm -f "$ZIP" "$SETUP" "$DIST/SHA256SUMS" "$DIST/quillon.inf" "$DEBUGZIP"

# ---- debug data, kept apart from what users get ------------------------------------------------
(cd "$BUILD" && TZ=UTC zip -q -X -9 -j "$DEBUGZIP" Quillon.exe.debug Hooklet.dll.debug)

# ---- portable zip: one folder Quillon-<version>-win64 ----------------------------------------------
(cd "$STAGE_ROOT" && find "$NAME" -print | LC_ALL=C sort | TZ=UTC zip -q -X -9 -D "$ZIP" -@)

# ---- installer -----------------------------------------------------------------------------------
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$VERSION" -DMAJOR="$MAJOR" -DSTAGE="$STAGE" -DICON="$ROOT/src/app/Quillon.ico" \
  -DOUTFILE="$SETUP" packaging/Quillon.nsi

# ---- checksums and the update control file ------------------------------------------------------
(cd "$DIST" && sha256sum "$(basename "$ZIP")" "$(basename "$SETUP")" >SHA256SUMS)
SETUP_SHA="$(sha256sum "$SETUP" | cut -d' ' -f1)"
SETUP_SIZE="$(stat -c %s "$SETUP")"
{
  printf '; Update control file of Quillon %s: put it on the update server as quillon.inf and\r\n' "$VERSION"
  printf '; the installer at the File address. Built by scripts/package.sh.\r\n'
  printf '[Update]\r\n'
  printf 'Signature=Quillon\r\n'
  printf 'Version=%s\r\n' "$VERSION"
  printf 'Date=%s\r\n' "$(date -d "@$EPOCH" +%d/%m/%Y)"
  printf 'Time=%s\r\n' "$(date -d "@$EPOCH" +%H:%M)"
  printf 'File=%s/%s\r\n' "$UPDATE_URL" "$(basename "$SETUP")"
  printf 'SHA256=%s\r\n' "$SETUP_SHA"
  printf 'Size=%s\r\n' "$SETUP_SIZE"
} >"$DIST/quillon.inf"

echo "package: $DIST"
(cd "$DIST" && ls -l "$(basename "$ZIP")" "$(basename "$SETUP")" SHA256SUMS quillon.inf)

#!/usr/bin/env bash
# Signs a Windows program of the tests with a test certificate (Authenticode), in place.
# Usage: sign-test-file.sh KEY_FOLDER FILE
# KEY_FOLDER gets a test root (root.der, the certificate a test may add to the trusted roots)
# and a code-signing certificate issued by it, made once per build folder; no key is kept in
# the sources.
set -euo pipefail
keys=$1
file=$2
command -v osslsigncode >/dev/null || { echo "sign-test-file: osslsigncode is missing (scripts/setup.sh installs it)" >&2; exit 1; }
mkdir -p "$keys"
if [ ! -f "$keys/signer.pem" ]; then
  cat >"$keys/ext.cnf" <<'CNF'
[signer]
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
CNF
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/root.key" -out "$keys/root.pem" -days 3650 \
    -subj "/CN=Quillon Test Root" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl x509 -in "$keys/root.pem" -outform der -out "$keys/root.der"
  openssl req -newkey rsa:2048 -nodes -keyout "$keys/signer.key" -out "$keys/signer.csr" \
    -subj "/CN=Quillon Test Publisher" 2>/dev/null
  openssl x509 -req -in "$keys/signer.csr" -CA "$keys/root.pem" -CAkey "$keys/root.key" -CAcreateserial \
    -out "$keys/signer.pem.tmp" -days 3650 -extfile "$keys/ext.cnf" -extensions signer 2>/dev/null
  mv "$keys/signer.pem.tmp" "$keys/signer.pem"
fi
osslsigncode sign -certs "$keys/signer.pem" -key "$keys/signer.key" -n "Quillon test installer" \
  -in "$file" -out "$file.signed" >/dev/null
mv -f "$file.signed" "$file"

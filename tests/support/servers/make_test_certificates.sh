#!/usr/bin/env bash
# Makes a throw-away certificate authority and server certificates for TLS tests.
# Usage: make_test_certificates.sh DIR
# Writes into DIR:
#   ca.pem                          the test authority (trust this one)
#   cadir/                          the authority alone, in a hashed directory
#   good.pem / good.key             localhost and 127.0.0.1, signed by the authority
#   expired.pem / expired.key       the same names, signed by the authority, expired
#   otherhost.pem / otherhost.key   signed by the authority for another host name
#   selfsigned.pem / selfsigned.key the same names, signed by nobody but itself
set -euo pipefail
dir=$1
cd "$dir"

quiet() { "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; "$@"; exit 1; }; }

cat > loopback.ext <<'EXT'
basicConstraints = CA:FALSE
subjectAltName = DNS:localhost, IP:127.0.0.1
EXT
cat > otherhost.ext <<'EXT'
basicConstraints = CA:FALSE
subjectAltName = DNS:other.example
EXT

quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
  -subj "/CN=Tolvane test authority"

# signed NAME EXTFILE DAYS: a key and a certificate signed by the authority.
signed() {
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$1"
  quiet openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
    -out "$1.pem" -days "$3" -extfile "$2"
}

signed good loopback.ext 30
# A validity that ended before it began: expired from the first second.
signed expired loopback.ext -1
signed otherhost otherhost.ext 30

quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout selfsigned.key -out selfsigned.pem \
  -days 30 -subj "/CN=localhost" -addext "subjectAltName = DNS:localhost, IP:127.0.0.1"

mkdir -p cadir
cp ca.pem cadir/
quiet openssl rehash cadir

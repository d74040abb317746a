#!/bin/sh
# Makes the updater tests' certificates in folder $1: a test certificate authority, a
# server certificate for 127.0.0.1 signed by it, one signed by it for another name, and
# a self-signed one that nothing trusts. Valid for two days. $2, if given, adds names to
# the server certificate's subjectAltName (for example "DNS:updates.example").
set -eu
cd "$1"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

key ca.key
openssl req -x509 -new -key ca.key -out ca.pem -days 2 -subj "/CN=Nubrik updater test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"

signed() {  # name, subjectAltName
  key "$1.key"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$1"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}
signed server "IP:127.0.0.1,DNS:localhost${2:+,$2}"
signed wrong-name "DNS:updates.invalid"

key untrusted.key
openssl req -x509 -new -key untrusted.key -out untrusted.pem -days 2 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1"

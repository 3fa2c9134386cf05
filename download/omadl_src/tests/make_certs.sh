#!/bin/sh
# Test certificates made with openssl: a trusted CA, a CA nobody trusts, and
# server certificates for "localhost" from each, and one for another name.
# Usage: make_certs.sh DIR
set -eu
d=$1
mkdir -p "$d"
cd "$d"
ca() {
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 -subj "/CN=$2" 2>/dev/null
}
server() {  # name, issuing CA, subject name
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$3" 2>/dev/null
    printf 'subjectAltName=DNS:%s\n' "$3" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -out "$1.pem" -days 2 \
        -extfile "$1.ext" 2>/dev/null
}
ca trusted "VARN Test CA"
ca stranger "Unknown CA"
server good trusted localhost
server unknown stranger localhost
server other trusted other.example

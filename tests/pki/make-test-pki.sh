#!/bin/bash
# Makes the keys and certificates the crypto tests use, fresh in the directory
# given: a CA, users and a server it certifies (valid from yesterday for a
# year), an expired and a not yet valid user, a user of a second CA, and a
# user whose private key is protected by the password "keypass".
# Nothing here is a real key: they are made anew for each build.
set -euo pipefail
out=${1:?usage: make-test-pki.sh DIR}
mkdir -p "$out"
cd "$out"
rm -rf ca-db && mkdir ca-db && : > ca-db/index.txt && echo 1000 > ca-db/serial

cat > ca.cnf <<'CNF'
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = .
database = ca-db/index.txt
serial = ca-db/serial
new_certs_dir = ca-db
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
x509_extensions = user
[ any ]
commonName = supplied
[ user ]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = clientAuth,serverAuth,emailProtection
subjectAltName = DNS:localhost,IP:127.0.0.1
CNF

key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
ca() { # name subject
    key "$1.key"
    openssl req -new -x509 -key "$1.key" -subj "/CN=$2" -days 3650 -sha256 \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out "$1.pem"
}
user() { # name subject ca start end
    key "$1.key"
    openssl req -new -key "$1.key" -subj "/CN=$2" -out "$1.csr"
    openssl ca -batch -config ca.cnf -cert "$3.pem" -keyfile "$3.key" -in "$1.csr" -out "$1.pem" \
        -startdate "$4" -enddate "$5" -notext 2>/dev/null
    rm -f "$1.csr"
}
stamp() { date -u -d "$1" +%Y%m%d%H%M%SZ; }

ca ca "Test CA"
ca otherca "Other CA"
now=$(stamp "1 day ago")
year=$(stamp "365 days")
user user4 "MP user" ca "$now" "$year"
user user5 "SSL user" ca "$now" "$year"
user server "Test server" ca "$now" "$year"
user expired "Expired user" ca 20200101000000Z 20210101000000Z
user future "Future user" ca "$(stamp "30 days")" "$(stamp "400 days")"
user stranger "Stranger" otherca "$now" "$year"
# The SSL user's key is kept under a password.
openssl pkey -in user5.key -aes256 -passout pass:keypass -out user5-protected.key
# The same certificates in DER, as the key files of some deployments are.
openssl x509 -in user4.pem -outform DER -out user4.der
touch stamp

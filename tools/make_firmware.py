#!/usr/bin/env python3
"""Makes a signed firmware image for the virtual cameras.

    tools/make_firmware.py --model "Virtual Mono*" --version 2.8.0 --key KEYFILE \
        --payload PAYLOAD -o image.cfw

writes image.cfw and its detached signature image.cfw.sig. KEYFILE holds an Ed25519 private key
seed as 64 hex digits; --new-key KEYFILE makes one (and KEYFILE.pub with the public key, the file
CORVUPDATE_TRUSTED_KEY names). Without --payload the payload is --size pseudo-random bytes.
The layout is the one libCorvUpdate reads (README, "Firmware update")."""
import argparse
import hashlib
import os
import pathlib
import struct
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

MAGIC = b"CORVFW\r\n"
FORMAT_VERSION = 1
HEADER_SIZE = 128
MODEL_PATTERN_SIZE = 64


def header(model_pattern, version, payload_length, format_version=FORMAT_VERSION):
    pattern = model_pattern.encode()
    if not 0 < len(pattern) < MODEL_PATTERN_SIZE:
        raise ValueError(f"the model pattern must have 1 to {MODEL_PATTERN_SIZE - 1} bytes")
    major, minor, patch = (int(part) for part in version.split("."))
    fields = struct.pack("<8sII64sIIIIQ", MAGIC, format_version, HEADER_SIZE, pattern, major, minor, patch, 0,
                         payload_length)
    return fields.ljust(HEADER_SIZE, b"\0")


def image(model_pattern, version, payload):
    """Header, payload and SHA-256 digest of both."""
    body = header(model_pattern, version, len(payload)) + payload
    return body + hashlib.sha256(body).digest()


def load_key(path):
    seed = bytes.fromhex(pathlib.Path(path).read_text().strip())
    return Ed25519PrivateKey.from_private_bytes(seed)


def public_hex(key):
    raw = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    return raw.hex()


def new_key(path):
    key = Ed25519PrivateKey.generate()
    seed = key.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                             serialization.NoEncryption())
    pathlib.Path(path).write_text(seed.hex() + "\n")
    os.chmod(path, 0o600)
    pathlib.Path(str(path) + ".pub").write_text(public_hex(key) + "\n")
    return key


def sign(data, key):
    return key.sign(data)


def write(path, data, key):
    """Writes the image and its signature beside it."""
    pathlib.Path(path).write_bytes(data)
    pathlib.Path(str(path) + ".sig").write_bytes(sign(data, key))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--model", required=True, help="target model pattern (shell-style: * ? [])")
    parser.add_argument("--version", required=True, help="firmware version MAJOR.MINOR.PATCH")
    keys = parser.add_mutually_exclusive_group(required=True)
    keys.add_argument("--key", help="signing key: a file of 64 hex digits (Ed25519 seed)")
    keys.add_argument("--new-key", help="make a new signing key in this file (and FILE.pub)")
    parser.add_argument("--payload", help="file whose bytes are the payload")
    parser.add_argument("--size", type=int, default=65536, help="payload size when no --payload is given")
    parser.add_argument("-o", "--output", required=True, help="image file to write (and OUTPUT.sig)")
    args = parser.parse_args(argv)
    key = new_key(args.new_key) if args.new_key else load_key(args.key)
    payload = pathlib.Path(args.payload).read_bytes() if args.payload else os.urandom(args.size)
    write(args.output, image(args.model, args.version, payload), key)
    print(f"{args.output}: version {args.version} for '{args.model}', {len(payload)} payload bytes, "
          f"signed by {public_hex(key)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Known answers for the SEED text cipher, made by independent tools: OpenSSL's SEED-ECB (no padding of its own)
over texts padded here as the cipher pads them, what decrypting gives back (the padded text up to its first zero
byte: the count of a padding without zeros stays), Base64 by Python's base64, a Korean text made with iconv, and
Base64 texts with line breaks and foreign characters decoded by Python's lenient decoder.

Usage: cipher_vectors.py OUTPUT.inc
"""
import base64
import subprocess
import sys

KEY = b"ta$mu$kronbelfix"


def seed_ecb(data: bytes) -> bytes:
    if not data:
        return b""
    return subprocess.run(
        ["openssl", "enc", "-seed-ecb", "-nopad", "-provider", "legacy", "-provider", "default",
         "-K", KEY.hex()], input=data, check=True, capture_output=True).stdout


def pad(text: bytes) -> bytes:
    if len(text) % 16 == 0:
        return text
    size = (len(text) // 16 + 1) * 16
    return text + b"\0" * (size - len(text) - 1) + bytes([size - len(text)])


def c_bytes(data: bytes) -> str:
    return '"' + "".join("\\x%02x" % b for b in data) + '"'


def main():
    korean = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP949"], input="안녕하세요, 위젯 메모장입니다!".encode(),
                            check=True, capture_output=True).stdout
    texts = [b"", b"a", b"0123456789abcde", b"0123456789abcdef", b"0123456789abcdefg",
             b"The quick brown fox jumps over ", b"The quick brown fox jumps over t",
             b"The quick brown fox jumps over th", korean,
             b"0123456789abcde\x01"]
    lines = ["// Made by cipher_vectors.py: plain text, its length, the cipher text in Base64, the text decrypting gives;",
             "// Base64 texts, their bytes.",
             "struct CipherVector {", "  const char* plain;", "  int length;", "  const char* base64;",
             "  const char* decrypted;", "};",
             "struct Base64Vector {", "  const char* text;", "  const char* bytes;", "  int length;", "};"]
    lines.append("const CipherVector kCipherVectors[] = {")
    for t in texts:
        cipher = base64.b64encode(seed_ecb(pad(t))).decode()
        lines.append("    {%s, %d, \"%s\", %s}," % (c_bytes(t), len(t), cipher, c_bytes(pad(t).split(b"\0")[0])))
    lines.append("};")
    # Lenient Base64: what Python keeps of texts with breaks, blanks and foreign bytes.
    loose = [b"QUJD\r\nREVG", b"QU JD\nRE\tVG\nR0g=", b"Q\x80U\xffJD*REVG!", b"YW55IGNhcm5hbCBwbGVhcw==\n",
             b"YW55\nIGNh\ncm5h\nbCBw\nbGVhc3U=", b"-_YW55"]
    lines.append("const Base64Vector kBase64Loose[] = {")
    for text in loose:
        decoded = base64.b64decode(text)
        lines.append("    {%s, %s, %d}," % (c_bytes(text), c_bytes(decoded), len(decoded)))
    lines.append("};")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Makes the codec fixtures with outside tools (coreutils base64, sharutils
# uuencode, Python's quopri), so the tests compare against them, not against
# our own output. Run once from this folder; the results are committed.
set -euo pipefail
for v in "" f fo foo foob fooba foobar; do
  printf '%s' "$v" > "rfc4648-${#v}.bin"
  base64 -w 76 "rfc4648-${#v}.bin" > "rfc4648-${#v}.b64"
done
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' > bytes256.bin
base64 -w 76 bytes256.bin > bytes256.b64
head -c 57 bytes256.bin > bytes57.bin; base64 -w 76 bytes57.bin > bytes57.b64
head -c 58 bytes256.bin > bytes58.bin; base64 -w 76 bytes58.bin > bytes58.b64
uuencode bytes256.bin bytes256.bin > bytes256.uu
uudecode -o bytes256.uudecoded bytes256.uu
cmp bytes256.bin bytes256.uudecoded && rm bytes256.uudecoded
python3 - <<'PY'
import quopri
data = bytes(range(256)) + b"\nA line with = and tabs\tand a long run " + b"x" * 120 + b"\n"
open("qp-bytes.bin", "wb").write(data)
enc = quopri.encodestring(data)
open("qp-bytes.qp", "wb").write(enc)
assert quopri.decodestring(enc) == data
# Escapes and soft breaks straddling the decoder's 100000-byte block boundary.
text = b"a" * 99999 + b"=\nb" + b"c" * 99996 + b"=4" + b"1tail=\n" + b"=3D=3d end\n"
open("qp-block.qp", "wb").write(text)
open("qp-block.expected", "wb").write(quopri.decodestring(text))
PY

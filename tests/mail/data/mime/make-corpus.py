#!/usr/bin/env python3
# Makes the MIME corpus with Python's email package (and binascii for the
# inline uuencoded files), so the parser is checked against messages another
# program wrote. Run once from this folder; the results are committed. Every
# attachment's source bytes are kept beside the messages (*.src) for the
# byte-for-byte comparison of what is saved.
import binascii
import random
from email.message import EmailMessage
from email.policy import SMTP

rnd = random.Random(33)
photo = bytes(range(256)) + bytes(rnd.randrange(256) for _ in range(3000))
report = b"%PDF-1.4\n" + bytes(rnd.randrange(256) for _ in range(1500)) + b"\n%%EOF\n"
notes = b"\r\nfirst line after an empty one\r\n.a line with a dot\r\n  indented\r\n"
table = b"a,b,c\r\n1,2,3\r\n\xe9t\xe9,4,5\r\n"
small = bytes(range(200, 256)) * 3
other = b"plain text file\ncarried inline\n"
odd = bytes(rnd.randrange(256) for _ in range(700))

def save(name, data):
    open(name, "wb").write(data)

def head(msg, subject):
    msg["From"] = "Ann Example <ann@example.org>"
    msg["To"] = "bob@example.net"
    msg["Subject"] = subject
    msg["Date"] = "Tue, 15 Dec 2026 08:00:00 +0000"
    msg["Message-ID"] = "<" + subject.replace(" ", "-") + "@example.org>"

# 1. A text with two attachments (one with a name that needs RFC 2231).
m = EmailMessage()
head(m, "two attachments")
m.set_content("Hello Bob,\n\nthe photo and the report are attached.\n")
m.add_attachment(photo, maintype="image", subtype="png", filename="photo.png")
m.add_attachment(report, maintype="application", subtype="pdf", filename="R\u00e9sum\u00e9 2026.pdf")
save("two-attachments.eml", m.as_bytes(policy=SMTP))
save("photo.png.src", photo)
save("report.pdf.src", report)

# 2. A single part that is a named file.
m = EmailMessage()
head(m, "single part")
m.set_content(table, maintype="text", subtype="csv", cte="base64", disposition="attachment", filename="table.csv")
save("single-part.eml", m.as_bytes(policy=SMTP))
save("table.csv.src", table)

# 3. A second text part in another charset, and a 7bit text file kept as it is.
m = EmailMessage()
head(m, "second charset")
m.set_content("First part, plain ASCII.\n")
second = EmailMessage()
second.set_content("Zweiter Teil: Gr\u00fc\u00dfe \u2014 ein anderer Zeichensatz.\n", charset="utf-8", cte="quoted-printable")
m.make_mixed()
m.attach(second)
m.add_attachment(notes, maintype="text", subtype="plain", cte="7bit", filename="notes.txt")
save("second-charset.eml", m.as_bytes(policy=SMTP))
save("notes.txt.src", notes)

# 4. Two inline uuencoded files between text.
def uu(name, data):
    lines = [b"begin 644 " + name.encode() + b"\r\n"]
    for i in range(0, len(data), 45):
        lines.append(binascii.b2a_uu(data[i:i + 45]).replace(b"\n", b"\r\n"))
    lines.append(b"`\r\nend\r\n")
    return b"".join(lines)

body = (b"Here are two files.\r\n\r\n" + uu("Small.BIN", small) + b"And the second one:\r\n"
        + uu("other.txt", other) + b"That was all.\r\n")
m = EmailMessage()
head(m, "inline uuencode")
raw = m.as_bytes(policy=SMTP) + body
save("uuencoded.eml", raw)
save("small.bin.src", small)
save("other.txt.src", other)

# 5. An inline uuencoded file whose end line is missing.
body = b"A broken one follows.\r\n" + uu("broken.dat", odd).replace(b"`\r\nend\r\n", b"")
m = EmailMessage()
head(m, "missing end")
save("missing-end.eml", m.as_bytes(policy=SMTP) + body)

# 6. An unquoted boundary, a quoted name holding a semicolon, a content type
# naming the file with "name" only, and the boundary text inside a line.
m = EmailMessage()
head(m, "unquoted boundary")
m.set_content("See the file. A line may mention --simple-boundary-1 without ending the part.\n")
m.add_attachment(odd, maintype="application", subtype="octet-stream", filename="semi;colon.bin")
raw = m.as_bytes(policy=SMTP)
marker = m.get_boundary().encode()
raw = raw.replace(marker, b"simple-boundary-1")
raw = raw.replace(b'boundary="simple-boundary-1"', b"boundary=simple-boundary-1")
raw = raw.replace(b'Content-Disposition: attachment; filename="semi;colon.bin"\r\n', b"")
raw = raw.replace(b"Content-Type: application/octet-stream\r\n",
                  b'Content-Type: application/octet-stream; name="semi;colon.bin"\r\n')
save("unquoted-boundary.eml", raw)
save("semicolon.bin.src", odd)

# 7. The older encoded form (RFC 1505): the "Encoding" field counts the lines
# of each part, a blank line stands between two parts, comments may stand in
# the field, and the last count may be left out.
def lines(data):
    return data.count(b"\r\n")

intro = b"Hello Bob,\r\n\r\nthe notes are attached.\r\n"
notes_uu = uu("notes.txt", other)
closing = b"Regards,\r\nAnn\r\n"
m = EmailMessage()
head(m, "encoded form")
m["Encoding"] = "%d Text, %d UUENCODE (the notes), %d text" % (lines(intro), lines(notes_uu), lines(closing))
save("rfc1505.eml", m.as_bytes(policy=SMTP) + intro + b"\r\n" + notes_uu + b"\r\n" + closing)

# A type the reader cannot open is a file of that type; the last part,
# uncounted, runs to the end, blank lines and all.
hexpart = b"48656C6C6F2C20776F726C64\r\n0D0A\r\n"
m = EmailMessage()
head(m, "encoded hex")
m["Encoding"] = "1 text, %d Hex, Text" % lines(hexpart)
save("rfc1505-hex.eml", m.as_bytes(policy=SMTP) + b"See the hex part.\r\n\r\n" + hexpart
     + b"\r\nThe end,\r\n\r\nwith a blank line.\r\n")

# Only text: a forwarded message is read, not a file.
m = EmailMessage()
head(m, "encoded text only")
m["Encoding"] = "2 text, 4 message"
save("rfc1505-text.eml", m.as_bytes(policy=SMTP) + b"Below is the message\r\nyou asked for.\r\n\r\n"
     + b"From: carol@example.org\r\nSubject: minutes\r\n\r\nThe minutes are late.\r\n")

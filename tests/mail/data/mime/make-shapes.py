#!/usr/bin/env python3
# Makes the shapes of today's mail that the reader must open whole, with
# Python's email package where it writes them and by hand where a sender
# does what Python would not (a footer after base64 padding, a folded
# header, LF line ends, a name in RFC 2047 words). Run once from this
# folder; the results are committed beside make-corpus.py's.
import random
from email.message import EmailMessage
from email.policy import SMTP

rnd = random.Random(62)
report = b"%PDF-1.4\n" + bytes(rnd.randrange(256) for _ in range(990)) + b"\n%%EOF\n"  # 1006 bytes: "==" padding
listing = b"before\r\n--bnd\r\n--BND--\r\nafter\r\n"
tail = bytes(rnd.randrange(256) for _ in range(400))


def save(name, data):
    open(name, "wb").write(data)


def head(msg, subject):
    msg["From"] = "Ann Example <ann@example.org>"
    msg["To"] = "bob@example.net"
    msg["Subject"] = subject
    msg["Date"] = "Tue, 15 Dec 2026 08:00:00 +0000"
    msg["Message-ID"] = "<" + "".join(c for c in subject if c.isascii() and c.isalnum())[:20] + "@example.org>"


# 1. Text and HTML alternatives inside a mixed message, with a file.
m = EmailMessage()
head(m, "nested")
m.set_content("Gr\u00fc\u00dfe aus K\u00f6ln \u2014 the report is attached.\n", charset="utf-8",
              cte="quoted-printable")
m.add_alternative("<html><body><p>Gr\u00fc\u00dfe aus <b>K\u00f6ln</b></p></body></html>\n", subtype="html")
m.add_attachment(report, maintype="application", subtype="pdf", filename="report.pdf")
save("shape-nested.eml", m.as_bytes(policy=SMTP))
save("shape-report.pdf.src", report)

# 2. Lines inside a file that read like the boundary in other letters.
m = EmailMessage()
head(m, "boundary in content")
m.set_content("The listing and the tail follow.\n")
m.add_attachment(listing, maintype="text", subtype="plain", cte="7bit", filename="listing.txt")
m.add_attachment(tail, maintype="application", subtype="octet-stream", filename="tail.bin")
m.set_boundary("Bnd")
save("shape-boundary-case.eml", m.as_bytes(policy=SMTP))
save("shape-listing.txt.src", listing)
save("shape-tail.bin.src", tail)

# 3. A list footer after the padding of a base64 file.
m = EmailMessage()
head(m, "padding")
m.set_content("A file with a footer after it.\n")
m.add_attachment(report, maintype="application", subtype="pdf", filename="report.pdf")
raw = m.as_bytes(policy=SMTP)
end = raw.rindex(b"==\r\n") + 4
raw = raw[:end] + b"\r\n_______________________________________________\r\nlist mailing list\r\n" + raw[end:]
save("shape-padding-footer.eml", raw)

# 4. A message that is one text file ending in a line break.
m = EmailMessage()
head(m, "one file")
m.set_content(b"line\r\n", maintype="text", subtype="plain", cte="7bit", disposition="attachment",
              filename="a.txt")
save("shape-one-file.eml", m.as_bytes(policy=SMTP))
save("shape-a.txt.src", b"line\r\n")

# 5. Folded and encoded header lines; a body in UTF-8 sent as 8-bit.
m = EmailMessage()
head(m, "Gr\u00fc\u00dfe aus K\u00f6ln \u2014 und viele weitere Worte, damit die Zeile gefaltet werden muss")
m.set_content("Gr\u00fc\u00dfe \u2014 \u4e2d\n", charset="utf-8", cte="8bit")
raw = m.as_bytes(policy=SMTP)
raw = raw.replace(b"From: Ann Example <ann@example.org>\r\n",
                  b"From: Ann\r\n Example <ann@example.org>\r\nX-Note: tab\r\n\tled\r\n")
save("shape-headers.eml", raw)

# 6. HTML only.
m = EmailMessage()
head(m, "html only")
m.set_content("<!DOCTYPE html><html><head><title>T</title><style>p {}</style></head>"
              "<body><p>Hello&nbsp;Bob,</p><p>caf&eacute; &amp; more</p></body></html>\n", subtype="html")
save("shape-html-only.eml", m.as_bytes(policy=SMTP))

# 7. LF line ends throughout, as a file or a careless server has them.
m = EmailMessage()
head(m, "lf only")
m.set_content("Text after LF LF.\n")
save("shape-lf.eml", m.as_bytes(policy=SMTP).replace(b"\r\n", b"\n"))

# 8. A file named in RFC 2047 words inside the parameter.
m = EmailMessage()
head(m, "encoded name")
m.set_content("A file follows.\n")
m.add_attachment(b"text of the file\r\n", maintype="text", subtype="plain", cte="7bit", filename="x.txt")
raw = m.as_bytes(policy=SMTP).replace(b'filename="x.txt"', b'filename="=?utf-8?Q?r=C3=A9sum=C3=A9.txt?="')
save("shape-encoded-name.eml", raw)

# 9. Text and HTML alternatives as the whole message.
m = EmailMessage()
head(m, "alternatives")
m.set_content("Plain words of the message.\n")
m.add_alternative("<html><body><p>Plain words of the <b>message</b>.</p></body></html>\n", subtype="html")
save("shape-alternative.eml", m.as_bytes(policy=SMTP))

# 10. A message forwarded as an attachment, its subject in RFC 2047 words;
# and one without a subject.
inner = EmailMessage()
head(inner, "R\u00e9union du club")
inner.set_content("See you on Friday.\n")
m = EmailMessage()
head(m, "forwarded")
m.set_content("The message below was sent to me.\n")
m.add_attachment(inner)
bare = EmailMessage()
bare["From"] = "Ann Example <ann@example.org>"
bare.set_content("No subject here.\n")
m.add_attachment(bare)
save("shape-forwarded.eml", m.as_bytes(policy=SMTP))
save("shape-forwarded-inner.eml.src", inner.as_bytes(policy=SMTP))

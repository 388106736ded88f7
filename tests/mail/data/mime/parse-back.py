#!/usr/bin/env python3
# Reads one message with Python's email package and writes what it found to
# OUTDIR/manifest.txt (UTF-8): the Date as parsed, the decoded Subject and To,
# the number of defects, and one line per leaf part (content type, file name,
# charset); each part's decoded bytes go to OUTDIR/part-N.bin.
import email
import email.policy
import email.utils
import sys

raw = open(sys.argv[1], "rb").read()
out = sys.argv[2]
msg = email.message_from_bytes(raw, policy=email.policy.default)
lines = ["date\t" + email.utils.parsedate_to_datetime(str(msg["Date"])).isoformat(),
         "subject\t" + str(msg["Subject"]),
         "to\t" + str(msg["To"])]
defects = 0
n = 0
for part in msg.walk():
    defects += len(part.defects)
    if part.is_multipart():
        continue
    open("%s/part-%d.bin" % (out, n), "wb").write(part.get_payload(decode=True))
    lines.append("part\t%s\t%s\t%s" % (part.get_content_type(), part.get_filename() or "",
                                         part.get_content_charset() or ""))
    n += 1
lines.append("defects\t%d" % defects)
open(out + "/manifest.txt", "w", encoding="utf-8").write("\n".join(lines) + "\n")

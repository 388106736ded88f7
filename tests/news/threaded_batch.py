#!/usr/bin/env python3
"""Writes an rnews batch of 200 threaded articles for one group to stdout.

35 topics of five articles each (a root, an answer, an answer to that answer,
a second answer to the root, and one more article of the root's subject
without references), given out round by round; then a five-part series whose
bodies are uuencoded with sharutils' uuencode; then 20 articles that stand
alone. Usage: threaded_batch.py GROUP
"""
import email.message
import email.policy
import subprocess
import sys

TOPICS = 35


def article(group, number, subject, refs, body):
    msg = email.message.EmailMessage(policy=email.policy.default.clone(linesep="\n"))
    msg["Path"] = "feeder"
    msg["From"] = "Poster %d <poster%d@example.com>" % (number % 7, number % 7)
    msg["Newsgroups"] = group
    msg["Subject"] = subject
    msg["Message-ID"] = "<t%d@threads.test>" % number
    msg["Date"] = "Tue, 15 Dec 2026 05:%02d:00 +0000" % (number % 60)
    if refs:
        msg["References"] = " ".join("<t%d@threads.test>" % r for r in refs)
    msg.set_content(body)
    return msg.as_bytes()


def main():
    group = sys.argv[1]
    articles = []
    ids = {}
    # Round j of every topic k gets the next number.
    for j in range(5):
        for k in range(TOPICS):
            n = len(articles) + 1
            ids[(k, j)] = n
            if j == 0:
                subject, refs = "Topic %d" % k, []
            elif j == 1:
                subject, refs = "Re: Topic %d" % k, [ids[(k, 0)]]
            elif j == 2:
                subject, refs = "Re: Topic %d" % k, [ids[(k, 0)], ids[(k, 1)]]
            elif j == 3:
                subject, refs = "Re: Topic %d" % k, [ids[(k, 0)]]
            else:
                subject, refs = "Topic %d" % k, []
            articles.append(article(group, n, subject, refs, "Text of %d.\n" % n))
    for part in range(1, 6):
        data = bytes((part * 31 + i) % 256 for i in range(900))
        uu = subprocess.run(["uuencode", "lake.jpg"], input=data, capture_output=True, check=True).stdout
        n = len(articles) + 1
        articles.append(article(group, n, "Holiday [%d/5] lake.jpg" % part, [], uu.decode("ascii")))
    for i in range(20):
        n = len(articles) + 1
        articles.append(article(group, n, "Lone %d" % i, [], "Alone.\n"))
    out = sys.stdout.buffer
    for a in articles:
        out.write(b"#! rnews %d\n" % len(a))
        out.write(a)


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Shoots a group's article list and the news reading window with an
# ISO-8859-1 and a UTF-8 article, in a real X window (Xvfb, no window
# manager), from the program the README's run command builds (build/, GCC):
# a first start, a news server added in the News Wizard of the newsroom's
# first monitor, the group updated from a private INN server on 127.0.0.1
# port 119 (the news client's port, so this needs root and a free port 119),
# the articles opened from the list. Saves docs/screenshots/
# news-charsets-list.png, news-read-latin1.png and news-read-utf8.png.
#
#   tools/screenshots/newscharsets.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" python3:python3
if python3 -c 'import socket; socket.create_connection(("127.0.0.1", 119), 1)' 2>/dev/null; then
    echo "newscharsets.sh: port 119 is taken" >&2
    exit 1
fi

# INN as the tests start it (tests/news/innserver.h), on port 119.
inn=$home/inn
for d in etc db spool/articles spool/overview spool/incoming spool/outgoing spool/archive log run tmp http; do
    mkdir -p "$inn/$d"
done
cat >"$inn/etc/inn.conf" <<CONF
domain: localdomain
pathhost: velnaro.test
pathnews: /usr/lib/news
pathbin: /usr/lib/news/bin
pathfilter: /etc/news/filter
pathetc: $inn/etc
pathdb: $inn/db
pathspool: $inn/spool
patharticles: $inn/spool/articles
pathoverview: $inn/spool/overview
pathincoming: $inn/spool/incoming
pathoutgoing: $inn/spool/outgoing
patharchive: $inn/spool/archive
pathlog: $inn/log
pathrun: $inn/run
pathtmp: $inn/tmp
pathhttp: $inn/http
ovmethod: tradindexed
hismethod: hisv6
port: 119
bindaddress: 127.0.0.1
mta: "/bin/true %s"
mailcmd: /bin/true
enableoverview: true
wireformat: true
storeonxref: true
pgpverify: false
docancels: none
artcutoff: 0
nnrpdloadlimit: 0
checkincludedtext: false
CONF
printf 'ME:!*/!local::\nnothing:!*:Tf:\n' >"$inn/etc/newsfeeds"
printf 'peer ME { hostname: "127.0.0.2" }\n' >"$inn/etc/incoming.conf"
printf 'method tradspool { newsgroups: * class: 0 }\n' >"$inn/etc/storage.conf"
printf 'auth "local" { hosts: "127.0.0.1, localhost" default: "<local>" }\naccess "local" { users: "<local>" newsgroups: "*" access: RPA }\n' >"$inn/etc/readers.conf"
for f in etc/expire.ctl etc/moderators etc/distrib.pats etc/control.ctl etc/inn-secrets.conf db/newsgroups db/active.times db/history; do
    : >"$inn/$f"
done
printf 'control 0000000000 0000000001 n\ncontrol.cancel 0000000000 0000000001 n\njunk 0000000000 0000000001 n\n' >"$inn/db/active"
chmod 755 "$home"
chown -R news:news "$inn"
export INNCONF=$inn/etc/inn.conf
/usr/lib/news/bin/makedbz -i -o
chown -R news:news "$inn"
/usr/lib/news/bin/innd -f >/dev/null 2>&1 &
innd=$!
# shellcheck disable=SC2064
trap "/usr/lib/news/bin/ctlinnd -t 10 shutdown done >/dev/null 2>&1 || kill $innd; rm -rf '$home'" EXIT
for _ in $(seq 1 100); do
    python3 -c 'import socket; socket.create_connection(("127.0.0.1", 119), 1)' 2>/dev/null && break
    sleep 0.1
done
/usr/lib/news/bin/ctlinnd -t 10 newgroup alt.velnaro.international y >/dev/null
# Subject and author in encoded words and raw UTF-8; bodies in ISO-8859-1 and UTF-8.
python3 - <<'EOF' | /usr/lib/news/bin/rnews -N
import sys
def art(mid, frm, subj, charset, body, date):
    head = ("Path: feeder\nFrom: %s\nNewsgroups: alt.velnaro.international\nSubject: %s\nMessage-ID: <%s>\n"
            "Date: %s\nMIME-Version: 1.0\nContent-Type: text/plain; charset=%s\n"
            "Content-Transfer-Encoding: 8bit\n\n" % (frm, subj, mid, date, charset))
    a = head.encode("utf-8") + body
    return b"#! rnews %d\n" % len(a) + a
sys.stdout.buffer.write(
    art("latin1@velnaro.test", "=?ISO-8859-1?Q?Andr=E9_Dupr=E9?= <andre@example.com>",
        "=?ISO-8859-1?Q?R=E9union_du_club_=E0_No=EBl?=", "ISO-8859-1",
        "Bonjour \u00e0 tous,\n\nLa r\u00e9union du club aura lieu \u00e0 No\u00ebl, au caf\u00e9 \u00ab Le "
        "Ch\u00e2teau \u00bb.\nApportez vos cr\u00eapes et votre bonne humeur !\n\nAndr\u00e9\n".encode("latin-1"),
        "Tue, 15 Dec 2026 05:00:00 +0000")
    + art("utf8@velnaro.test", "J\u00fcrgen M\u00fcller <juergen@example.com>", "Gr\u00fc\u00dfe aus K\u00f6ln",
          "UTF-8", "Sch\u00f6ne Gr\u00fc\u00dfe aus K\u00f6ln \u2013 die Stra\u00dfenbahn f\u00e4hrt wieder.\n"
          "\u00dcbrigens: der Caf\u00e9-Treff ist am Freitag um 18 Uhr.\n\n\u2014 J\u00fcrgen\n".encode("utf-8"),
          "Tue, 15 Dec 2026 06:00:00 +0000")
    + art("plain@velnaro.test", "Tester <tester@example.com>", "A plain ASCII article", "US-ASCII",
          b"Nothing beyond ASCII here.\n", "Tue, 15 Dec 2026 07:00:00 +0000"))
EOF
sleep 1

on_display '
first_start_of build/app/velnaro 2
click Velnaro 493 97                          # the news sign
sleep 2
click Velnaro 74 160                          # the first monitor
news=$(win "~ - News")
title=$(xwininfo -id "$news" | awk -F\" "/xwininfo/ {print \$2}")
click "$title" 78 40                          # Add News Source
click "News Wizard" 298 255                   # Next: a newsgroup
click "News Wizard" 298 255                   # Next: a group of a server
click "News Wizard" 373 66                    # Change...: the server list
click "News Servers" 310 22                   # Add...
xdotool type --window "$(win "Add News Server")" 127.0.0.1
click "Add News Server" 312 22                # OK
click "News Servers" 310 128                  # OK
click "News Wizard" 298 255                   # Next
click "News Wizard" 241 103                   # the group box
xdotool type --window "$(win "News Wizard")" alt.velnaro.international
click "News Wizard" 298 255                   # Finish
sleep 1
click "$title" 484 40                         # Update Now
sleep 4
click "$title" 6 91                           # open the group
shot "$title" news-charsets-list
x=$(xwininfo -id "$news" | awk "/Absolute upper-left X/ {print \$4}")
y=$(xwininfo -id "$news" | awk "/Absolute upper-left Y/ {print \$4}")
xdotool mousemove $((x + 150)) $((y + 110)) click --repeat 2 --delay 80 1   # the first article
sleep 3
shot "~Velnaro Mail" news-read-latin1
click "~Velnaro Mail" 573 40                  # Next
sleep 3
shot "~Velnaro Mail" news-read-utf8
'

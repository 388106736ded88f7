#!/usr/bin/env bash
# Shoots the message a user sees when the mail server does not accept mail
# for sending (no "XTND XMIT"), in a real X window (Xvfb): Debian's dovecot
# serves POP3 on the loopback address's port 110 with one account; a first
# start is walked through the set-up wizard, the mail preferences are filled
# in for that account, and a message composed in the mail window is sent.
# Saves docs/screenshots/mail-no-xtnd-xmit.png: the mail window with the box
# over it. Port 110 needs root (or the
# right to bind it).
#
#   tools/screenshots/mailsend.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" /usr/sbin/dovecot:dovecot-pop3d

# dovecot on 127.0.0.1:110, user alice with password secret; it runs its
# processes as its own users, which must reach the mail folder.
pop=$home/pop
mkdir -p "$pop/run" "$pop/home/Maildir/new" "$pop/home/Maildir/cur" "$pop/home/Maildir/tmp"
chmod 755 "$home" "$pop"
uid=$(id -u dovecot) gid=$(id -g dovecot)
chown -R dovecot:dovecot "$pop/home"
echo "alice:{PLAIN}secret:$uid:$gid::$pop/home::" >"$pop/passwd"
cat >"$pop/dovecot.conf" <<CONF
base_dir = $pop/run
state_dir = $pop/run
log_path = $pop/log
protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain
first_valid_uid = 1
default_internal_user = dovecot
default_internal_group = dovecot
default_login_user = dovenull
mail_location = maildir:$pop/home/Maildir
passdb {
  driver = passwd-file
  args = $pop/passwd
}
userdb {
  driver = passwd-file
  args = $pop/passwd
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.1
    port = 110
  }
  inet_listener pop3s {
    port = 0
  }
}
service imap-login {
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    port = 0
  }
}
service anvil {
  chroot =
}
CONF
/usr/sbin/dovecot -F -c "$pop/dovecot.conf" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$home"' EXIT

on_display '
start_first_time
click Velnaro 18 8                           # File
click Velnaro 50 30                          # Preferences...
win "Velnaro Preferences" >/dev/null
click "Velnaro Preferences" 197 23           # the Mail tab
sleep 0.5
click "Velnaro Preferences" 253 62           # Full name
xdotool type "Alice Example"
click "Velnaro Preferences" 253 88           # Return address
xdotool type "alice@example.org"
click "Velnaro Preferences" 253 114          # E-mail account
xdotool type alice
click "Velnaro Preferences" 253 140          # Password
xdotool type secret
click "Velnaro Preferences" 253 166          # Mail server
xdotool type 127.0.0.1
click "Velnaro Preferences" 29 252           # no automatic check
import -window root /tmp/xs/1.png
click "Velnaro Preferences" 260 492          # OK
gone "Velnaro Preferences"
click Velnaro 103 8                          # Desk
xdotool key e                                # E-mail
mw=$(win "~Inbox")
sleep 1
xdotool windowsize "$mw" 800 500
sleep 0.5
click "~Inbox" 34 40                         # Compose
cw=$(win "New Message - Velnaro Mail")
sleep 1
xdotool windowsize "$cw" 700 500
click "New Message - Velnaro Mail" 378 83     # To
xdotool type "bob@example.org"
click "New Message - Velnaro Mail" 378 138    # Subject
xdotool type "Lunch on Friday"
click "New Message - Velnaro Mail" 350 300    # the text
xdotool type "Shall we meet at noon?"
xdotool key alt+s                             # Send
# The box comes up over the mail window, which says it in its status bar.
for _ in $(seq 1 50); do
    [ "$(xwininfo -root -tree | grep -c "\"Velnaro\":")" -ge 2 ] && break
    sleep 0.2
done
sleep 1
import -window root -crop 800x500+0+0 "$OUT/mail-no-xtnd-xmit.png"
echo "$SHOTS_NAME: mail-no-xtnd-xmit.png"
'

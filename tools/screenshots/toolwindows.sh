#!/usr/bin/env bash
# Shoots where each tool window lands on its first start, in a real X window
# (Xvfb, 1024x768, no window manager): after a first start, the Telnet,
# File Transfer, Browser and E-mail windows from the Desk menu (E-mail with
# an account typed into the Mail page it asks for) and the news window from
# the newsroom's first monitor, the screen shot as each opens on top
# (docs/screenshots/first-placement-telnet.png, -ftp, -browser, -mail,
# -news).
#
#   tools/screenshots/toolwindows.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

on_display '
first_start_of build-ci/app/velnaro 2
main=$(win Velnaro)

# Opens a tool from the Desk menu (its key), waits for its window and shoots
# the screen.
desk() {  # key title name
    xdotool windowraise "$main"
    click Velnaro 103 8                  # Desk
    xdotool key "$1"
    # E-mail asks for an account first: Yes, and the Mail page filled in.
    if [ "$3" = mail ]; then
        sleep 1
        xdotool key Return
        win "Velnaro Preferences" >/dev/null
        sleep 1
        xdotool key alt+f type "Ann Example"
        xdotool key alt+e type "ann@example.com"
        xdotool key alt+s type "not-a-secret"
        xdotool key alt+v type "127.0.0.1"
        # OK, at the sheet'"'"'s bottom right.
        prefs=$(win "Velnaro Preferences")
        w=$(xwininfo -id "$prefs" | awk "/Width:/ {print \$2}")
        h=$(xwininfo -id "$prefs" | awk "/Height:/ {print \$2}")
        click "Velnaro Preferences" $((w - 137)) $((h - 16))
        gone "Velnaro Preferences"
    fi
    win "$2" >/dev/null
    # Mail then checks the account'"'"'s server, which is not there: its warning
    # goes first.
    if [ "$3" = mail ]; then
        sleep 3
        xdotool key Return
    fi
    sleep 2
    # The browser asks its home page of a name server there is none of.
    if shown "Host server problem"; then
        xdotool key Return
        gone "Host server problem"
        sleep 1
    fi
    import -window root "$OUT/first-placement-$3.png"
    echo "$SHOTS_NAME: first-placement-$3.png"
}
desk t "~Telnet" telnet
desk f "~File Transfer" ftp
desk b "~Browser" browser
desk e "~Inbox" mail

# The newsroom from the news sign; its first monitor opens the news window.
xdotool windowraise "$main"
click Velnaro 300 300
click Velnaro 493 97
sleep 2
click Velnaro 74 160
win "~News" >/dev/null
sleep 2
import -window root "$OUT/first-placement-news.png"
echo "$SHOTS_NAME: first-placement-news.png"
'

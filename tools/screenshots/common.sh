# shellcheck shell=bash
# Shared by the screenshot scripts; sourced, not run. A script sources it from
# the repository root for its set-up (shots_init, or shots_out, shots_home and
# shots_need alone), then hands the steps it takes on the display to
# on_display, whose body sees the X helpers below (win, click, open, gone,
# shot, start_program, first_start).
#
# Clicks are placed relative to the window they go to; run the scripts on a
# display of the default size and fonts (the positions follow the dialog
# templates).

SHOTS_COMMON=$(realpath "${BASH_SOURCE[0]}")
SHOTS_NAME=${SHOTS_NAME:-$(basename "$0" .sh)}
export SHOTS_COMMON SHOTS_NAME

# The output directory: the argument, or docs/screenshots.
shots_out() {  # [directory]
    out=$(realpath -m "${1:-docs/screenshots}")
    mkdir -p "$out"
    OUT=$out
    export OUT
}

# A fresh home for the program, removed when the script ends.
shots_home() {
    home=$(mktemp -d)
    # shellcheck disable=SC2064
    trap "rm -rf '$home'" EXIT
    VELNARO_HOME=$home
    export VELNARO_HOME
}

# Stops with a word on the packages to install unless every tool is there.
shots_need() {  # tool:package...
    local pair missing='' packages=()
    for pair; do
        command -v "${pair%%:*}" >/dev/null || missing=1
        packages+=("${pair#*:}")
    done
    if [ -z "$missing" ]; then return; fi
    local list=${packages[0]} i
    for ((i = 1; i < ${#packages[@]}; i++)); do
        if ((i == ${#packages[@]} - 1)); then list+=" and "; else list+=", "; fi
        list+=${packages[i]}
    done
    echo "$SHOTS_NAME.sh needs $list" >&2
    exit 1
}

# What a script driving the program on a display sets up: the X tools (and any
# more it names), the output directory and a fresh home.
shots_init() {  # [directory] [tool:package...]
    local dir=${1:-}
    shift || true
    shots_need xdotool:xdotool import:imagemagick xwininfo:x11-utils xvfb-run:xvfb "$@"
    shots_out "$dir"
    shots_home
}

# A free port on loopback for a server the script starts.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Writes dir/nginx.conf for an nginx that runs in the foreground from dir,
# its temporary files below it, serving on loopback at port; the server
# block holds the given lines, the http block the extra ones.
nginx_conf() {  # dir port server-lines [http-lines]
    mkdir -p "$1/tmp"
    cat >"$1/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $1/nginx.pid;
error_log $1/error.log warn;
events { worker_connections 16; }
http {
  access_log off;
  client_body_temp_path $1/tmp/body;
  proxy_temp_path $1/tmp/proxy;
  fastcgi_temp_path $1/tmp/fastcgi;
  uwsgi_temp_path $1/tmp/uwsgi;
  scgi_temp_path $1/tmp/scgi;
  types { text/html html; text/css css; application/javascript js; image/png png; image/svg+xml svg; }
  ${4:-}
  server {
    listen 127.0.0.1:$2;
    $3
  }
}
CONF
}

# Starts Debian's vsftpd in the background as $server on loopback port 21,
# anonymous and in active mode, serving $home/ftproot (made here); YES makes
# every data connection come from the server's port 20, as Debian ships it.
# Stops it and removes the home when the script ends. Ports 20 and
# 21 need root (or the right to bind them).
start_vsftpd() {  # YES|NO
    local from20=$1
    mkdir -p "$home/ftproot" "$home/empty"
    cat >"$home/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=21
background=NO
anonymous_enable=YES
local_enable=NO
anon_root=$home/ftproot
pasv_enable=NO
port_enable=YES
connect_from_port_20=$from20
secure_chroot_dir=$home/empty
run_as_launching_user=YES
seccomp_sandbox=NO
xferlog_enable=NO
CONF
    /usr/sbin/vsftpd "$home/vsftpd.conf" &
    server=$!
    # shellcheck disable=SC2064
    trap "kill $server 2>/dev/null || true; rm -rf '$home'" EXIT
}

# Writes the program's ftpsrvrs.dat with the one site "Debian vsftpd" on
# loopback: a count, then eight length-prefixed strings (name, address,
# description, type, user, password, account, directory).
write_ftp_site() {
    python3 - "$home" <<'PY'
import struct, sys
def s(t): return bytes([len(t)]) + t.encode()
fields = ["Debian vsftpd", "127.0.0.1", "vsftpd on loopback", "Auto Detect", "anonymous", "", "", ""]
open(sys.argv[1] + "/ftpsrvrs.dat", "wb").write(struct.pack("<H", 1) + b"".join(s(f) for f in fields))
PY
}

# Runs screenshot cases of a test program in a real X window (Xvfb) of
# 1024x768; each case saves its picture into $out (call shots_out first).
shots_from_test() {  # test-program gtest-filter
    shots_need xvfb-run:xvfb
    local build=${VELNARO_BUILD_DIR:-build}
    VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" \
        env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$build/tests/$1" --gtest_filter="$2"
}

# Runs the steps on a fresh 1024x768 display, with the helpers below.
on_display() {  # steps
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
set -euo pipefail
. "$SHOTS_COMMON"
eval "$1"' on_display "$1"
}

# The X helpers. A window is named by its exact title, or by an awk regular
# expression after a "~" (matched against the window's whole line in
# `xwininfo -tree`, for a title that changes, such as a document's name).

# The id of the first top-level window so named, from the window tree on stdin.
find_window() {  # title
    if [[ $1 == "~"* ]]; then
        awk -v t="${1#"~"}" '$0 ~ t && / [0-9]+x[0-9]+\+/ {print $1; exit}'
    else
        awk -v t="\"$1\":" 'index($0, t) && / [0-9]+x[0-9]+\+/ {print $1; exit}'
    fi
}

# Whether that window is there now.
shown() {  # title
    [ -n "$(xwininfo -root -tree 2>/dev/null | find_window "$1")" ]
}

# The window so named, waited for up to 15 s.
win() {  # title
    local id
    for _ in $(seq 1 75); do
        id=$(xwininfo -root -tree 2>/dev/null | find_window "$1")
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.2
    done
    echo "$SHOTS_NAME: no window \"$1\"" >&2
    return 1
}

# Clicks at (x, y) inside the window so named.
click() {  # title x y
    local id x y
    id=$(win "$1")
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
    sleep 0.7
}

# Clicks until the window of the second title shows (the main window takes
# the first click after a dialog closes to become active again).
open() {  # title new-title x y
    for _ in 1 2 3; do
        click "$1" "$3" "$4"
        for _ in $(seq 1 10); do
            shown "$2" && return
            sleep 0.2
        done
    done
    echo "$SHOTS_NAME: \"$2\" did not open" >&2
    return 1
}

# Waits up to 10 s for the window to close.
gone() {  # title
    for _ in $(seq 1 50); do
        shown "$1" || return 0
        sleep 0.2
    done
    echo "$SHOTS_NAME: \"$1\" did not close" >&2
    return 1
}

# Saves the window as $OUT/<name>.png.
shot() {  # title name
    local id
    sleep 0.8
    id=$(win "$1") || return 1  # import would wait for a click without one
    import -window "$id" "$OUT/$2.png"
    echo "$SHOTS_NAME: $2.png"
}

# Saves the window as the screen shows it, with any window over it (a message
# box it opened): in the window's own picture, which shot saves, what another
# window covers comes out black.
shot_screen() {  # title name
    local id
    sleep 0.8
    id=$(win "$1") || return 1
    import -screen -window "$id" "$OUT/$2.png"
    echo "$SHOTS_NAME: $2.png"
}

# Starts the program ($VELNARO_RUN, or the command given) in the background as
# $pid, stopped when the steps end.
start_program() {  # default-command
    # shellcheck disable=SC2086
    ${VELNARO_RUN:-$1} >/dev/null 2>&1 &
    pid=$!
    # shellcheck disable=SC2064
    trap "kill $pid 2>/dev/null || true" EXIT
}

# Starts the program from the README's run command in a fresh home and walks
# it through its first start (below).
start_first_time() {
    start_program scripts/run
    win "Setup Wizard" >/dev/null
    first_start
}

# A first start: the set-up wizard's pages (Next, the area code 212, Next,
# Finish), then Cancel on the dial box it ends with. With "shoot", each page
# and the dial box are saved on the way (wizard-welcome, wizard-area-code,
# wizard-dial-out, dial-setup).
first_start() {  # [shoot]
    local shoot=${1:-}
    if [ -n "$shoot" ]; then shot "Setup Wizard" wizard-welcome; fi
    click "Setup Wizard" 298 271                 # Next
    click "Setup Wizard" 266 95                  # the area code
    xdotool type 212
    if [ -n "$shoot" ]; then shot "Setup Wizard" wizard-area-code; fi
    click "Setup Wizard" 298 271                 # Next
    if [ -n "$shoot" ]; then shot "Setup Wizard" wizard-dial-out; fi
    click "Setup Wizard" 298 271                 # Finish
    if [ -n "$shoot" ]; then shot "Velnaro Setup" dial-setup; fi
    click "Velnaro Setup" 272 208                # Cancel
}

# Starts the program (the command given, unless $VELNARO_RUN names one), walks
# it through its first start and waits a moment (seconds, 1 unless given) for
# the scene to settle.
first_start_of() {  # command [seconds]
    start_program "$1"
    win Velnaro >/dev/null
    sleep 1
    first_start
    sleep "${2:-1}"
}

# A first start of the program with its browser window opened from the Desk
# menu at the given size; the home page's lookup failure (there is no name
# server) is passed.
browser_after_first_start() {  # width height [program]
    first_start_of "${3:-build-ci/app/velnaro}"
    click Velnaro 300 300                   # the main window active again
    click Velnaro 103 8                     # Desk
    xdotool key b                           # Browser
    local bw
    bw=$(win Browser)
    for _ in $(seq 1 25); do
        if shown "Host server problem"; then
            xdotool key Return
            gone "Host server problem"
            break
        fi
        sleep 0.2
    done
    xdotool windowsize "$bw" "$1" "$2"
    sleep 0.5
    xdotool windowactivate --sync "$bw" 2>/dev/null || true
}

# A first start of the program (first_start_of, with the seconds to settle)
# with its FTP window opened from the Desk menu at 900x640 and connected,
# from the File Transfer Sites dialog, to the site write_ftp_site wrote; the
# window is given 3 s to log in and list. With "shoot", the dialog and the
# site's Connection Information are saved on the way (ftp-sites,
# ftp-site-info).
ftp_after_first_start() {  # program seconds [shoot]
    first_start_of "$1" "$2"
    click Velnaro 103 8                     # Desk
    xdotool key f                           # File Transfer
    local fw
    fw=$(win "~File Transfer")
    sleep 1
    xdotool windowsize "$fw" 900 640
    sleep 0.5
    xdotool windowactivate --sync "$fw" 2>/dev/null || true
    xdotool key ctrl+c                      # Connect...
    win "File Transfer Sites" >/dev/null
    sleep 0.5
    click "File Transfer Sites" 60 33       # the site
    if [ -n "${3:-}" ]; then
        shot "File Transfer Sites" ftp-sites
        click "File Transfer Sites" 425 104 # Properties...
        shot "Connection Information" ftp-site-info
        click "Connection Information" 342 49  # Cancel
        gone "Connection Information"
    fi
    click "File Transfer Sites" 426 22      # Connect
    sleep 3
}

# Types an address into the browser's File, Open, Internet... box; with a
# name, the box is shot before it is sent.
open_location() {  # url [shot-name]
    click Browser 18 8                      # File
    xdotool key o i                         # Open, Internet...
    win "Open Internet Location (URL)" >/dev/null
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    if [ -n "${2:-}" ]; then shot "Open Internet Location (URL)" "$2"; fi
    xdotool key Return
    gone "Open Internet Location (URL)"
}

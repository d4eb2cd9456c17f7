#!/bin/sh
# Installs the Debian package on this machine with apt-get, starts the game
# as its menu entry says on the X display in DISPLAY, waits for a first frame
# with the craft at the centre, quits with Esc, then purges the package and
# checks that nothing it brought is left behind. Uses sudo when not root.
#
#   tests/package/install_and_remove.sh build-package/package/orrery-drift_*.deb
set -eu

PACKAGE=orrery-drift
DESKTOP=/usr/share/applications/io.github.orrerydrift.OrreryDrift.desktop
# What a player's desktop session has on its PATH on Debian (root's lacks /usr/games).
SESSION_PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
CRAFT="242 233 123"

fail() {
  echo "package test: $*" >&2
  exit 1
}

[ $# -eq 1 ] && [ -f "$1" ] || fail "usage: $0 PACKAGE.deb"
[ -n "${DISPLAY:-}" ] || fail "needs an X display in DISPLAY"
deb=$(realpath "$1")
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@"; }
package_state() { dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null || echo not-installed; }

[ "$(package_state)" = not-installed ] ||
  fail "$PACKAGE is already installed here; remove it first, this test installs and purges it"

work=$(mktemp -d)
game_pid=""
# A failed run still leaves the machine without the package.
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ "$(package_state)" = not-installed ] || apt purge "$PACKAGE" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Everything under the folders a package writes to. The desktop's and the
# icon theme's caches are the system's, rebuilt by triggers, not the game's.
snapshot() {
  find /usr /etc /opt /var/lib/dpkg/info 2>/dev/null |
    grep -v -e '^/usr/share/applications/mimeinfo\.cache$' -e '/icon-theme\.cache$' | LC_ALL=C sort
}
snapshot >"$work/before"

echo "Installing $deb"
apt install "$deb" >"$work/apt-install.log" 2>&1 || { cat "$work/apt-install.log"; fail "apt-get install failed"; }
[ "$(package_state)" = installed ] || fail "not installed after apt-get install"
dpkg-query -L "$PACKAGE" >"$work/files"
for f in /usr/games/orrery-drift /usr/share/orrery-drift/spartan.ttf /usr/share/orrery-drift/DejaVuSansMono.ttf \
  "$DESKTOP" /usr/share/man/man6/orrery-drift.6.gz /usr/share/doc/orrery-drift/copyright; do
  [ -f "$f" ] || fail "$f missing after install"
done

# The program and the package tell the same version.
version=$(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')
told=$(/usr/games/orrery-drift --version)
[ "$told" = "Orrery Drift $version" ] || fail "orrery-drift --version says \"$told\", the package is $version"

# The menu entry's command, run from a folder of its own as the desktop would.
command=$(sed -n 's/^Exec=//p' "$DESKTOP" | sed 's/ *%[a-zA-Z]//g')
[ -n "$command" ] || fail "no Exec line in $DESKTOP"
echo "Starting the menu entry's command: $command"
(cd "$work" && exec env PATH="$SESSION_PATH" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
  sh -c "exec $command" >"$work/game.out" 2>"$work/game.err") &
game_pid=$!

window=""
for _ in $(seq 1 200); do
  window=$(xdotool search --onlyvisible --name '^Orrery Drift$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.err" >&2; fail "the game ended before showing a window"; }
  sleep 0.1
done
[ -n "$window" ] || fail "no window within 20 s"

# The first frame: the craft's yellow at the window's centre, the pointer on it.
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
xdotool mousemove "$cx" "$cy"
shown=""
for _ in $(seq 1 100); do
  pixel=$(import -window root -crop "1x1+$cx+$cy" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')
  if [ -n "$pixel" ]; then
    # shellcheck disable=SC2086
    set -- $pixel $CRAFT
    d1=$(($1 - $4)) d2=$(($2 - $5)) d3=$(($3 - $6))
    if [ $((d1 * d1 + d2 * d2 + d3 * d3)) -le 300 ]; then shown=yes && break; fi
  fi
  sleep 0.2
done
[ -n "$shown" ] || fail "no craft at the window's centre within 20 s (last pixel there: ${pixel:-none})"
import -window "$window" "$work/first-frame.png" 2>/dev/null || true

xdotool key Escape
for _ in $(seq 1 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the game still runs 10 s after Esc"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || { cat "$work/game.err" >&2; fail "the game ended with status $status"; }
# Its fonts and sounds all found under /usr/share/orrery-drift: nothing but notices.
if grep -v '^\[notice\] ' "$work/game.err" >"$work/errors"; then
  cat "$work/errors" >&2
  fail "the installed game logged errors"
fi
echo "The installed game showed its window and first frame and ended on Esc with status 0"

apt purge "$PACKAGE" >"$work/apt-purge.log" 2>&1 || { cat "$work/apt-purge.log"; fail "apt-get purge failed"; }
[ "$(package_state)" = not-installed ] || fail "$PACKAGE is still known to dpkg after purge: $(package_state)"
while read -r f; do
  [ -e "$f" ] && ! grep -qxF "$f" "$work/before" && fail "$f is left after purge"
done <"$work/files"
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/changes"; then
  cat "$work/changes" >&2
  fail "the machine differs from before the install"
fi
echo "Purged: nothing of $PACKAGE is left"

#!/bin/sh
# The Windows build under Wine, in a Wine prefix made fresh in a temporary
# folder whose player folders (settings, pictures) have names in three
# scripts: the command line, refusals, the four recordings in tests/data
# replayed by the headless runner to their recorded summaries, the zip's
# parts (unpacked under another such name, the game runs from it, its two
# DLLs beside it), the window's first frame (the game's own screenshot of it,
# with the craft at the centre), Esc closing with status 0, the settings kept
# where Windows keeps them and under a C:\ path given on the command line,
# and a window replay ending with its recorded summary. Uses the display in
# DISPLAY, else starts an Xvfb of its own. Wine's output always goes to
# files: its background processes keep a pipe open after the program ends.
#
#   tests/windows/wine_test.sh [BUILD]   (BUILD: build-windows by default)
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
bin=$(realpath "$build/bin")
if [ ! -f "$bin/orrery-drift.exe" ] || [ ! -f "$bin/sim.exe" ]; then
  echo "wine test: no orrery-drift.exe and sim.exe in $bin (scripts/windows.sh builds them)" >&2
  exit 2
fi
version=$(sed -n 's/^project(OrreryDrift VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
CRAFT="242 233 123"
CRAFT_RGB="rgb(242,233,123)"
# A player whose folders need more than one code page.
PLAYER="Åsa Öberg 写真"

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 LC_ALL=C.UTF-8
mkdir -p "$HOME"
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "wine test: Xvfb did not start" >&2; exit 2; }
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
fi

passed=0
failed=0
ok() {
  passed=$((passed + 1))
  printf 'ok - %s\n' "$1"
}
not_ok() {
  failed=$((failed + 1))
  printf 'not ok - %s\n' "$1"
  shift
  for f in "$@"; do [ -f "$f" ] && sed 's/^/    /' "$f" | head -n 20; done
}
# A program's output with Windows' line ends made Linux's.
text() { tr -d '\r' <"$1"; }
# How many pixels of a picture are the craft's colour, give or take a little.
craft_pixels() {
  convert "$1" -alpha off -fuzz 4% -fill white -opaque "$CRAFT_RGB" \
    -fill black +opaque white -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
# The colour of one pixel of a picture as "R G B".
pixel() {
  convert "$1" -alpha off -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
near_craft() {
  # shellcheck disable=SC2086
  set -- $1 $CRAFT
  [ $# -eq 6 ] || return 1
  d1=$(($1 - $4)) d2=$(($2 - $5)) d3=$(($3 - $6))
  [ $((d1 * d1 + d2 * d2 + d3 * d3)) -le 300 ]
}
# Waits up to $1 tenths of a second for the game to end; its status in $status.
# The waits of this file bound only a hang: under load, the game under Wine
# on a software renderer runs several times slower than on a quiet machine.
wait_game() {
  for _ in $(seq 1 "$1"); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    return 1
  fi
  status=0
  wait "$game_pid" || status=$?
  game_pid=""
}
# The zip, unpacked into a folder whose name no single code page holds: the
# game is started from there, finding its data beside itself.
games="$work/Spiele ü 游戏"
mkdir -p "$games"
zip=$(find "$build" -maxdepth 1 -name "orrery-drift-$version-windows-x86_64.zip" | head -n 1)
if [ -n "$zip" ] && unzip -q "$zip" -d "$games" && unpacked="$games/orrery-drift-$version-windows-x86_64" &&
  [ -f "$unpacked/orrery-drift.exe" ] && [ -f "$unpacked/README.txt" ] &&
  [ -f "$unpacked/libsndfile-1.dll" ] && [ -f "$unpacked/OpenAL32.dll" ] &&
  [ -f "$unpacked/licences/libsndfile-COPYING.txt" ] && [ -f "$unpacked/licences/openal-soft-COPYING.txt" ] &&
  [ -f "$unpacked/licences/libpng-LICENSE.txt" ] && [ -f "$unpacked/licences/spartan-LICENSE.txt" ] &&
  diff -r -x .generated "$bin/data" "$unpacked/data" >"$work/data.diff"; then
  ok "the zip holds the program and its two DLLs, the build's data folder byte for byte, the licences and a README"
  games=$unpacked
else
  not_ok "the zip ${zip:-orrery-drift-$version-windows-x86_64.zip} is missing or lacks a part" "$work/data.diff"
  cp "$bin/orrery-drift.exe" "$bin/libsndfile-1.dll" "$bin/OpenAL32.dll" "$games/"
  ln -s "$bin/data" "$games/data"
fi
# The program loads the two LGPL libraries as DLLs from its folder, and
# neither it nor they load a DLL of the compiler's runtime, which Windows
# does not have.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]'; }
imports "$games/orrery-drift.exe" >"$work/imports" 2>&1 || true
for dll in "$games"/*.dll; do imports "$dll" >>"$work/imports" 2>&1 || true; done
if grep -qx libsndfile-1.dll "$work/imports" && grep -qx openal32.dll "$work/imports" &&
  ! grep -v -x -e libsndfile-1.dll -e openal32.dll "$work/imports" | grep -q '^lib' &&
  [ -f "$games/libsndfile-1.dll" ] && [ -f "$games/OpenAL32.dll" ]; then
  ok "orrery-drift.exe loads libsndfile-1.dll and OpenAL32.dll from beside it, and no compiler runtime DLL"
else
  not_ok "the program's DLLs: $(sort -u "$work/imports" | tr '\n' ' ')"
fi
# Starts the game in the background with the options given.
start_game() {
  wine "$games/orrery-drift.exe" "$@" >"$work/game.out" 2>"$work/game.err" &
  game_pid=$!
}
# Waits for the craft on the screen; false after 30 s or when the game ended.
wait_craft() {
  for _ in $(seq 1 150); do
    kill -0 "$game_pid" 2>/dev/null || return 1
    import -window root "$work/screen.png" 2>/dev/null || true
    [ "$(craft_pixels "$work/screen.png")" -ge 50 ] && return 0
    sleep 0.2
  done
  return 1
}

# ---- a fresh prefix ---------------------------------------------------------
started=$(date +%s)
wineboot -i >"$work/wineboot.log" 2>&1
# The player's folders moved under a name no single code page holds, and a
# Wine desktop of its own: windows close at once there, with no window
# manager on the display.
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n'
  printf '"AppData"="C:\\\\users\\\\%s\\\\AppData"\r\n' "$PLAYER"
  printf '"My Pictures"="C:\\\\users\\\\%s\\\\Bilder"\r\n\r\n' "$PLAYER"
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1100x850"\r\n'
} | iconv -f UTF-8 -t UTF-16 >"$work/folders.reg"
wine regedit /S "$(winepath -w "$work/folders.reg")" >"$work/regedit.log" 2>&1
user_folder="$WINEPREFIX/drive_c/users/$PLAYER"
echo "wine test: a fresh prefix in $(($(date +%s) - started)) s"

# ---- the command line ----------------------------------------------------------
status=0
wine "$bin/orrery-drift.exe" --version >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -eq 0 ] && [ "$(text "$work/out")" = "Orrery Drift $version" ]; then
  ok "--version says Orrery Drift $version"
else
  not_ok "--version (status $status)" "$work/out" "$work/err"
fi

status=0
wine "$bin/orrery-drift.exe" --help >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -eq 0 ] && [ "$(text "$work/out" | head -n 1)" = "Usage: orrery-drift [options]" ] &&
  text "$work/out" | grep -q -- '--replay FILE' && [ ! -s "$work/err" ]; then
  ok "--help shows the usage"
else
  not_ok "--help (status $status)" "$work/out" "$work/err"
fi

for refused in "--bogus|unknown option \"--bogus\"" \
  "--replay tests/data/star-system.rec --video run.mp4|videos and --video-frames are not made on Windows"; do
  args=${refused%%|*}
  says=${refused#*|}
  status=0
  # shellcheck disable=SC2086
  wine "$bin/orrery-drift.exe" $args >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -eq 2 ] && [ ! -s "$work/out" ] && [ "$(text "$work/err" | wc -l)" -eq 1 ] &&
    grep -qF "$says" "$work/err"; then
    ok "$args is refused in one line with status 2"
  else
    not_ok "$args (status $status)" "$work/out" "$work/err"
  fi
done

# ---- the golden recordings, headless ---------------------------------------------
for recording in tests/data/*.rec; do
  status=0
  wine "$bin/sim.exe" --replay "$recording" >"$work/out" 2>"$work/err" || status=$?
  tail -n 1 "$recording" | sed 's/^summary //' >"$work/recorded"
  if [ "$status" -eq 0 ] && text "$work/out" | cmp -s - "$work/recorded"; then
    ok "sim.exe --replay $recording gives the recorded summary"
  else
    not_ok "sim.exe --replay $recording (status $status)" "$work/out" "$work/err"
  fi
done

# ---- the window ---------------------------------------------------------------------
# Seed 20 leaves the craft in open space for a long while, whichever way it flies.
start_game --seed 20
if wait_craft && ! grep -q '^\[error\]' "$work/game.err"; then
  ok "the window shows the craft, the game started from \"${games#"$work"/}\" with its data found"
  cp "$work/screen.png" "$work/first-frame.png"
else
  not_ok "no craft on the screen within 30 s, or errors logged" "$work/game.err"
fi
# The pointer over the desktop, off the craft; keys go where it is.
xdotool mousemove 800 420
sleep 0.5
xdotool key F12
pictures="$user_folder/Bilder/Orrery Drift"
shot=""
for _ in $(seq 1 300); do
  shot=$(find "$pictures" -name 'orrery-drift-*.png' 2>/dev/null | head -n 1)
  [ -n "$shot" ] && break
  sleep 0.1
done
if [ -n "$shot" ] && [ "$(identify -format '%wx%h' "$shot")" = 1024x768 ] &&
  near_craft "$(pixel "$shot" 512 384)"; then
  ok "F12 saves the frame, the craft at its centre, in the Pictures known folder: ${shot#"$WINEPREFIX"/}"
else
  not_ok "no screenshot with the craft at its centre under \"$pictures\" (${shot:-none})" "$work/game.err"
fi
xdotool key Escape
if wait_game 300 && [ "$status" -eq 0 ]; then
  ok "Esc closes the window with status 0"
else
  not_ok "Esc did not close the game with status 0 within 30 s (status ${status:-none})" "$work/game.err"
fi
if grep -qx 'controls-card-shown = yes' "$user_folder/AppData/orrery-drift/settings" 2>/dev/null; then
  ok "the settings are kept in %APPDATA%\\orrery-drift\\settings"
else
  not_ok "no settings in \"$user_folder/AppData/orrery-drift\"" "$work/game.err"
fi

# A settings file named on the command line, in folders yet to be made.
start_game --seed 20 --settings "C:\\users\\$PLAYER\\Einstellungen\\neu\\settings"
wait_craft || true
xdotool mousemove 800 420 key Escape
status=""
wait_game 300 || true
if [ "${status:-1}" -eq 0 ] && [ -f "$user_folder/Einstellungen/neu/settings" ]; then
  ok "--settings C:\\users\\$PLAYER\\Einstellungen\\neu\\settings makes its folders and keeps the file"
else
  not_ok "--settings with a C:\\ path (status ${status:-none})" "$work/game.err"
fi

# ---- a replay in the window, in real time --------------------------------------------
start_game --replay tests/data/star-system.rec
tail -n 1 tests/data/star-system.rec | sed 's/^summary //' >"$work/recorded"
status=""
if wait_game 1800 && [ "$status" -eq 0 ] && text "$work/game.out" | cmp -s - "$work/recorded"; then
  ok "orrery-drift.exe --replay tests/data/star-system.rec closes itself with the recorded summary"
else
  not_ok "the window replay (status ${status:-still running after 180 s})" "$work/game.out" "$work/game.err"
fi

echo "wine test: $(($(date +%s) - started)) s in all"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Opens the editor in a real window on a virtual display and checks that the window shows it
# whole, at the size the user last chose (a stored window scale of 1.25: 1200 x 750):
#   window-check.sh standalone STANDALONE_BINARY SNAPSHOT_TOOL SCREEN_MATCH OUT_FOLDER
#   window-check.sh jalv LV2_BUNDLE URI SNAPSHOT_TOOL SCREEN_MATCH OUT_FOLDER
# The screenshots stay in OUT_FOLDER for a person to look at.
set -euo pipefail
mode="$1"; shift
if [[ "$mode" == standalone ]]; then
    binary="$1"; snapshot="$2"; match="$3"; out="$4"
else
    bundle="$1"; uri="$2"; snapshot="$3"; match="$4"; out="$5"
fi
mkdir -p "$out"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/Orvelworks"
cat >"$home/.config/Orvelworks/Wraithtone.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="windowScale" val="1.2500"/>
</PROPERTIES>
XML

expected="$out/expected-$mode.png"
HOME="$home" "$snapshot" "$expected" --scale 1.25 >/dev/null

screenshot="$out/screen-$mode.png"
inner="$out/run-$mode.sh"
if [[ "$mode" == standalone ]]; then
    cat >"$inner" <<SH
"$binary" >"$out/host-$mode.log" 2>&1 &
host=\$!
SH
else
    cat >"$inner" <<SH
server="wrtx-window-\$\$"
jackd --no-realtime -n "\$server" -d dummy -r 48000 -p 512 >"$out/jack.log" 2>&1 &
jack=\$!
for _ in \$(seq 50); do JACK_DEFAULT_SERVER="\$server" jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
LV2_PATH="\$(cd "\$(dirname "$bundle")" && pwd)" JACK_DEFAULT_SERVER="\$server" jalv.gtk3 "$uri" >"$out/host-$mode.log" 2>&1 &
host=\$!
SH
fi
cat >>"$inner" <<SH
# The window takes a moment to appear and paint: look again until it shows the editor.
status=1
for attempt in \$(seq 20); do
    sleep 1
    import -window root "$screenshot"
    if "$match" "$screenshot" "$expected" >"$out/match-$mode.txt"; then status=0; break; fi
done
kill \$host 2>/dev/null || true
wait \$host 2>/dev/null || true
[[ -n "\${jack:-}" ]] && kill \$jack 2>/dev/null && wait \$jack 2>/dev/null || true
exit \$status
SH

status=0
HOME="$home" timeout 120 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$inner" || status=$?
cat "$out/match-$mode.txt" 2>/dev/null || true
if ((status)); then
    echo "the $mode window did not show the editor at 1200 x 750; see $screenshot"
    echo "--- the host said:"; cat "$out/host-$mode.log" 2>/dev/null || true
fi
exit $status

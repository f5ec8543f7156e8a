#!/usr/bin/env bash
# The LV2 data check is worth something only if it fails on a fault in our data, and passes ours
# whatever else a lived-in machine has installed. Works on copies in a folder of its own.
#
#   lv2-data-check-proves-itself.sh BUNDLE
set -euo pipefail
bundle="$1"
check="$(dirname "$0")/lv2-data-check.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# The machine's bundles, and beside them another maker's plug-in with faults of its own.
mkdir -p "$work/installed"
for installed in /usr/lib/lv2/*.lv2; do ln -s "$installed" "$work/installed/"; done
mkdir "$work/installed/foreign.lv2"
cp "$bundle"/*.ttl "$work/installed/foreign.lv2/"
sed -i 's|https://orvelworks.com/plugins/wraithtone-effect|https://example.org/foreign|g; /doap:name/d' "$work/installed/foreign.lv2/"*.ttl
echo '<https://example.org/foreign> <https://example.org/brand> "Brand" .' >>"$work/installed/foreign.lv2/dsp.ttl"

ours() { rm -rf "$work/ours"; mkdir "$work/ours"; cp "$bundle"/*.ttl "$work/ours/"; }
ours
"$check" "$work/ours" "$work/installed" >/dev/null || { echo "our own data fails beside a foreign bundle"; status=1; }

faults=(
    "an undefined property on the plug-in|\$a <https://orvelworks.com/plugins/wraithtone-effect> lv2:frobnicate \"x\" ."
    "the plug-in's name taken away|/doap:name/d"
    "a bound that is no float|0,/lv2:minimum 0.0 ;/s//lv2:minimum \"zero\"^^xsd:float ;/"
)
for fault in "${faults[@]}"; do
    ours
    sed -i "${fault#*|}" "$work/ours/dsp.ttl"
    if "$check" "$work/ours" "$work/installed" >/dev/null; then
        echo "the check passes our data with ${fault%%|*}"
        status=1
    fi
done
exit $status

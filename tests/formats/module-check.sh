#!/usr/bin/env bash
# What a host sees of the built binaries before it runs a sample: the symbols they export, their
# thread-local storage, the framework's hosting code kept out, and the LV2 data they describe
# themselves with.
set -euo pipefail
vst3_module="$1"
lv2_bundle="$2"
lv2_module="$(find "$lv2_bundle" -maxdepth 1 -name '*.so' | head -1)"
status=0
fail() { echo "$1"; status=1; }

# Only the entry points: anything else could bind to a host's own copy of a library.
exports() { nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' '; }
[[ "$(exports "$vst3_module")" == "GetPluginFactory ModuleEntry ModuleExit " ]] || fail "the VST3 exports: $(exports "$vst3_module")"
[[ "$(exports "$lv2_module")" == "lv2_descriptor lv2ui_descriptor " ]] || fail "the LV2 exports: $(exports "$lv2_module")"

for module in "$vst3_module" "$lv2_module"; do
    # The LV2 host libraries come only with the framework's hosting code, which plug-ins leave out.
    hosting="$(nm "$module" | grep -cE ' (lilv|serd|sord|zix|sratom)_' || true)"
    ((hosting == 0)) || fail "$(basename "$module") carries $hosting symbols of the LV2 host libraries"

    # A thread-local's first use on a host's audio thread may allocate in a module loaded with
    # dlopen. The one allowed is the VST3 wrapper's own flag, raised while it forwards a host's
    # parameter change (a framework variable we cannot change).
    while read -r symbol; do
        [[ "$symbol" == "_ZN4juceL26inParameterChangedCallbackE" ]] || fail "$(basename "$module") has thread-local $symbol"
    done < <(readelf -sW "$module" | awk '$4 == "TLS" && $7 != "UND" {print $8}')
done

# The bounds, defaults and scale points are decimals: the data types them as floats.
integers="$(grep -nE '(lv2:(default|minimum|maximum)|rdf:value|pset:value)[[:space:]]+-?[0-9]+([[:space:]]+[];.,]|;)' "$lv2_bundle"/*.ttl || true)"
[[ -z "$integers" ]] || fail "integer literals in the data: $integers"

# What the LV2 package's own check finds, run on a copy in a folder whose name has no spaces (it
# passes names on unquoted).
if command -v lv2_validate >/dev/null && [[ -d /usr/lib/lv2/core.lv2 ]]; then
    copy="$(mktemp -d)"
    cp "$lv2_bundle"/*.ttl "$copy/"
    validated="$(lv2_validate "$copy"/*.ttl 2>&1 | grep -v '^Skipping file /usr/lib/lv2/' || true)"
    rm -rf "$copy"
    grep -qx 'Found 0 errors among [0-9]* files (checked [0-9]* restrictions)' <<<"$validated" || fail "lv2_validate: $validated"
fi

# The LV2 schemas' own validator, against LV2's own definitions only.
if command -v sord_validate >/dev/null && [[ -d /usr/lib/lv2/core.lv2 ]]; then
    "$(dirname "$0")/lv2-data-check.sh" "$lv2_bundle" || fail "the LV2 data does not validate"
fi

exit $status

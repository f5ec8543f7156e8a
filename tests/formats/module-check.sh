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

# The parameters' bounds, defaults and scale points: decimals (the data types them as floats),
# and Type's scale points in its own 0..3 range.
ttl="$lv2_bundle/dsp.ttl"
integers="$(grep -nE '(lv2:(default|minimum|maximum)|rdf:value)[[:space:]]+-?[0-9]+([[:space:]]+[;.,]|;)' "$ttl" || true)"
[[ -z "$integers" ]] || fail "integer literals in dsp.ttl: $integers"
type_points="$(awk '/^plug:type$/,/ \.$/' "$ttl" | grep -oE 'rdf:value [0-9.]+' | tr '\n' ' ')"
[[ "$type_points" == "rdf:value 0.0 rdf:value 1.0 rdf:value 2.0 rdf:value 3.0 " ]] || fail "Type's scale points: $type_points"

# The LV2 schemas' own validator, against LV2's own definitions only.
if command -v sord_validate >/dev/null && [[ -d /usr/lib/lv2/core.lv2 ]]; then
    "$(dirname "$0")/lv2-data-check.sh" "$lv2_bundle" || fail "the LV2 data does not validate"
fi

exit $status

#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own: each folder below may include
# only the folders listed beside it (and the framework, the standard library and the generated
# product header where listed). Folders not listed (tools, tests, bench, fuzz) sit on top of all.
#   include-layers.sh [ROOT]
set -euo pipefail
root="${1:-$(dirname "$0")/../..}"

declare -A allowed=(
    [parameters]="parameters"
    [dsp]="dsp"
    [engine]="engine dsp parameters"
    [presets]="presets parameters product"
    [midi]="midi presets parameters product"
    [plugin]="plugin midi presets engine dsp parameters product"
    [kit]="kit"
    [update]="update platform product"
    [platform]="platform"
    [notices]="notices"
    [editor]="editor kit update notices platform plugin midi presets engine dsp parameters product"
)

faults=0
for layer in $(printf "%s\n" "${!allowed[@]}" | sort); do
    [[ -d "$root/$layer" ]] || continue
    while IFS= read -r file; do
        while IFS= read -r included; do
            folder="${included%%/*}"
            [[ "$included" == */* ]] || continue
            [[ -n "${allowed[$folder]+x}" || "$folder" == product ]] || continue
            if [[ " ${allowed[$layer]} " != *" $folder "* ]]; then
                echo "${file#"$root"/} includes $included: $layer must not see $folder"
                faults=$((faults + 1))
            fi
        done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
    done < <(find "$root/$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) | sort)
done

if ((faults)); then
    echo "$faults include(s) against the layers"
    exit 1
fi
echo "every include keeps to its layer"

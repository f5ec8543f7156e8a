#!/usr/bin/env bash
# Validates a bundle's LV2 data with the schemas' own validator, against LV2's own definitions (the
# core and its extensions) and the RDF schemas only: the bundles under /usr/lib/lv2 whose manifest
# declares one of those vocabularies. Other plug-ins installed on the machine are not ours to judge
# (their data has faults of its own). What the validator still reports of ours comes from the
# framework's generator and is listed below, each with its reason and exactly what it concerns;
# anything else fails.
#
#   lv2-data-check.sh BUNDLE [LV2_FOLDER]   (the folder of installed bundles, /usr/lib/lv2 by default)
set -euo pipefail
bundle="$1"
installed="${2:-/usr/lib/lv2}"
plugin="$(sed -n 's/^<\([^>:]*:\/\/[^>]*\)>$/\1/p' "$bundle/manifest.ttl" | grep -v ':UI$\|:preset[0-9]*$' | head -1)"
[[ -n "$plugin" ]] || { echo "no plug-in in $bundle/manifest.ttl"; exit 1; }

schemas=()
for manifest in "$installed"/*/manifest.ttl; do
    # LV2's own vocabularies live under lv2plug.in/ns; the RDF schemas' bundle declares ontologies.
    if grep -qE '^<http://lv2plug\.in/ns/|owl:Ontology|owl#Ontology>' "$manifest"; then
        schemas+=("$(dirname "$manifest")"/*.ttl)
    fi
done
((${#schemas[@]} > 0)) || { echo "no LV2 definitions under $installed"; exit 1; }

# One line per finding: the message, then its subject, property and object.
findings="$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1 |
    awk '/^error:/ { if (f != "") print f; f = $0; next } /^[[:space:]]+[^[:space:]]/ { sub(/^[[:space:]]+/, ""); f = f " | " $0 } END { if (f != "") print f }' || true)"

lv2="http://lv2plug.in/ns/lv2core#"
known=(
    # Host programs are stored in presets as the property "Program", which the generator never declares.
    "error: Use of undefined property | * | $plugin:Program | *"
    "error: Property <$plugin:Program> has no label | * | $plugin:Program | *"
    # Enumeration and toggle hints are port properties, given here to parameters, which hosts read.
    "error: Subject not in domain <${lv2}Port> | $plugin:* | ${lv2}portProperty | ${lv2}enumeration"
    "error: Subject not in domain <${lv2}Port> | $plugin:* | ${lv2}portProperty | ${lv2}toggled"
    # The generator's doap:maintainer and doap:release on the plug-in.
    "error: Subject not in domain <http://usefulinc.com/ns/doap#Project> | $plugin | http://usefulinc.com/ns/doap#maintainer | *"
    "error: Subject not in domain <http://usefulinc.com/ns/doap#Project> | $plugin | http://usefulinc.com/ns/doap#release | *"
    # The UI's extension data and optional feature, which the UI extension does not declare as such.
    "error: Object not in range <${lv2}ExtensionData> | $plugin:UI | ${lv2}extensionData | http://lv2plug.in/ns/extensions/ui#noUserResize"
    "error: Object not in range <${lv2}Feature> | $plugin:UI | ${lv2}optionalFeature | http://lv2plug.in/ns/ext/options#interface"
)

status=0
while IFS= read -r finding; do
    [[ -z "$finding" ]] && continue
    listed=0
    for reason in "${known[@]}"; do
        # shellcheck disable=SC2053
        [[ "$finding" == $reason ]] && listed=1
    done
    ((listed)) || { echo "sord_validate: $finding"; status=1; }
done <<<"$findings"

# A literal of the wrong type (an integer where LV2 wants a float) is reported by the validator
# only in words; none may appear.
if grep -qiE '^error:.*(float|decimal|integer|literal)' <<<"$findings"; then
    echo "sord_validate reports literal types"
    status=1
fi
exit $status

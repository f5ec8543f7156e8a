#!/usr/bin/env bash
# Validates a bundle's LV2 data with the schemas' own validator, against LV2's own definitions (the
# core and its extensions) and the RDF schemas only: the bundles under /usr/lib/lv2 whose manifest
# declares one of those vocabularies. Other plug-ins installed on the machine are not ours to judge
# (their data has faults of its own). Any finding fails.
#
#   lv2-data-check.sh BUNDLE [LV2_FOLDER]   (the folder of installed bundles, /usr/lib/lv2 by default)
set -euo pipefail
bundle="$1"
installed="${2:-/usr/lib/lv2}"
grep -q 'a lv2:Plugin' "$bundle/manifest.ttl" || { echo "no plug-in in $bundle/manifest.ttl"; exit 1; }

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

status=0
while IFS= read -r finding; do
    [[ -z "$finding" ]] && continue
    echo "sord_validate: $finding"
    status=1
done <<<"$findings"

exit $status

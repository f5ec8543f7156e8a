#!/usr/bin/env bash
# Fails when a plug-in binary loads a library that the third-party notices have no section for.
#   linked-libraries.sh NOTICES.txt BINARY...
# The C and C++ runtimes (the system's own, under their runtime exceptions: libc, libstdc++,
# libgcc_s, libatomic) need none.
set -euo pipefail
notices="$1"
shift

# A library's file name -> the name its section carries in the notices.
declare -A section=(
    [librubberband]="Rubber Band Library"
    [libebur128]="libebur128"
    [libcurl]="libcurl"
    [libpng16]="libpng"
    [libjpeg]="libjpeg-turbo"
    [libfreetype]="FreeType"
    [libz]="zlib"
    [libasound]="ALSA library"
    [libsodium]="libsodium"
)
runtime=" libc libm libstdc++ libgcc_s libatomic ld-linux-x86-64 libpthread libdl librt "

faults=0
for binary in "$@"; do
    while IFS= read -r library; do
        stem="${library%%.so*}"
        [[ "$runtime" == *" $stem "* ]] && continue
        name="${section[$stem]:-}"
        # A section starts with a numbered banner line: " 4. Rubber Band Library".
        if [[ -z "$name" ]] || ! grep -qE "^ ?[0-9]+\. ${name}" "$notices"; then
            echo "$(basename "$binary") loads $library, and the notices have no section for it${name:+ (\"$name\")}"
            faults=$((faults + 1))
        fi
    done < <(readelf -d "$binary" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
done

if ((faults)); then
    exit 1
fi
echo "every library the binaries load has its notice"

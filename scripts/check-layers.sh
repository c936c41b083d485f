#!/usr/bin/env bash
# Fails when a lower layer reaches a higher one: a source of a checked target that includes
# (directly or through other headers) a header of a target it does not link, or a GL, GLFW,
# GTK or X11 header without linking those libraries; and when pointbridge-convert links one
# of them.
#
# Usage: check-layers.sh BUILD_DIR CONVERTER_BINARY TARGET=LINKED,LINKED...
# Each rule names a target and every target it links (cmake/LayeringCheck.cmake writes them).
# Reads the include lists from Ninja's dependency log, so the build must be up to date.
set -euo pipefail

build_dir="$1"
converter="$2"
shift 2
source_dir="$(cd "$(dirname "$0")/.." && pwd)"

declare -A allowed=()
for rule in "$@"; do
    allowed["${rule%%=*}"]=" ${rule#*=} "
    allowed["${rule%%=*}"]="${allowed[${rule%%=*}]//,/ }"
done
window_libraries=(OpenGL::GL GLEW::GLEW glfw PkgConfig::GTK3 X11::X11)
window_headers='/(GL|GLFW|X11)/|/gtk-3\.0/|/gdk|/glew'

deps="$(ninja -C "$build_dir" -t deps)"

# Who owns a project header: the library or program that compiles the source of the same name
# (test programs that compile a library's source aside); a header without a source belongs to
# the targets that compile the other sources of its folder.
declare -A owner_of_stem=()
declare -A owners_of_folder=()
while read -r target source; do
    [[ "$target" == *_tests || "$target" == *_benchmark ]] && continue
    owner_of_stem["${source%.*}"]="$target"
    folder="$(dirname "$source")"
    [[ "${owners_of_folder[$folder]:-}" == *" $target "* ]] || owners_of_folder["$folder"]+=" $target "
done < <(awk '
    /^[^ ]/ { target = ""; if (match($1, /CMakeFiles\/[^\/]+\.dir\//)) target = substr($1, RSTART + 11, RLENGTH - 16); first = 1; next }
    first && NF { print target, $1; first = 0 }
' <<<"$deps")

failures=0
report() {
    echo "check-layers: $1" >&2
    failures=$((failures + 1))
}

# Empty when the target may include the header, otherwise the header's owners.
foreign_owner() {
    local target="$1" header="$2" owner owners
    if [[ "$header" == */tests/* ]]; then
        echo "a test"
        return
    fi
    owner="${owner_of_stem[${header%.*}]:-}"
    if [[ -n "$owner" ]]; then
        [[ "${allowed[$target]}" == *" $owner "* ]] || echo "$owner"
        return
    fi
    owners="${owners_of_folder[$(dirname "$header")]:-}"
    for owner in $owners; do
        [[ "${allowed[$target]}" == *" $owner "* ]] && return
    done
    owners="$(echo $owners)"
    echo "${owners:-no target}"
}

links_window_libraries() {
    local library
    for library in "${window_libraries[@]}"; do
        [[ "${allowed[$1]}" == *" $library "* ]] && return 0
    done
    return 1
}

for target in "${!allowed[@]}"; do
    if ! grep -q "CMakeFiles/${target}\.dir/" <<<"$deps"; then
        report "no object of $target in the dependency log of $build_dir; build it first"
    fi
done

declare -A verdicts=()
current_target=""
current_source=""
while IFS= read -r line; do
    if [[ "$line" != " "* ]]; then
        current_target=""
        current_source=""
        if [[ "$line" =~ CMakeFiles/([^/]+)\.dir/ && -n "${allowed[${BASH_REMATCH[1]}]:-}" ]]; then
            current_target="${BASH_REMATCH[1]}"
        fi
        continue
    fi
    [[ -n "$current_target" ]] || continue
    header="${line#"${line%%[! ]*}"}"
    [[ -n "$header" ]] || continue
    if [[ -z "$current_source" ]]; then
        current_source="${header#"$source_dir"/}"
        continue
    fi
    if [[ "$header" == "$source_dir"/* && "$header" != "$build_dir"/* ]]; then
        key="$current_target $header"
        if [[ -z "${verdicts[$key]+set}" ]]; then
            verdicts["$key"]="$(foreign_owner "$current_target" "$header")"
        fi
        if [[ -n "${verdicts[$key]}" ]]; then
            report "$current_source ($current_target) includes ${header#"$source_dir"/} of ${verdicts[$key]}"
        fi
    elif [[ "$header" =~ $window_headers ]] && ! links_window_libraries "$current_target"; then
        report "$current_source ($current_target) includes $header"
    fi
done <<<"$deps"

if ! needed="$(readelf --dynamic "$converter")"; then
    report "cannot read the dynamic section of $converter"
fi
while read -r library; do
    report "pointbridge-convert links $library"
done < <(grep -oE '\[lib(GL|GLX|GLEW|OpenGL|EGL|glfw|gtk|gdk|X11)[^]]*\]' <<<"$needed" | tr -d '[]')

if [[ "$failures" -gt 0 ]]; then
    echo "check-layers: $failures layering fault(s)" >&2
    exit 1
fi
echo "check-layers: ${!allowed[*]} include only what they link"

#!/usr/bin/env bash
# Fails when a lower layer reaches a higher one: a source of engine_base, engine_render,
# pointbridge_core or pointbridge-convert that includes (directly or through other headers) a
# header of a higher target or of GL, GLFW, GTK or X11, or a pointbridge-convert that links
# one of those libraries.
#
# Usage: check-layers.sh BUILD_DIR CONVERTER_BINARY TARGET...
# Checks the named targets (of those above) that the build configured. Reads the include lists from Ninja's dependency log, so the build must be up to date.
set -euo pipefail

build_dir="$1"
converter="$2"
shift 2
checked_targets=("$@")
source_dir="$(cd "$(dirname "$0")/.." && pwd)"

deps="$(ninja -C "$build_dir" -t deps)"

# "object-target source-file" for every object of a library or program.
sources_by_target="$(awk '
    /^[^ ]/ { target = ""; if (match($1, /CMakeFiles\/[^\/]+\.dir\//)) target = substr($1, RSTART + 11, RLENGTH - 16); first = 1; next }
    first && NF { print target, $1; first = 0 }
' <<<"$deps")"

# The target that owns a project header: the target that compiles the source of the same
# name (test programs that compile a library's source aside), otherwise the layer of its folder. Header-only files in engine/base, math and platform
# count as engine_base.
declare -A owner_of_stem=()
while read -r target source; do
    [[ "$target" == *_tests || "$target" == *_benchmark ]] && continue
    owner_of_stem["${source%.*}"]="$target"
done <<<"$sources_by_target"

owner_of_header() {
    local header="$1" relative="${1#"$source_dir"/}"
    if [[ -n "${owner_of_stem[${header%.*}]:-}" ]]; then
        echo "${owner_of_stem[${header%.*}]}"
        return
    fi
    case "$relative" in
        */tests/*) echo tests ;;
        engine/base/* | engine/math/* | engine/platform/*) echo engine_base ;;
        engine/renderer/*) echo engine_render ;;
        engine/2d/*) echo engine_app ;;
        app/core/*) echo pointbridge_core ;;
        app/convert/*) echo pointbridge-convert ;;
        *) echo "higher layer" ;;
    esac
}

# What each checked target may include besides the standard library and its other
# dependencies; GL, window and toolkit headers are refused for all of them but engine_render.
declare -A layers=(
    [engine_base]="engine_base"
    [engine_render]="engine_base engine_render"
    [pointbridge_core]="engine_base pointbridge_core"
    [pointbridge-convert]="engine_base pointbridge_core pointbridge-convert"
)
declare -A allowed=()
for target in "${checked_targets[@]}"; do
    if [[ -z "${layers[$target]:-}" ]]; then
        echo "check-layers: no layer rule for $target" >&2
        exit 2
    fi
    allowed["$target"]="${layers[$target]}"
done
window_headers='/(GL|GLFW|X11)/|/gtk-3\.0/|/gdk|/glew'

failures=0
report() {
    echo "check-layers: $1" >&2
    failures=$((failures + 1))
}

for target in "${!allowed[@]}"; do
    objects="$(grep -c "CMakeFiles/${target}\.dir/" <<<"$deps" || true)"
    if [[ "$objects" -eq 0 ]]; then
        report "no object of $target in the dependency log of $build_dir; build it first"
    fi
done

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
        owner="$(owner_of_header "$header")"
        if [[ " ${allowed[$current_target]} " != *" $owner "* ]]; then
            report "$current_source ($current_target) includes ${header#"$source_dir"/} of $owner"
        fi
    elif [[ "$current_target" != engine_render && "$header" =~ $window_headers ]]; then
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
echo "check-layers: ${checked_targets[*]} keep to their layers"

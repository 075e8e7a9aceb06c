#!/usr/bin/env bash
# Ardour's VST3 scanner must load the bundle and index its one class.
# Exits 77 (reported as skipped) when the scanner is not installed.
set -u
bundle=$1
scanner=""
for dir in /usr/lib/ardour*; do
    [ -x "$dir/ardour-vst3-scanner" ] && scanner="$dir/ardour-vst3-scanner" && libdir=$dir
done
if [ -z "$scanner" ]; then
    echo "ardour-vst3-scanner not found (package ardour)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/Sorvel.vst3"
cp -r "$bundle" "$copy"

export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$scanner" -f -v "$copy" >"$work/out.txt" 2>&1
status=$?
cat "$work/out.txt"
if [ $status -ne 0 ]; then
    echo "scanner failed with status $status"
    exit 1
fi

cache=$(find "$work" -name '*.v3i' | head -n 1)
if [ -z "$cache" ]; then
    echo "scanner wrote no index"
    exit 1
fi
cat "$cache"
fail=0
check() {
    if ! grep -q -- "$1" "$cache"; then
        echo "index lacks: $1"
        fail=1
    fi
}
check 'name="TV Sorvel"'
check 'vendor="Tessivane"'
check 'category="Fx"'
if ! grep -q "Class: 0 'TV Sorvel' 'Audio Module Class'" "$work/out.txt"; then
    echo "scanner did not report the class in category Audio Module Class"
    fail=1
fi
count=$(grep -c '<VST3Info' "$cache")
if [ "$count" -ne 1 ]; then
    echo "expected one indexed class, found $count"
    fail=1
fi
exit $fail

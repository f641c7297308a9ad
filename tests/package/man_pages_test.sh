#!/usr/bin/env bash
# The manual pages render without a warning, and sonvia(1) describes every option the
# help screen lists.
# Usage: man_pages_test.sh SONVIA_PROGRAM
source "$(dirname "$0")/lib.sh"
sonvia=$1
need groff groff-base

for page in "$source_dir"/man/*.1; do
  groff -man -ww -z "$page" 2>"$scratch/warnings" || fail "groff failed on $page"
  [ ! -s "$scratch/warnings" ] || fail "groff warns on $page: $(cat "$scratch/warnings")"
done
if command -v mandoc >/dev/null; then
  mandoc -T lint -W warning "$source_dir"/man/*.1 || fail "mandoc -T lint"
fi

# The help screen (exit code 1) has one line "-X ..." per option; each letter has its
# entry (a .TP paragraph) in the page.
letters=$({ "$sonvia" '-?' || true; } | tr -d '\r' | sed -n 's/^-\(.\) .*/\1/p')
[ -n "$letters" ] || fail "no option lines in the help screen"
while read -r letter; do
  awk -v letter="$letter" 'prev == ".TP" && ($1 == ".B" || $1 == ".BR") && $2 == "\\-" letter { found = 1 }
                           { prev = $1 } END { exit !found }' \
    "$source_dir/man/sonvia.1" || fail "sonvia.1 has no entry for -$letter"
done <<<"$letters"
echo "manual pages: all checks passed"

#!/bin/sh
# The manual page is read by groff with every warning on; any warning fails.
set -eu
page=$1
command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
# The sections a reader looks for, and no placeholder left unfilled.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page" || { echo "no section $section"; exit 1; }
done
if grep -n '@[A-Z_]*@' "$page"; then exit 1; fi
# Every key of korvelin.ini, given after the page, has its own entry.
shift
for key in "$@"; do
  grep -qx "\.B $key" "$page" || { echo "the key $key of korvelin.ini is not described"; exit 1; }
done
exit 0

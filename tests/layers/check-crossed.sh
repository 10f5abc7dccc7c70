#!/usr/bin/env bash
# Every folder below CROSSED is a small source tree that crosses the layers in one way: the layer
# check must refuse each of them and name the file that crosses. The real tree must pass.
#
#   check-crossed.sh CHECK CROSSED ARCHITECTURE_PAGE SOURCE_ROOT
set -u
check=$1
crossed=$2
page=$3
root=$4
failed=0

if ! output=$(bash "$check" "$root" "$page"); then
  echo "the real tree does not pass:"
  echo "$output"
  failed=1
fi
for tree in "$crossed"/*/; do
  name=$(basename "$tree")
  crossing=$(cd "$tree" && find . -type f | sed 's|^\./||')
  if output=$(bash "$check" "${tree%/}" "$page"); then
    echo "$name: not refused"
    failed=1
  elif [[ $output != *"$crossing"* ]]; then
    echo "$name: refused without naming $crossing:"
    echo "$output"
    failed=1
  fi
done
exit "$failed"

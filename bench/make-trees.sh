#!/usr/bin/env bash
# Writes the deterministic benchmark trees outside the repository.
#
#   bench/make-trees.sh [DIR]         "big", "many" and "mixed" below DIR (about 6.8 GiB)
#   bench/make-trees.sh scale [DIR]   "scale": 1,000,000 files in 100,000 directories (about 1 GiB
#                                     of data, about 4.5 GiB on disk with 4 KiB blocks)
#
# DIR defaults to /tmp/korvelin-trees. A tree that is complete (DIR/KIND.done written by an
# earlier call of the same generator) is left as it is. The generator is built into
# ${BUILD_DIR:-build} when it is missing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$repo/build}
case "$build_dir" in /*) ;; *) build_dir=$repo/$build_dir ;; esac

kinds=(big many mixed)
if [ "${1:-}" = "scale" ]; then
  kinds=(scale)
  shift
fi
dir=${1:-/tmp/korvelin-trees}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)
case "$dir/" in
  "$repo"/*) echo "make-trees: $dir is inside the repository; choose a directory outside it" >&2; exit 2 ;;
esac

generator=$build_dir/bench/korvelin-make-tree
if [ ! -x "$generator" ]; then
  cmake -S "$repo" -B "$build_dir" -G Ninja >/dev/null
  cmake --build "$build_dir" --target korvelin-make-tree >/dev/null
fi
stamp=$(sha1sum "$repo/bench/make_tree.cpp" | cut -c1-12)

# Bytes and files still to write, against the free space and inodes of DIR's file system.
need_bytes=0
need_files=0
todo=()
for kind in "${kinds[@]}"; do
  if [ -f "$dir/$kind.done" ] && [ "$(cat "$dir/$kind.done")" = "$stamp" ]; then
    echo "$kind: complete in $dir/$kind"
    continue
  fi
  todo+=("$kind")
  line=$("$generator" "$kind" "$dir/$kind" --dry-run)
  bytes=$(sed -E 's/.* ([0-9]+) bytes .*/\1/' <<<"$line")
  files=$(sed -E 's/^[a-z]+: ([0-9]+) files.*/\1/' <<<"$line")
  # Every file takes at least one 4 KiB block.
  need_bytes=$((need_bytes + bytes + files * 4096))
  need_files=$((need_files + files + 200000))
done
((${#todo[@]} > 0)) || exit 0

free_bytes=$(($(df -P -k "$dir" | awk 'NR == 2 { print $4 }') * 1024))
free_inodes=$(df -P -i "$dir" | awk 'NR == 2 { print $4 }')
if ((need_bytes * 11 / 10 > free_bytes)); then
  echo "make-trees: need about $((need_bytes / 1048576)) MiB in $dir, only $((free_bytes / 1048576)) MiB free" >&2
  exit 1
fi
if [[ "$free_inodes" =~ ^[0-9]+$ ]] && ((need_files > free_inodes)); then
  echo "make-trees: need about $need_files inodes in $dir, only $free_inodes free" >&2
  exit 1
fi

for kind in "${todo[@]}"; do
  rm -f "$dir/$kind.done"
  start=$(date +%s)
  "$generator" "$kind" "$dir/$kind"
  echo "$stamp" >"$dir/$kind.done"
  echo "$kind: written in $(($(date +%s) - start)) s"
done

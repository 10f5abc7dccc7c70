#!/usr/bin/env bash
# Checks the include graph of the program against the table of layers in the architecture page:
# every #include "folder/Header.h" of a file in a folder of the table must name a header of the
# same folder or of a folder in that row's "May use" column ("everything below": every folder of
# a later row; `platform/`: every platform folder). Above platform/, a file includes only headers
# of the C++ standard library besides the program's own; Qt headers are included only in
# platform/renderers/qt. And the storage mode (StorageMode, OneFile, EveryPath) is named in the
# engine only by its two stores, as the mode is chosen where the store is made.
#
#   check-layers.sh SOURCE_ROOT ARCHITECTURE_PAGE
set -u
root=$1
page=$2
failed=0

# ---- The table: "folder|allowed folder allowed folder ..." per row, in the page's order.
rows=$(awk -F'|' '
  /^## Layers and folders/ { inside = 1; next }
  inside && /^## / { exit }
  inside && /^\| *`/ {
    folder = $2; gsub(/[ `]/, "", folder); sub(/\/$/, "", folder)
    print folder "|" $4
  }' "$page")
if [ -z "$rows" ]; then
  echo "no table of layers in $page"
  exit 1
fi
mapfile -t row_lines <<<"$rows"
folders=()
for line in "${row_lines[@]}"; do folders+=("${line%%|*}"); done

declare -A allowed
for ((i = 0; i < ${#row_lines[@]}; ++i)); do
  folder=${folders[i]}
  uses=${row_lines[i]#*|}
  list=" $folder "
  if [[ $uses == *"everything below"* ]]; then
    for ((j = i + 1; j < ${#folders[@]}; ++j)); do list+="${folders[j]} "; done
  fi
  # shellcheck disable=SC2016  # the backquotes are the page's, not the shell's
  for used in $(grep -oE '`[a-z/]+`' <<<"$uses" | tr -d '`'); do
    used=${used%/}
    if [ "$used" = platform ]; then
      for other in "${folders[@]}"; do [[ $other == platform/* ]] && list+="$other "; done
    else
      list+="$used "
    fi
  done
  allowed[$folder]=$list
done

# The table folder a path lies in (the longest folder that begins it), or "" for none.
folder_of() {
  local path=$1 best="" folder
  for folder in "${folders[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
  done
  echo "$best"
}

# The headers of the C++ standard library (C++20).
standard=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version "
standard=$(tr -s ' \n' ' ' <<<"$standard")

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
while IFS= read -r file; do
  relative=${file#"$root"/}
  layer=$(folder_of "$relative")
  [ -n "$layer" ] || continue
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    [[ $line =~ $include_line ]] || continue
    kind=${BASH_REMATCH[1]}
    header=${BASH_REMATCH[2]}
    where="$relative:$number: ${line#"${line%%#*}"}"
    if [ "$kind" = '"' ]; then
      target=$(folder_of "$header")
      if [ -z "$target" ]; then
        echo "$where: not a header of a folder of the table"
        failed=1
      elif [[ ${allowed[$layer]} != *" $target "* ]]; then
        echo "$where: $layer/ may not use $target/"
        failed=1
      fi
    elif [[ $layer != platform/* ]]; then
      if [[ $standard != *" $header "* ]]; then
        echo "$where: above platform/ only standard C++ headers are included"
        failed=1
      fi
    elif [[ $header == Q* && $relative != platform/renderers/qt/* ]]; then
      echo "$where: Qt is used only in platform/renderers/qt"
      failed=1
    fi
  done <"$file"
done < <(for folder in "${folders[@]}"; do
           [ -d "$root/$folder" ] && find "$root/$folder" \( -name '*.h' -o -name '*.cpp' \) -type f
         done | sort -u)

# The storage mode is chosen once, where the store is made.
if [ -d "$root/engine" ]; then
  found=$(grep -nwE 'StorageMode|OneFile|EveryPath' -r "$root/engine" --include='*.h' --include='*.cpp' |
    grep -vE '/(EveryPathStore|OneFileStore)\.(h|cpp):')
  if [ -n "$found" ]; then
    echo "storage-mode branch in the engine outside the two stores:"
    echo "$found"
    failed=1
  fi
fi

exit "$failed"

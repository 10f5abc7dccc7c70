#!/bin/sh
# The desktop wrapper makes the data directory, changes into it and starts the program with the
# arguments given. The program is replaced by a stand-in that reports where it runs.
set -eu
wrapper=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cat >"$work/stand-in" <<'STANDIN'
#!/bin/sh
pwd
for argument in "$@"; do echo "argument: $argument"; done
STANDIN
chmod +x "$work/stand-in"
grep -q "exec \"$program\" \"\$@\"" "$wrapper" || fail "the wrapper does not start $program"
sed "s#exec \"$program\"#exec \"$work/stand-in\"#" "$wrapper" >"$work/wrapper"

# XDG_DATA_HOME when it is an absolute path; the freedesktop default when unset, empty or
# relative (the XDG base directory rules ignore a relative one).
run() {  # EXPECTED_DIRECTORY, then the environment for the wrapper
  expected=$1
  shift
  output=$(cd "$work" && env -i PATH="$PATH" "$@" sh "$work/wrapper" "Daily Run" -a) || fail "wrapper failed"
  [ "$output" = "$(printf '%s\nargument: Daily Run\nargument: -a' "$expected")" ] ||
    fail "expected to start in $expected, got: $output"
  [ -d "$expected" ] || fail "$expected was not made"
  [ "$(stat -c %a "$expected")" = 700 ] || fail "$expected is not private"
}
mkdir -p "$work/home" "$work/data"
run "$work/home/.local/share/korvelin" HOME="$work/home"
run "$work/home/.local/share/korvelin" HOME="$work/home" XDG_DATA_HOME=
run "$work/home/.local/share/korvelin" HOME="$work/home" XDG_DATA_HOME=relative/data
run "$work/data/korvelin" HOME="$work/home" XDG_DATA_HOME="$work/data"
[ ! -e "$work/relative" ] || fail "a relative XDG_DATA_HOME was used"

# A data directory that cannot be made stops the wrapper instead of starting elsewhere.
touch "$work/blocked"
if (cd "$work" && env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/blocked" \
  sh "$work/wrapper" >/dev/null 2>&1); then
  fail "the wrapper started although its directory could not be made"
fi
exit 0

#!/bin/sh
# The template units, checked by systemd-analyze as an instance for the default profile, for the
# system and for a user. The program path is the configured install path; for the check it is
# pointed at the program of the build, since systemd also checks that the program exists.
set -eu
generated=$1
installed_program=$2
built_program=$3
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "$*"; exit 1; }

for kind in system user; do
  service=$generated/$kind/korvelin@.service
  timer=$generated/$kind/korvelin@.timer
  grep -qx "ExecStart=$installed_program %i -a" "$service" || fail "$kind: ExecStart is not the installed program"
  grep -qx "Type=oneshot" "$service" || fail "$kind: not a oneshot service"
  grep -qx "Persistent=true" "$timer" || fail "$kind: the timer is not persistent"
  grep -q "^SuccessExitStatus" "$service" && fail "$kind: exit statuses 1 and 2 must mark the unit failed"
  mkdir -p "$work/$kind"
  sed "s#^ExecStart=$installed_program #ExecStart=$built_program #" "$service" \
    >"$work/$kind/korvelin@KORVELIN.service"
  cp "$timer" "$work/$kind/korvelin@KORVELIN.timer"
done
grep -qx "StateDirectory=korvelin" "$generated/system/korvelin@.service" || fail "system: no state directory"
grep -qx "WorkingDirectory=/var/lib/korvelin" "$generated/system/korvelin@.service" ||
  fail "system: not working in /var/lib/korvelin"
grep -qx "WorkingDirectory=-%h/.local/share/korvelin" "$generated/user/korvelin@.service" ||
  fail "user: not working in ~/.local/share/korvelin"

# systemd-analyze reports problems on standard error but may still end with 0.
report=$(systemd-analyze verify --man=no "$work/system/korvelin@KORVELIN.service" \
  "$work/system/korvelin@KORVELIN.timer" 2>&1) || fail "system: $report"
[ -z "$report" ] || fail "system: $report"
mkdir -m 0700 "$work/runtime"
report=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify --man=no \
  "$work/user/korvelin@KORVELIN.service" "$work/user/korvelin@KORVELIN.timer" 2>&1) ||
  fail "user: $report"
[ -z "$report" ] || fail "user: $report"
exit 0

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
for kind in system user; do
  grep -qx "UnsetEnvironment=DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM" "$generated/$kind/korvelin@.service" ||
    fail "$kind: a display of the manager's environment would reach the run"
done
# The read-only template: a user of its own with the right to read, its own state directory,
# the whole file system read-only.
readonly_unit=$generated/system/korvelin-readonly@.service
for line in "ExecStart=$installed_program %i -a" DynamicUser=yes ProtectSystem=strict \
  AmbientCapabilities=CAP_DAC_READ_SEARCH CapabilityBoundingSet=CAP_DAC_READ_SEARCH \
  StateDirectory=korvelin-readonly WorkingDirectory=/var/lib/korvelin-readonly; do
  grep -qx "$line" "$readonly_unit" || fail "read-only: no $line"
done
sed "s#^ExecStart=$installed_program #ExecStart=$built_program #" "$readonly_unit" \
  >"$work/system/korvelin-readonly@KORVELIN.service"
cp "$generated/system/korvelin-readonly@.timer" "$work/system/korvelin-readonly@KORVELIN.timer"
grep -qx "RandomizedDelaySec=1h" "$generated/system/korvelin@.timer" || fail "the timer has no randomized delay"
grep -q "^OnCalendar=\*-\*-\* 0[1-5]:" "$generated/system/korvelin@.timer" || fail "the timer does not start early in the morning"

# The sandboxes' exposure as systemd rates it (0 safe to 10 unsafe).
exposure() {
  systemd-analyze security --offline=yes "$1" 2>&1 |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p'
}
for pair in "korvelin@KORVELIN.service 5.0" "korvelin-readonly@KORVELIN.service 3.0"; do
  set -- $pair
  level=$(exposure "$work/system/$1")
  [ -n "$level" ] || fail "no exposure level for $1"
  awk -v level="$level" -v most="$2" 'BEGIN { exit !(level <= most) }' || fail "$1: exposure $level is above $2"
done

# systemd-analyze reports problems on standard error but may still end with 0.
report=$(systemd-analyze verify --man=no "$work/system/korvelin@KORVELIN.service" \
  "$work/system/korvelin@KORVELIN.timer" "$work/system/korvelin-readonly@KORVELIN.service" \
  "$work/system/korvelin-readonly@KORVELIN.timer" 2>&1) || fail "system: $report"
[ -z "$report" ] || fail "system: $report"
mkdir -m 0700 "$work/runtime"
report=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify --man=no \
  "$work/user/korvelin@KORVELIN.service" "$work/user/korvelin@KORVELIN.timer" 2>&1) ||
  fail "user: $report"
[ -z "$report" ] || fail "user: $report"
exit 0

#!/bin/sh
# The command line of a desktop program: --help and --version answer on stdout
# with exit code 0, without a display; an unknown option gives the usage line on
# stderr and exit code 2, and no window.
# Usage: start_arguments_test.sh PROGRAM NAME
program=$1
name=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$program" --help) || fail "--help: exit code $?"
printf '%s\n' "$out" | head -n 1 | grep -q "^használat: $name \[--help\] \[--version\] \[DOKUMENTUM.xml\]$" ||
  fail "--help: $out"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$program" --version) || fail "--version: exit code $?"
printf '%s\n' "$out" | grep -Eq "^$name [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$" || fail "--version: $out"

err=$("$program" --nincs-ilyen 2>&1 >/dev/null)
code=$?
[ "$code" -eq 2 ] || fail "unknown option: exit code $code"
printf '%s\n' "$err" | grep -qx "$name: ismeretlen kapcsoló: --nincs-ilyen" || fail "unknown option: $err"
printf '%s\n' "$err" | grep -q "^használat: $name " || fail "unknown option: $err"
echo ok

#!/bin/sh
# The program as a caller sees it: exit codes (-1 is 255) and the streams they go with.
# Usage: cimenroll_program_test.sh <cimenroll>
set -u
program=$1
failures=0
check() { # name expected-code actual-code
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: exit code $3, expected $2"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

"$program" --help >/dev/null 2>&1; check help 0 $?
"$program" --version | grep -qx 'Version 2.13.0'; check version 0 $?
"$program" -v >/dev/null 2>&1; check "missing arguments" 1 $?
# Port 1 on the loopback address: nothing listens there.
err=$(QV_CIMSERVER_PORT=1 "$program" -f /nonexistent/reg.conf 2>&1 >/dev/null); code=$?
check "no CIM server" 255 $code
[ "$err" = "Cannot connect to CIM Server; CIM Server may not be running." ] || {
  echo "FAIL no CIM server: message '$err'"; failures=$((failures + 1)); }
exit $failures

#!/usr/bin/env bash
# Builds the release form and starts the CIM host with the raw SMBIOS table provider: prints every
# QvoLMR_RawSMBIOSTable instance (from this machine's SMBIOS table where it can be read, else from
# the shipped sample server table), then one instance fetched by its Handle.
# Then the record log provider: every Windows_RecordLog and Windows_LogEntry of the sample event logs.
#   scripts/run.sh [--format xml]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target cimhost_program cmpirawsmbios >/dev/null

bin=build/release/bin/cimhost
provider=build/release/lib/libcmpirawsmbios.so
sample=platform/instrenvelope/data/sample-server.smbios
# The class definition the build makes from the class declaration (QvoLMR_RawSMBIOSTable.mof).
classes=build/release/classes/cmpirawsmbios-classes.json

# The provider library finds its SMBIOS source itself: QV_SMBIOS_TABLE if set, else the machine's
# own table, else the fallback.
export QV_SMBIOS_FALLBACK="${QV_SMBIOS_FALLBACK:-$PWD/$sample}"
if [ -n "${QV_SMBIOS_TABLE:-}" ]; then
  echo "SMBIOS source: $QV_SMBIOS_TABLE" >&2
elif [ -r /sys/firmware/dmi/tables/DMI ]; then
  echo "SMBIOS source: this machine's table (/sys/firmware/dmi/tables/DMI)" >&2
else
  echo "SMBIOS source: the machine's table cannot be read here; using the sample $QV_SMBIOS_FALLBACK" >&2
fi

host=("$bin" --classes "$classes" --provider "RawSmBiosProvider=$provider" --namespace root/qvorq "$@")

echo "== enumerate-instances QvoLMR_RawSMBIOSTable"
"${host[@]}" enumerate-instances QvoLMR_RawSMBIOSTable

handle=$("${host[@]}" --format text enumerate-instance-names QvoLMR_RawSMBIOSTable | sed -n 's/.*Handle=\([0-9]*\).*/\1/p' | head -n 1)
if [ -z "$handle" ]; then
  echo "no SMBIOS structure to fetch by Handle" >&2
  exit 1
fi
echo "== get-instance QvoLMR_RawSMBIOSTable Handle=$handle"
"${host[@]}" get-instance QvoLMR_RawSMBIOSTable "Handle=$handle"

# Record logs (cmpirecordlog): the event logs of the sample registry
# (providers/recordlog/data/sample-eventlog.json, read by the Windows API stand-in), their log files
# made here at the sizes the MaxNumberOfRecords estimate reads, and log entries served to the
# provider's up-calls as fixtures of the CIM host.
cmake --build --preset release -j "$jobs" --target cmpirecordlog recordlog_sample >/dev/null
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
truncate -s 1118208 "$logs/Application.evt"
truncate -s 69632 "$logs/System.evt"
truncate -s 4096 "$logs/Hardware.evt"
export QV_EVENTLOG_DIR="$logs" QV_EVENTLOG_SETUP="$PWD/providers/recordlog/data/sample-eventlog.json"
recordlog=("$bin" --classes build/release/classes/recordlog-sample.json
  --provider "CompositeRecordLogProvider=build/release/lib/libcmpirecordlog.so" --namespace root/qvorq "$@")
for class in Windows_RecordLog Windows_LogEntry; do
  echo "== enumerate-instances $class"
  "${recordlog[@]}" enumerate-instances "$class"
done

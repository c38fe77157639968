#!/usr/bin/env bash
# Builds the release form and starts the CIM host with the raw SMBIOS table provider: prints every
# QvoLMR_RawSMBIOSTable instance (from this machine's SMBIOS table where it can be read, else from
# the shipped sample server table), then one instance fetched by its Handle.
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

# The fabric failover indication provider: a subscription to QvoLMR_ZarnFailoverAdapter over a
# computer system whose UUID is cached in the agent's data folder (a fresh one here); the second
# run sees the system board replaced (a new UUID) and prints the one indication raised.
cmake --build --preset release -j "$jobs" --target cimhost_program cmpizarnfailover >/dev/null
failover_data=$(mktemp -d)
trap 'rm -rf "$failover_data"' EXIT
failover=("$bin" --classes build/release/classes/cmpizarnfailover-classes.json
          --provider ZarnFailoverAdapterProvider=build/release/lib/libcmpizarnfailover.so --namespace root/qvorq)
for system in computer-system computer-system-replaced; do
  echo "== watch-indications QvoLMR_ZarnFailoverAdapter ($system.json)"
  QV_DATA_DIR="$failover_data" "${failover[@]}" --classes "providers/zarnfailover/data/$system.json" \
    "$@" watch-indications QvoLMR_ZarnFailoverAdapter --seconds 0
  echo "cached UUID: $(cat "$failover_data/chuuid_cache.dat")"
done

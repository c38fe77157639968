#!/usr/bin/env bash
# Builds the release form and serves each provider through the CIM host, one block each below:
# raw SMBIOS tables (this machine's table, else the shipped sample), the service-processor
# configuration providers, identification lights, component health, fabric failover indications
# and record logs, each over its sample data.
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

# ---- Service-processor configuration (cmpispcfg) ---------------------------------------------
# Over the sample tree (the service processor, three accounts, an alert configuration) and two
# fixture computer systems: the accounts, the alert service and the management service, one
# RequestStateChange, one modification of an account, one associators and one references request.
cmake --build --preset release -j "$jobs" --target cmpispcfg >/dev/null
spcfg=("$bin" --classes build/release/classes/cmpispcfg-classes.json
       --classes providers/spcfg/data/computer-systems.json --namespace root/qvorq "$@")
for name in SPUserConfigProvider SPAlertConfigProvider MgmtHwMgmtServiceProvider MgmtHwCSAcOnSystemProvider \
            MgmtHwSrvAvlToElmtProvider MgmtHwAcSrvcAfctElementProvider; do
  spcfg+=(--provider "$name=build/release/lib/libcmpispcfg.so")
done
operator=(CreationClassName=Qvox_MgmtHwAccount SystemCreationClassName=CIM_Account SystemName=BMC:-1 Name=OPERATOR)
export QV_INSTRUMENTATION_TREE="$PWD/providers/spcfg/data/spcfg-tree.json" QV_SMBIOS_TABLE=none

for class in Qvox_MgmtHwAccount Qvox_MgmtHwOOBAlertService Qvox_MgmtHwManagementService; do
  echo "== enumerate-instances $class"
  "${spcfg[@]}" enumerate-instances "$class"
done
echo "== invoke-method Qvox_MgmtHwAccount RequestStateChange (enable OPERATOR)"
"${spcfg[@]}" invoke-method Qvox_MgmtHwAccount RequestStateChange "${operator[@]}" --arg RequestedState:uint16=2
echo "== modify-instance Qvox_MgmtHwAccount OPERATOR (UserID 7, Authority 4)"
"${spcfg[@]}" modify-instance Qvox_MgmtHwAccount "${operator[@]}" --set UserID=7 --set EnabledState=2 --set Authority=4
echo "modified"
echo "== associators of account OPERATOR through Qvo_MgmtHwComputerSystemAccountOnSystem"
"${spcfg[@]}" associators Qvox_MgmtHwAccount "${operator[@]}" --assoc-class Qvo_MgmtHwComputerSystemAccountOnSystem
echo "== references of computer system server-01 through Qvo_MgmtHwComputerSystemAccountOnSystem"
"${spcfg[@]}" references Qvox_MgmtHwComputerSystem CreationClassName=Qvox_MgmtHwComputerSystem Name=server-01 \
  --result-class Qvo_MgmtHwComputerSystemAccountOnSystem

# ---- Identification lights (cmpibluelight) ------------------------------------------------------
# Identification lights: one process lists them, sets the first and shows the light nodes' state
# before and after (the tree keeps written values for the life of the process only).
cmake --build --preset release -j "$jobs" --target bluelight_run cmpibluelight >/dev/null
echo
QV_INSTRUMENTATION_TREE="$PWD/platform/instrenvelope/data/sample-tree.json" \
  build/release/bin/bluelight_run build/release/classes/cmpibluelight-classes.json \
  providers/bluelight/data/sample-lights.json build/release/lib/libcmpibluelight.so

# ---- Component health (cmpihealth, cmpihoxhealth) -----------------------------------------------
# The component health providers over the sample component instances (providers/health/sample/):
# every health instance of each.
cmake --build --preset release -j "$jobs" --target cmpihealth cmpihoxhealth >/dev/null
for health in "HealthProvider cmpihealth QvoLMR_ComponentHealth root/qvorq" \
              "HoxHealthProvider cmpihoxhealth QvoRQ_HoxHealth root/qvose"; do
  read -r name library class ns <<<"$health"
  echo "== enumerate-instances $class"
  "$bin" --classes "build/release/classes/$library-sample.json" --provider "$name=build/release/lib/lib$library.so" \
    --namespace "$ns" "$@" enumerate-instances "$class"
done

# ---- Fabric failover indications (cmpizarnfailover) --------------------------------------------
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

# ---- Record logs (cmpirecordlog) ----------------------------------------------------------------
# Record logs (cmpirecordlog): the event logs of the sample registry
# (providers/recordlog/data/sample-eventlog.json, read by the Windows API stand-in), their log files
# made here at the sizes the MaxNumberOfRecords estimate reads, and log entries served to the
# provider's up-calls as fixtures of the CIM host.
cmake --build --preset release -j "$jobs" --target cmpirecordlog recordlog_sample >/dev/null
logs=$(mktemp -d)
trap 'rm -rf "$failover_data" "$logs"' EXIT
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

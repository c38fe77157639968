# The Windows binaries and what each must offer: one line per deliverable.
#   qv_windows_binary(<target> [EXPORTS <plain names>...] [IMPORTS <dlls bound at load>...]
#                     [ORDINAL_IMPORTS <dlls imported from by ordinal>...] [GUI|CONSOLE])
# The check (test windows_exports) runs on every build of the Windows form: each listed binary that
# the build makes must be a PE32 file in the 32-bit form (PE32+ in the 64-bit test build) with
# these exports under their undecorated names. Lines of deliverables not built yet are reported
# and passed over.

# Instrumentation node model and plug-in services: exported classes (mangled names, not listed).
qv_windows_binary(mnodelib)
qv_windows_binary(cnodelib)
qv_windows_binary(fpservices)

# Functional plug-ins: the plug-in loader finds each through OpenFP.
qv_windows_binary(fp0002driver EXPORTS OpenFP)
qv_windows_binary(fp0000computer EXPORTS OpenFP)
qv_windows_binary(fp0000root EXPORTS OpenFP)
qv_windows_binary(fp0001chassis EXPORTS OpenFP)
qv_windows_binary(fp0001operatingsystem EXPORTS OpenFP)
qv_windows_binary(fp0002application EXPORTS OpenFP)
qv_windows_binary(fp0002bios EXPORTS OpenFP)
qv_windows_binary(fp0002bluelight EXPORTS OpenFP)
qv_windows_binary(fp0002bmc EXPORTS OpenFP)
qv_windows_binary(fp0002bmcuser EXPORTS OpenFP)
qv_windows_binary(fp0002connector EXPORTS OpenFP)
qv_windows_binary(fp0002diskcontroller EXPORTS OpenFP)
qv_windows_binary(fp0002drive EXPORTS OpenFP)
qv_windows_binary(fp0002drivesensor EXPORTS OpenFP)
qv_windows_binary(fp0002group EXPORTS OpenFP)
qv_windows_binary(fp0002helmaralertconfig EXPORTS OpenFP)
qv_windows_binary(fp0002networkcontroller EXPORTS OpenFP)
qv_windows_binary(fp0002planar EXPORTS OpenFP)
qv_windows_binary(fp0002scalablepartition EXPORTS OpenFP)
qv_windows_binary(fp0002scalablesystem EXPORTS OpenFP)
qv_windows_binary(fp0002slot EXPORTS OpenFP)
qv_windows_binary(fp0002smbiosdata EXPORTS OpenFP)
qv_windows_binary(fp0002smbiostable EXPORTS OpenFP)
qv_windows_binary(fp0002user EXPORTS OpenFP)
qv_windows_binary(fp0002vintra EXPORTS OpenFP)
qv_windows_binary(fp0003cpu EXPORTS OpenFP)
qv_windows_binary(fp0003dimm EXPORTS OpenFP)
qv_windows_binary(fp0003firmware EXPORTS OpenFP)
qv_windows_binary(fp0003log EXPORTS OpenFP)
qv_windows_binary(fp0003networkport EXPORTS OpenFP)
qv_windows_binary(fp0003partition EXPORTS OpenFP)
qv_windows_binary(fp0003voltagesensor EXPORTS OpenFP)
qv_windows_binary(fp0004cache EXPORTS OpenFP)
qv_windows_binary(fp0004cpucore EXPORTS OpenFP)
qv_windows_binary(fp0004logentry EXPORTS OpenFP)
qv_windows_binary(fp0004networkipconfig EXPORTS OpenFP)
qv_windows_binary(fp0004omen EXPORTS OpenFP)
qv_windows_binary(fp0004powersupply EXPORTS OpenFP)
qv_windows_binary(fp0004temperaturesensor EXPORTS OpenFP)
qv_windows_binary(fp0005omensensor EXPORTS OpenFP)
qv_windows_binary(fp0006fan EXPORTS OpenFP)
qv_windows_binary(fp0006kob EXPORTS OpenFP)

# CMPI providers: one factory export per provider name and interface kind.
qv_windows_binary(cmpispcfg EXPORTS
  SPUserConfigProvider_Create_InstanceMI SPUserConfigProvider_Create_MethodMI
  SPAlertConfigProvider_Create_InstanceMI SPAlertConfigProvider_Create_MethodMI
  MgmtHwMgmtServiceProvider_Create_InstanceMI
  MgmtHwCSAcOnSystemProvider_Create_InstanceMI MgmtHwCSAcOnSystemProvider_Create_AssociationMI
  MgmtHwSrvAvlToElmtProvider_Create_InstanceMI MgmtHwSrvAvlToElmtProvider_Create_AssociationMI
  MgmtHwAcSrvcAfctElementProvider_Create_InstanceMI MgmtHwAcSrvcAfctElementProvider_Create_AssociationMI)
qv_windows_binary(cmpirawsmbios EXPORTS RawSmBiosProvider_Create_InstanceMI)
qv_windows_binary(cmpibluelight EXPORTS
  CompositeBlueLightProvider_Create_InstanceMI CompositeBlueLightProvider_Create_MethodMI)
qv_windows_binary(cmpihoxhealth EXPORTS HoxHealthProvider_Create_InstanceMI)
qv_windows_binary(cmpihealth EXPORTS HealthProvider_Create_InstanceMI)
qv_windows_binary(cmpirecordlog EXPORTS
  CompositeRecordLogProvider_Create_InstanceMI CompositeRecordLogProvider_Create_MethodMI)
qv_windows_binary(cmpizarnfailover EXPORTS ZarnFailoverAdapterProvider_Create_IndicationMI)

# CIM object file store: exported classes.
qv_windows_binary(cimstorelib)

# Tools.
qv_windows_binary(cimenroll CONSOLE)
qv_windows_binary(cimsrvsetup EXPORTS ConfigureServer GetServerName)
qv_windows_binary(msicondtool GUI IMPORTS user32.dll ORDINAL_IMPORTS msi.dll)

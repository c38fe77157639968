// The shared vocabulary of the instrumentation tree: node kinds, as the functional plug-ins
// register them, and the identifiers of the node properties that the providers read and write.
#ifndef INSTRENVELOPE_NODELEXICON_H
#define INSTRENVELOPE_NODELEXICON_H

// X(name, value): every node kind, once.
#define RQ_NODELEXICON_NODE_TYPES(X)                                                                                   \
    X(Chassis, 1)                                                                                                      \
    X(BIOS, 2)                                                                                                         \
    X(Firmware, 3)                                                                                                     \
    X(Cpu, 4)                                                                                                          \
    X(Drive, 11)                                                                                                       \
    X(NetworkPort, 12)                                                                                                 \
    X(Bmc, 13)                                                                                                         \
    X(OperatingSystem, 17)                                                                                             \
    X(Dimm, 19)                                                                                                        \
    X(Fan, 20)                                                                                                         \
    X(VoltageSensor, 21)                                                                                               \
    X(TemperatureSensor, 22)                                                                                           \
    X(Omen, 24)                                                                                                        \
    X(PowerSupply, 25)                                                                                                 \
    X(BlueLight, 26)                                                                                                   \
    X(NetworkIPConfig, 29)                                                                                             \
    X(Cache, 31)                                                                                                       \
    X(Log, 35)                                                                                                         \
    X(Vintra, 36)                                                                                                      \
    X(Computer, 40)                                                                                                    \
    X(Planar, 41)                                                                                                      \
    X(CpuCore, 42)                                                                                                     \
    X(Application, 43)                                                                                                 \
    X(Driver, 44)                                                                                                      \
    X(Partition, 45)                                                                                                   \
    X(User, 46)                                                                                                        \
    X(LogEntry, 47)                                                                                                    \
    X(OmenSensor, 48)                                                                                                  \
    X(NetworkController, 49)                                                                                           \
    X(DiskController, 50)                                                                                              \
    X(Group, 51)                                                                                                       \
    X(HelmarAlertConfig, 52)                                                                                           \
    X(Kob, 53)                                                                                                         \
    X(SmbiosData, 54)                                                                                                  \
    X(SmbiosTable, 55)                                                                                                 \
    X(ScalablePartition, 57)                                                                                           \
    X(ScalableSystem, 58)                                                                                              \
    X(Root, 59)                                                                                                        \
    X(Slot, 62)                                                                                                        \
    X(Connector, 70)                                                                                                   \
    X(BMCUser, 71)                                                                                                     \
    X(DriveSensor, 72)

// X(name, value): every property identifier, once.
#define RQ_NODELEXICON_PROPERTIES(X)                                                                                   \
    X(AlarmState, 1)                                                                                                   \
    X(Name, 89)                                                                                                        \
    X(UserID, 108)                                                                                                     \
    X(Status, 123)                                                                                                     \
    X(DestinationAddress, 168)                                                                                         \
    X(AlertType, 169)                                                                                                  \
    X(DestinationType, 170)                                                                                            \
    X(StructureLength, 176)                                                                                            \
    X(Type, 177)                                                                                                       \
    X(Handle, 178)                                                                                                     \
    X(StringTable, 179)                                                                                                \
    X(DataTable, 180)                                                                                                  \
    X(NumberOfString, 181)                                                                                             \
    X(Authority, 308)                                                                                                  \
    X(OtherAuthorityDescription, 309)                                                                                  \
    X(CustomAuthorityBitmap, 310)

namespace RQ {
namespace NodeLexicon {

// Turns each X(name, value) entry into "name = value," so both enums below carry exactly the
// listed numbers, gaps included: X(SmbiosTable, 55) becomes SmbiosTable = 55, which is the plain
// number a plug-in registers. The trailing comma after the last entry is allowed in an enumerator
// list. The macro is undefined right after the two enums, so the helper name does not reach files
// that include this header.
#define RQ_NODELEXICON_ENUMERATOR(name, value) name = value,

// Written NodeType::SmbiosTable; converts to the plain number that the plug-ins register.
enum NodeType : unsigned { RQ_NODELEXICON_NODE_TYPES(RQ_NODELEXICON_ENUMERATOR) };

// Written Properties::Handle.
enum Properties : unsigned { RQ_NODELEXICON_PROPERTIES(RQ_NODELEXICON_ENUMERATOR) };

#undef RQ_NODELEXICON_ENUMERATOR

} // namespace NodeLexicon
} // namespace RQ

#endif

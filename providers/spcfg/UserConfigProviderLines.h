// The fixed log lines of the account provider's interface entries (source unit
// "UserConfigProvider"). They belong to the log format, not to where the trace points sit in the
// source: log readers find an event by its function and line.
#ifndef SPCFG_USERCONFIGPROVIDERLINES_H
#define SPCFG_USERCONFIGPROVIDERLINES_H

namespace RQ {
namespace SPConfigComposite {
namespace UserConfigProviderLines {

struct EnumInstanceNames {
    static constexpr int Entry = 58;
    static constexpr int Exit = 77;
};

struct EnumInstances {
    static constexpr int Entry = 97;
    static constexpr int Exit = 117;
};

struct GetInstance {
    static constexpr int Entry = 138;
    static constexpr int NameMissing = 147;
    static constexpr int NoInstance = 157;
    static constexpr int Exit = 168;
};

struct ModifyInstance {
    static constexpr int Entry = 190;
    static constexpr int CallingGetKey = 194;
    static constexpr int NameMissing = 197; // a request path without a Name key string
    static constexpr int CallingKeyText = 200;
    static constexpr int KeyText = 203;
    static constexpr int Iterating = 208;
    static constexpr int InsideLoop = 212;
    static constexpr int Matching = 218;
    static constexpr int NoNode = 226;
    static constexpr int CallingUserIdRead = 233;
    static constexpr int CallingCharsPtr = 238;
    static constexpr int ReturnedCharsPtr = 240;
    static constexpr int TextTaken = 243;
    static constexpr int WritingUserId = 244;
    static constexpr int UserIdRefused = 249;
    static constexpr int UserIdThrew = 255;
    static constexpr int StatusRefused = 276;
    static constexpr int StatusThrew = 282;
    static constexpr int Authority = 290;
    static constexpr int CallingAuthorityRead = 291;
    static constexpr int CallingSwitch = 296;
    static constexpr int AuthorityWritten = 306;
    static constexpr int AuthorityRefused = 310;
    static constexpr int AuthorityThrew = 317;
    static constexpr int AuthorityDefault = 323;
    static constexpr int AuthorityZero = 327;
    static constexpr int Exit = 336;
};

struct InvokeMethod {
    static constexpr int Entry = 359;
    static constexpr int OtherMethod = 366;
    static constexpr int NameMissing = 375; // a null Name key
    static constexpr int WorkerFailed = 383;
    static constexpr int WorkerFailedExit = 384;
    static constexpr int Exit = 396;
};

} // namespace UserConfigProviderLines
} // namespace SPConfigComposite
} // namespace RQ

#endif

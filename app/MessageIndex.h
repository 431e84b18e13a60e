#pragma once
// Indices of LangStrings, the numbered message texts of the language files ([n] = Str n).
namespace rastelle::app::msg {

inline constexpr int kVersion = 1;
inline constexpr int kPagesFailed = 2;        // failed count + [2]: ring caption of a run with failures
inline constexpr int kRunCancelled = 3;       // ring caption of a cancelled run
inline constexpr int kFolderNotAbsolute = 4;  // [4] + folder
inline constexpr int kInvalidPath = 5;        // headline of [4] and [6]
inline constexpr int kTargetNotAbsolute = 6;  // [6] + file
inline constexpr int kWrongPassword = 7;      // prompt body after a wrong password
inline constexpr int kUnsupportedEncryption = 8;  // [10] + file + [8]
inline constexpr int kOpenFailed = 9;         // headline; body [10] + file + [11]
inline constexpr int kOpenFailedBefore = 10;
inline constexpr int kOpenFailedAfter = 11;
inline constexpr int kDownloadFailed = 12;    // headline, body, footer: 12, 13, 14
inline constexpr int kDownloadFailedBody = 13;
inline constexpr int kDownloadFailedFooter = 14;
inline constexpr int kDownloadMismatch = 15;  // body; footer [16]
inline constexpr int kDownloadMismatchFooter = 16;
inline constexpr int kInstallerNotStarted = 17;  // [17] + file; headline [18], footer [19]
inline constexpr int kInstallerNotStartedHeadline = 18;
inline constexpr int kInstallerNotStartedFooter = 19;
inline constexpr int kNoOpener = 20;          // [20] + path; headline [27]
inline constexpr int kDone = 21;
inline constexpr int kPasswordHeadline = 22;  // prompt: 22, 23, 24
inline constexpr int kPasswordBody = 23;
inline constexpr int kPasswordFooter = 24;
inline constexpr int kOf = 25;
inline constexpr int kSaveFailed = 26;
inline constexpr int kNoOpenerHeadline = 27;
inline constexpr int kOverwriteHeadline = 28;  // 28, 29, 30 + CR LF + file
inline constexpr int kOverwriteBody = 29;
inline constexpr int kOverwriteFooter = 30;
inline constexpr int kPageLabel = 34;
inline constexpr int kUpdateBefore = 35;
inline constexpr int kUpdateAfter = 36;
inline constexpr int kTargetFolderFooter = 41;
inline constexpr int kNotSaved = 42;           // [42] + reason + ")."
inline constexpr int kImageNotAddedBefore = 57;  // [57] + file + [58] + reason + ")."
inline constexpr int kImageNotAddedAfter = 58;
inline constexpr int kImageFooter = 59;
inline constexpr int kRenderFailedFooter = 60;

// Reasons, named after the system's error or the engine's kind of failure.
inline constexpr int kReasonAccess = 31;
inline constexpr int kReasonNoSpace = 32;
inline constexpr int kReasonReadOnly = 33;
inline constexpr int kReasonNoFolder = 37;
inline constexpr int kReasonNameTooLong = 38;
inline constexpr int kReasonSystem = 39;  // [39] + error number
inline constexpr int kReasonRender = 40;
inline constexpr int kReasonUnreadable = 43;
inline constexpr int kReasonDamaged = 44;
inline constexpr int kReasonUnsupported = 45;
inline constexpr int kReasonTooLarge = 46;

}  // namespace rastelle::app::msg

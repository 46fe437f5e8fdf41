#pragma once
// The error state that every record-store and list operation leaves behind:
// a code (0 = success) and its text, and for file-system errors the driver's
// own code and text. Callers test it right after the operation.

#include <QString>

namespace lark {

namespace Err {
enum : int {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    EntryNotFound = 30,    // a list step that found no row
    FileLocked = 32,       // "File Is Already Locked"
    RecordNotAvailable = 33, // the end of a scan or view
    RecordNotFound = 35,
    KeysMustBeRebuilt = 46,
    InvalidRecordDeclaration = 47,
    FileAlreadyOpen = 52,
    FileNotOpen = 37,
    FileSystemError = 90,
};
}

struct ErrorState {
    int code = 0;
    QString text;
    int driverCode = 0;
    QString driverText;

    bool ok() const { return code == 0; }
};

// The standard text of a code ("File Not Found" for 2, ...).
QString standardErrorText(int code);

// The state left by the last operation, program-wide (one thread runs everything).
const ErrorState& lastError();
int errorCode();
QString errorText();

void clearError();
void restoreError(const ErrorState& error);
void setError(int code);
void setError(int code, const QString& text);
void setDriverError(int driverCode, const QString& driverText); // sets code 90

// "Text (code)", or for code 90 "driver text (driver code)": how warnings show an error.
QString describeError(const ErrorState& error = lastError());

} // namespace lark

#pragma once
// The program's shared error reporting: the two error checks that tell the user
// about the error state the last record-store or list operation left, the
// numbered standard warnings, and checkOpen(), which opens a catalogue file for
// a report and ends the program when the file cannot be used. They show their
// boxes through lark::runtime(); a halt goes through runtime().halt(), which
// closes every open catalogue file and ends the program.
//
// Error texts in the warnings are "text (code)", or for a file-system error the
// driver's text and code (describeError() in runtime/errorstate.h).

#include "catalogue/cataloguefile.h"

#include <QString>

#include <optional>

namespace lark {

// The plain check: nothing shown and 0 when the last operation succeeded;
// otherwise a box with no title and no icon, "Error: " and the error text, OK;
// returns the error code. The CSV conversions use it. Both checks show a
// file-system error (90) with the system's reason on a second line: "No space
// left on device (28)".
int checkError();

// The captioned check: nothing when the last operation succeeded; otherwise a
// box titled `caption` with the exclamation icon, ten blanks and the error
// text, OK. The main window uses it, with the captions below.
void checkError(const QString& caption);

// The captions the main window passes to checkError(caption), translated there.
namespace CantCaption {
    inline constexpr const char* CreateFile = QT_TRANSLATE_NOOP("Catalogue", "Can't Create File");
    inline constexpr const char* OpenNewFile = QT_TRANSLATE_NOOP("Catalogue", "Can't Open New File");
    inline constexpr const char* AddFirstRecord = QT_TRANSLATE_NOOP("Catalogue", "Can't Add First Record");
    inline constexpr const char* CloseLarkspur = QT_TRANSLATE_NOOP("Catalogue", "Can't Close Larkspur");
    inline constexpr const char* CopyLarkspur = QT_TRANSLATE_NOOP("Catalogue", "Can't Copy Larkspur");
    inline constexpr const char* SelectLarkspur = QT_TRANSLATE_NOOP("Catalogue", "Can't Select Larkspur");
    inline constexpr const char* GetElement = QT_TRANSLATE_NOOP("Catalogue", "Can't Get Element");
    inline constexpr const char* DeleteElement = QT_TRANSLATE_NOOP("Catalogue", "Can't Delete Element");
    inline constexpr const char* AddSavedRecord = QT_TRANSLATE_NOOP("Catalogue", "Can't Add Saved Record");
    inline constexpr const char* PutUndoSaveRecord
        = QT_TRANSLATE_NOOP("Catalogue", "Can't Put Undo Save Record");
    inline constexpr const char* GetUndoOldRecord
        = QT_TRANSLATE_NOOP("Catalogue", "Can't Get Undo Old Record");
    inline constexpr const char* AddCategory = QT_TRANSLATE_NOOP("Catalogue", "Can't Add Category");
    inline constexpr const char* GetCategory = QT_TRANSLATE_NOOP("Catalogue", "Can't Get Category");
    inline constexpr const char* AddBrand = QT_TRANSLATE_NOOP("Catalogue", "Can't Add Brand");
    inline constexpr const char* GetSheetChoice = QT_TRANSLATE_NOOP("Catalogue", "Can't Get Sheet Choice");
} // namespace CantCaption

// The standard warnings, by number.
namespace Warning {
    enum : int
    {
        InvalidFile = 1, // halts "Invalid File!"
        InvalidKey = 2, // Yes returns 2; No halts "Invalid Key!"
        KeyRebuildError = 3, // halts "Error Rebuilding Key!"
        FileCreationError = 4, // halts "File Creation Error!"
        CreatedFileOpenError = 5, // halts "File Creation Error!"
        FileAccessError = 30, // returns 1; the caller then halts "Disk Error"
        RecordRetrievalError = 35, // returns 0; the report ends
        ViewOpenError = 36, // returns 0; the report goes on
    };
}

// Shows standard warning `warningId` with `text1` (its trailing blanks removed;
// the file's full name for 1 to 5 and 30, the file's label "Quenby" or the
// custom report's text for 35) and the current error text. The boxes of 1, 3, 4
// and 5 end the program, as does No on 2. Returns 2 for Yes on 2, 1 for 30, 0
// otherwise. Another id shows nothing and returns 0. `text2` is used by none.
int standardWarning(int warningId, const QString& text1 = {}, const QString& text2 = {});

// What checkOpen() asks of a file object. CatalogueFile is the one the program
// uses; tests stand in for it to reach conditions a real file rarely shows.
class OpenTarget
{
public:
    virtual ~OpenTarget() = default;
    virtual QString fullName() const = 0;
    virtual bool open(OpenMode mode) = 0; // true when open (also "File Already Open")
    virtual bool create() = 0;
    virtual void send(const QString& option) = 0;
    virtual bool rebuildKeys() = 0;
};

// Opens `file` (read/write, others denied writing, unless `overrideOpenMode`),
// once more after "Recover=10" when it is locked. Already open counts as
// opened. A missing file is created empty and opened when `overrideCreate` is 1
// (the commands that make new catalogues write the header record, not this),
// reported by warning 4 when it is another value, and left to the last step
// when it is omitted. An invalid record declaration is warning 1; damaged keys
// offer their rebuild (warning 2, then 3 if the rebuild fails) and the file is
// opened again. Any error still left is warning 30 and the halt "Disk Error".
// On return the file is open; otherwise the program has ended. Every report
// calls it with the catalogue file and overrideCreate = 1.
void checkOpen(CatalogueFile& file, std::optional<quint8> overrideCreate = {},
    std::optional<OpenMode> overrideOpenMode = {});
void checkOpen(OpenTarget& file, std::optional<quint8> overrideCreate = {},
    std::optional<OpenMode> overrideOpenMode = {});

// Makes every halt close the open catalogue files before the program ends. The
// program calls it once at start-up, after installing its runtime.
void installStoreHaltHook();

} // namespace lark

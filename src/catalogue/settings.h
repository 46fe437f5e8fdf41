#pragma once
// The settings file "Larkspur.ini": the user's names for the eighteen label
// slots ([field1] f1= .. [field18] f18=) and the catalogue used last
// ([CurrentFile] QuenbyFile=), in the classic INI form that collectors edit by
// hand. Its path is found once at start-up and handed to a SettingsFile; tests
// hand in a path of their own.
//
// Values are read as the line shows them: "f1=Card, Name" is the caption
// Card, Name; quotes, semicolons, backslashes and leading blanks are part of the
// value, and only trailing blanks are dropped. Section and entry names ignore
// letter case, and the first of two equal entries counts. A file that is not
// valid UTF-8 is read as Latin-1. A missing, empty, unreadable or garbled file,
// section or entry reads as an empty value.
//
// Writing replaces the entry's line, or adds it to its section, or adds the
// section at the end; every other line of the file is kept as it was. The new
// file is written beside the old one and renamed into place, so a failure never
// leaves half a file. QSettings is not used for these sections: it would read
// "Card, Name" as a list, cut a value at a ";", run an unmatched quote on into
// the following lines, and rewrite every hand-written line on each write.

#include "runtime/weblinks.h"

#include <QString>

#include <optional>
#include <vector>

namespace lark {

class Runtime;

inline constexpr const char* kSettingsFileName = "Larkspur.ini";

// "$XDG_CONFIG_HOME/Larkspur/Larkspur.ini", or "~/.config/Larkspur/Larkspur.ini"
// when XDG_CONFIG_HOME is unset or not an absolute path.
QString defaultSettingsPath();

struct SettingsEntry
{
    QString section;
    QString entry;
    QString value;
};

class SettingsFile
{
public:
    // An empty path means no settings file: every value reads empty and writes
    // are dropped (and count as written).
    explicit SettingsFile(QString path = {});

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // The value of `entry` in `section`, trailing blanks removed; "" when missing.
    QString value(const QString& section, const QString& entry) const;
    // Several values from one reading of the file, in the order asked.
    std::vector<QString> values(const std::vector<SettingsEntry>& wanted) const;

    // Writes one entry, or several in the order given with one write of the
    // file. Values are written without trailing blanks; a line break or other
    // control character in a value becomes a blank. False when the file could
    // not be written (the folder cannot be created or written, the file cannot
    // be read back first, the disk is full): the file is then left as it was.
    bool setValue(const QString& section, const QString& entry, const QString& value);
    bool setValues(const std::vector<SettingsEntry>& entries);

    // Whether a write of this object has failed, and the reason of the last failure.
    bool hasFailed() const { return !m_failure.isEmpty(); }
    // After a failed write, the text that tells the user so, the first time it is
    // asked; afterwards (and while nothing failed) nothing. So a folder that cannot
    // be written is reported once per run, not on every catalogue opened.
    std::optional<QString> takeFailureNotice();

private:
    bool fail(const QString& reason);

    QString m_path;
    QString m_failure;
    bool m_noticeTaken = false;
};

// The settings file of this run. Its path is empty until start-up sets it:
//     programSettings().setPath(defaultSettingsPath());
SettingsFile& programSettings();

// Shows the failure notice of `settings` in a message box ("Larkspur Settings",
// exclamation, OK) if one is due: at most once per SettingsFile.
void reportSettingsFailure(Runtime& runtime, SettingsFile& settings);

// ---- The entries of the program ----

// [field<n>] f<n>=: the caption of label slot n (1..18), raw (not yet cut to the slot).
QString readLabelSlot(const SettingsFile& settings, int slot);
// [CurrentFile] QuenbyFile=: the full path of the catalogue used last (never cut).
QString readCurrentFile(const SettingsFile& settings);
bool writeCurrentFile(SettingsFile& settings, const QString& fileName);

SettingsEntry labelSlotEntry(int slot, const QString& caption = {});

// [Web] ProductPage= and MakerPage=: the two web pages; blank or missing gives the default.
WebLinks readWebLinks(const SettingsFile& settings);

} // namespace lark

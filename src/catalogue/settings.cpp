/*
 * Reads and writes entries of an INI-style settings file while keeping the text of its other
 * lines, comments included. Nothing is cached: a read loads the file and looks the entries up in
 * its lines; a write loads it, changes or inserts lines and replaces the file as a whole. A file
 * that is there but cannot be read gives empty values and is not overwritten. The reason of a
 * failed write stays in the object until takeFailureNotice hands it out, once. The functions at
 * the end fix the section and entry names the program uses.
 */
#include "catalogue/settings.h"

#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace lark {

namespace {

    // A settings file larger than this is not one the program wrote or a collector
    // typed: it is read as empty and never rewritten.
    constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

    // The lines of a settings file as text, with the line ending it uses.
    struct IniText
    {
        QStringList lines;
        QString lineEnd = QStringLiteral("\n");
    };

    // Missing and Unreadable both read as empty but differ for a write: setValues creates a
    // missing file and refuses an unreadable one.
    enum class ReadResult
    {
        Read,
        Missing,
        Unreadable
    };

    struct Loaded
    {
        ReadResult result = ReadResult::Missing;
        IniText text;
        QString reason; // why it is unreadable
    };

    QString decode(QByteArray bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Stateless makes a sequence cut off at the end count as an error too. One bad byte sends
        // the whole file to the Latin-1 reading, which cannot fail: a lone byte E9 becomes "é".
        // The next write stores it as UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        if (utf8.hasError())
            text = QString::fromLatin1(bytes); // a classic file in a single-byte code page
        return text;
    }

    Loaded load(const QString& path)
    {
        Loaded loaded;
        const QFileInfo info(path);
        // A link whose target is gone passes this test, fails to open and ends as Unreadable, so a
        // write does not replace the link.
        if (!info.exists() && !info.isSymLink())
            return loaded;
        // Set ahead of the checks, so the early returns below report it.
        loaded.result = ReadResult::Unreadable;
        if (info.isDir()) {
            loaded.reason = CatalogueText::tr("a folder of that name is in the way");
            return loaded;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.reason = file.errorString();
            return loaded;
        }
        if (file.size() > kMaxSettingsBytes) {
            loaded.reason = CatalogueText::tr("the file is too large to be a settings file");
            return loaded;
        }
        // Asks for one byte more than allowed, so a file that grew after the size test still shows
        // itself, with 1048577 bytes.
        const QByteArray bytes = file.read(kMaxSettingsBytes + 1);
        if (file.error() != QFileDevice::NoError || bytes.size() > kMaxSettingsBytes) {
            loaded.reason = file.errorString();
            return loaded;
        }
        loaded.result = ReadResult::Read;
        const QString text = decode(bytes);
        if (text.isEmpty())
            return loaded;
        // "a\r\nb\r\n" splits into "a\r", "b\r" and "": the first line sets the ending to "\r\n",
        // the empty piece is dropped, and "a" and "b" remain. The first line decides for the file,
        // so mixed endings become uniform at the next write.
        loaded.text.lines = text.split(QLatin1Char('\n'));
        if (loaded.text.lines.size() > 1 && loaded.text.lines.front().endsWith(QLatin1Char('\r')))
            loaded.text.lineEnd = QStringLiteral("\r\n");
        if (loaded.text.lines.back().isEmpty())
            loaded.text.lines.removeLast(); // the end of the last line
        for (QString& line : loaded.text.lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
        return loaded;
    }

    QString withoutTrailingSpace(QString text)
    {
        qsizetype end = text.size();
        while (end > 0 && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
            --end;
        text.truncate(end);
        return text;
    }

    // A line "[name]": the name; otherwise nothing.
    std::optional<QString> sectionOf(const QString& line)
    {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1Char('[')))
            return std::nullopt;
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        // In "[ Web ] x" the bracket closes at 6, so five characters are taken and trimmed to
        // "Web"; the "x" is ignored. Without a "]" the rest of the line is the name.
        return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
    }

    struct EntryLine
    {
        QString name;
        QString value;
    };

    // A line "name=value": its parts (the value as written after the first "=",
    // leading blanks kept, trailing ones dropped); comments and other lines: nothing.
    std::optional<EntryLine> entryOf(const QString& line)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            return std::nullopt;
        // The first "=" splits, so "a=b=c" has the value "b=c".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return std::nullopt;
        return EntryLine { line.left(equals).trimmed(), withoutTrailingSpace(line.mid(equals + 1)) };
    }

    bool sameName(const QString& a, const QString& b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    // The line index of the first `entry` in a section named `section`, or -1.
    qsizetype findEntry(const IniText& text, const QString& section, const QString& entry)
    {
        bool inSection = false;
        for (qsizetype i = 0; i < text.lines.size(); ++i) {
            const QString& line = text.lines[i];
            // Headers are tested before entries, so "[a=b]" is not taken for an entry. The flag is
            // set anew at each header: a section that appears twice is searched in both places,
            // and the first match wins.
            if (const auto name = sectionOf(line)) {
                inSection = sameName(*name, section);
                continue;
            }
            if (!inSection)
                continue;
            if (const auto found = entryOf(line); found && sameName(found->name, entry))
                return i;
        }
        return -1;
    }

    QString lookUp(const IniText& text, const QString& section, const QString& entry)
    {
        const qsizetype line = findEntry(text, section, entry);
        // entryOf has a value here, since findEntry returns a line only after splitting it. An
        // absent entry and one with nothing after the "=" both read as empty.
        return line < 0 ? QString() : entryOf(text.lines[line])->value;
    }

    // A value as one line of the file can hold it.
    QString storable(const QString& value)
    {
        QString text = value;
        // A line break inside a value would begin a new line of the file, which could then be read
        // as another entry or section.
        for (QChar& c : text) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = QLatin1Char(' ');
        }
        return clip(text);
    }

    void store(IniText& text, const SettingsEntry& e)
    {
        const QString line = e.entry + QLatin1Char('=') + storable(e.value);
        const qsizetype existing = findEntry(text, e.section, e.entry);
        if (existing >= 0) {
            // The whole line is replaced, so the name takes the spelling of e.entry and blanks
            // around the "=" are not kept.
            text.lines[existing] = line;
            return;
        }
        // At the end of the section's first appearance, before the blank lines that follow it.
        qsizetype header = -1;
        for (qsizetype i = 0; i < text.lines.size(); ++i) {
            if (const auto name = sectionOf(text.lines[i]); name && sameName(*name, e.section)) {
                header = i;
                break;
            }
        }
        if (header < 0) {
            // A blank line sets the new section apart, unless the file is empty or already ends
            // with one.
            if (!text.lines.isEmpty() && !text.lines.back().trimmed().isEmpty())
                text.lines.append(QString());
            text.lines.append(QLatin1Char('[') + e.section + QLatin1Char(']'));
            text.lines.append(line);
            return;
        }
        // With "[Web]", "a=1", "", "[Other]" the header is 0; end runs to 3 and steps back over
        // the blank line to 2, so the new line lands right after "a=1". The limit of header + 1
        // keeps it below the header of an empty section.
        qsizetype end = header + 1;
        while (end < text.lines.size() && !sectionOf(text.lines[end]))
            ++end;
        while (end > header + 1 && text.lines[end - 1].trimmed().isEmpty())
            --end;
        text.lines.insert(end, line);
    }

} // namespace

QString defaultSettingsPath()
{
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules demand an absolute path, so a relative one counts as unset.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(folder + QStringLiteral("/Larkspur/") + QLatin1String(kSettingsFileName));
}

SettingsFile::SettingsFile(QString path)
    : m_path(std::move(path))
{
}

QString SettingsFile::value(const QString& section, const QString& entry) const
{
    return values({ SettingsEntry { section, entry, {} } }).front();
}

std::vector<QString> SettingsFile::values(const std::vector<SettingsEntry>& wanted) const
{
    // One load serves all the wanted entries, so they show the same state of the file. The result
    // holds one text per request, in the same order; value() and readWebLinks rely on that.
    const Loaded loaded = m_path.isEmpty() ? Loaded {} : load(m_path);
    std::vector<QString> found;
    found.reserve(wanted.size());
    for (const SettingsEntry& e : wanted)
        found.push_back(lookUp(loaded.text, e.section, e.entry));
    return found;
}

bool SettingsFile::setValue(const QString& section, const QString& entry, const QString& value)
{
    return setValues({ SettingsEntry { section, entry, value } });
}

bool SettingsFile::setValues(const std::vector<SettingsEntry>& entries)
{
    // Without a path nothing is kept, and that counts as success, so no failure notice arises.
    if (m_path.isEmpty() || entries.empty())
        return true;
    Loaded loaded = load(m_path);
    if (loaded.result == ReadResult::Unreadable)
        return fail(loaded.reason);
    // Applied in order to the lines in memory: if an entry is given twice, the later value stands.
    for (const SettingsEntry& e : entries)
        store(loaded.text, e);

    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(
            CatalogueText::tr("the folder %1 could not be created").arg(QDir::toNativeSeparators(folder)));
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure before
    // that leaves the old settings as they were.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QString& end = loaded.text.lineEnd;
    const QByteArray bytes = (loaded.text.lines.join(end) + end).toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool SettingsFile::fail(const QString& reason)
{
    // takeFailureNotice reads an empty m_failure as "no failure", so a reason without text needs a
    // substitute.
    m_failure = reason.isEmpty() ? CatalogueText::tr("unknown error") : reason;
    return false;
}

std::optional<QString> SettingsFile::takeFailureNotice()
{
    if (m_failure.isEmpty() || m_noticeTaken)
        return std::nullopt;
    // Stays set, so a later failure of the same object brings no second notice.
    m_noticeTaken = true;
    // Both texts go into one arg() call: with two calls, a "%2" inside the path would be replaced
    // as well.
    return CatalogueText::tr("The settings file %1 could not be written: %2.|"
                             "Larkspur carries on, but the field names and the last catalogue used "
                             "are not remembered for the next start.")
        .arg(QDir::toNativeSeparators(m_path), m_failure);
}

SettingsFile& programSettings()
{
    // Made at the first call and shared by its callers, so they also share the one failure notice.
    static SettingsFile settings;
    return settings;
}

void reportSettingsFailure(Runtime& runtime, SettingsFile& settings)
{
    if (const auto notice = settings.takeFailureNotice())
        runtime.message(
            *notice, CatalogueText::tr("Larkspur Settings"), MessageIcon::Exclamation, Button::Ok);
}

SettingsEntry labelSlotEntry(int slot, const QString& caption)
{
    // Slot 3 becomes the entry "f3" in the section "field3". Look-ups go by these two names and do
    // not read the caption.
    const QString n = QString::number(slot);
    return SettingsEntry { QStringLiteral("field") + n, QStringLiteral("f") + n, caption };
}

QString readLabelSlot(const SettingsFile& settings, int slot)
{
    const SettingsEntry e = labelSlotEntry(slot);
    return settings.value(e.section, e.entry);
}

QString readCurrentFile(const SettingsFile& settings)
{
    return settings.value(QStringLiteral("CurrentFile"), QStringLiteral("QuenbyFile"));
}

bool writeCurrentFile(SettingsFile& settings, const QString& fileName)
{
    // Section and entry have to stay the same as in readCurrentFile, or the name written here is
    // not found at the next start.
    return settings.setValue(QStringLiteral("CurrentFile"), QStringLiteral("QuenbyFile"), fileName);
}

WebLinks readWebLinks(const SettingsFile& settings)
{
    WebLinks links;
    const std::vector<QString> pages
        = settings.values({ { QStringLiteral("Web"), QStringLiteral("ProductPage"), {} },
            { QStringLiteral("Web"), QStringLiteral("MakerPage"), {} } });
    // A blank entry leaves the page as WebLinks starts it. One that isWebAddress refuses does not
    // replace the page either, but is handed back as ignored, so the caller can tell it from a
    // blank one.
    const auto take = [](const QString& entry, QString& page, QString& ignored) {
        const QString address = entry.trimmed();
        if (address.isEmpty())
            return;
        if (isWebAddress(address))
            page = address;
        else
            ignored = address;
    };
    take(pages[0], links.productPage, links.ignoredProductPage);
    take(pages[1], links.makerPage, links.ignoredMakerPage);
    return links;
}

} // namespace lark

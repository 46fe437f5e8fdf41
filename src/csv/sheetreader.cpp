/*
 * Delivers a delimited text line by line as lists of decoded values. open() has to come first: it
 * chooses the separator from bytes it only peeks at, creates the CSV reader and takes the first
 * line that is not blank as the headings. next() then continues from there through the same
 * read(), so headings and cards share the row count, the column limit and the skipping of blank
 * lines.
 */
#include "csv/sheetreader.h"

#include "csv/csvvalues.h"
#include "runtime/errorstate.h"
#include "runtime/texts.h"

#include <QFileInfo>

#include <cerrno>

namespace lark {

namespace {

    // The most bytes kept of a value: room for the widest field (2000 characters
    // of four bytes each) and one more, so that a value cut here is known to be
    // longer than any field.
    constexpr size_t kValueCap = 8200;
    // The limit after decoding, also above the widest field's 2000, so that a value shortened here
    // still counts as too long for its field.
    constexpr int kValueCharacters = 2100;
    // 65536 bytes; separators further into a longer heading line do not influence the choice.
    constexpr qint64 kHeadingPeek = 1 << 16;

    // 25000000 -> "25,000,000".
    QString grouped(size_t count)
    {
        // Works from the right, so an insertion does not shift the places still to come: 25000000
        // gets commas at 5 and then at 2. Stopping at 0 keeps "100" from becoming ",100".
        QString digits = QString::number(qulonglong(count));
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
        return digits;
    }

} // namespace

SheetReader::SheetReader(QString path)
    : m_path(std::move(path))
{
}

SheetReader::SheetReader(QIODevice& device)
    : m_device(&device)
{
}

// The separator the heading line holds most of, outside quotes; a comma when it holds none.
char SheetReader::findSeparator()
{
    // Peeking leaves the bytes in the device, so the CSV reader still receives the heading line.
    const QByteArray start = m_device->peek(kHeadingPeek);
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    // A doubled quote flips this twice and changes nothing; a line break inside quotes does not
    // end the heading line.
    bool quoted = false;
    for (const char c : start) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\r' || c == '\n')
            break;
        else if (c == ',')
            ++commas;
        else if (c == ';')
            ++semicolons;
        else if (c == '\t')
            ++tabs;
    }
    // A comma wins every tie it is part of, and a tab wins over as many semicolons: 1 comma, 2
    // semicolons and 2 tabs give a tab.
    if (tabs > commas && tabs >= semicolons)
        return '\t';
    if (semicolons > commas)
        return ';';
    return ',';
}

bool SheetReader::open()
{
    // A device handed in by the caller is used as it is; only a path is checked and opened here.
    if (!m_device) {
        const QFileInfo info(m_path);
        if (!info.exists()) {
            setError(QFileInfo(info.absolutePath()).isDir() ? Err::FileNotFound : Err::PathNotFound);
            m_error = errorText();
            m_failed = true;
            return false;
        }
        m_file.setFileName(m_path);
        if (info.isDir() || !m_file.open(QIODevice::ReadOnly)) {
            setError(Err::AccessDenied);
            m_error = errorText();
            m_failed = true;
            return false;
        }
        m_device = &m_file;
    }
    m_separator = findSeparator();
    m_reader.emplace(*m_device, CsvReader::Options { m_separator });
    QStringList headings;
    // Blank lines before the headings are passed over but still counted in row().
    const Result result = read(headings);
    if (result == Result::Failed)
        return false;
    if (result == Result::End) {
        m_error = CsvText::tr("The file holds no heading line: it is empty");
        setError(Err::InvalidRecordDeclaration, m_error);
        m_failed = true;
        return false;
    }
    m_headings = headings;
    clearError();
    return true;
}

SheetReader::Result SheetReader::tooManyColumns(size_t count)
{
    // The name comes from the device if it is a file, otherwise from the path. Another kind of
    // device leaves it empty, and the message then speaks of "The sheet".
    const auto* file = qobject_cast<const QFile*>(m_device);
    const QString name = QFileInfo(file ? file->fileName() : m_path).fileName();
    const QString reason = CsvText::tr("%1 columns in row %2: a spreadsheet may have at most %3 columns")
                               .arg(grouped(count))
                               .arg(m_row)
                               .arg(grouped(size_t(kMostColumns)));
    m_error = name.isEmpty() ? CsvText::tr("The sheet has %1").arg(reason)
                             : CsvText::tr("%1 has %2").arg(name, reason);
    setError(Err::InvalidRecordDeclaration, m_error);
    m_failed = true;
    m_tooWide = true;
    return Result::Failed;
}

SheetReader::Result SheetReader::read(QStringList& values)
{
    // The refusal is final: without this a further call would carry on with the line after the one
    // refused.
    if (m_tooWide)
        return Result::Failed;
    for (;;) {
        // Cleared on each pass, so that the values of a skipped blank line do not run into the
        // next one.
        values.clear();
        // Values past the limit are only counted.
        switch (m_reader->nextValues(m_values, kValueCap, size_t(kMostColumns))) {
        case CsvReader::Result::End:
            return Result::End;
        case CsvReader::Result::Failed:
            m_error = m_reader->errorString();
            m_failed = true;
            // A device that fails is reported as an input/output error, other failures as invalid
            // content.
            if (m_reader->failure() == CsvReader::Failure::Device)
                setDriverError(EIO, m_error);
            else
                setError(Err::InvalidRecordDeclaration, m_error);
            return Result::Failed;
        case CsvReader::Result::Record:
            break;
        }
        // Counted before the checks below, so that the refusal names the right row and blank lines
        // keep their numbers.
        ++m_row;
        // m_values stops at the limit, so only lineValues() can show that the line went beyond it.
        if (m_reader->lineValues() > size_t(kMostColumns))
            return tooManyColumns(m_reader->lineValues());
        // A line of nothing but separators and spaces is blank too, such as ", ,,".
        bool blank = true;
        for (const CsvReader::Value& value : m_values) {
            values.push_back(csv::decodeText(value.bytes, value.cut, kValueCharacters));
            blank = blank && values.back().trimmed().isEmpty();
        }
        if (!blank)
            return Result::Row;
    }
}

SheetReader::Result SheetReader::next(QStringList& values)
{
    // The CSV reader exists only once open() has created it; an earlier call fails here.
    if (!m_reader) {
        m_failed = true;
        return Result::Failed;
    }
    return read(values);
}

} // namespace lark

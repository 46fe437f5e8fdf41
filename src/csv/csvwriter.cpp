/*
 * Turns card records into CSV lines in one growing buffer and passes it to a device in blocks. A
 * line is made in three steps: lineBound gives its largest size, beginLine makes that much room,
 * and endLine takes the end pointer and writes out once a full block has gathered. A refused write
 * sets m_failed, after which write and flush return false without touching the device.
 */
#include "csv/csvwriter.h"

#include "csv/csvvalues.h"

#include <QIODevice>

namespace lark {

namespace {

    constexpr qsizetype kBlockBytes = 1 << 20;

    // The most bytes a record's line takes.
    qsizetype lineBound(const CardRecord& record)
    {
        // CR LF takes these 2 bytes; the 1 added per field pays for its comma.
        qsizetype bound = 2;
        for (const FieldDef* def : storedFields()) {
            bound += 1;
            if (def->kind == FieldKind::Text)
                bound += csv::quotedBound(textOf(record, *def));
            else
                bound += csv::kNumberBound;
        }
        return bound;
    }

    char* writeLine(char* out, const CardRecord& record)
    {
        bool first = true;
        for (const FieldDef* def : storedFields()) {
            if (!first)
                *out++ = ',';
            first = false;
            // The member pointer's type picks the form: qint64 members are written as cents, so 5
            // becomes "0.05", while narrower numbers stay plain integers. A monostate field leaves
            // its place empty, but its comma stays.
            std::visit(
                [&](auto member) {
                    using M = decltype(member);
                    if constexpr (std::is_same_v<M, QString CardRecord::*>) {
                        out = csv::writeQuoted(out, record.*member);
                    } else if constexpr (std::is_same_v<M, qint64 CardRecord::*>) {
                        out = csv::writeCents(out, record.*member);
                    } else if constexpr (!std::is_same_v<M, std::monostate>) {
                        out = csv::writeInteger(out, record.*member);
                    }
                },
                def->member);
        }
        *out++ = '\r';
        *out++ = '\n';
        return out;
    }

} // namespace

CsvWriter::CsvWriter(QIODevice& device)
    : m_device(device)
    , m_buffer(kBlockBytes, Qt::Uninitialized)
{
}

CsvWriter::~CsvWriter() = default;

bool CsvWriter::write(const CardRecord& record)
{
    if (m_failed)
        return false;
    return endLine(writeLine(beginLine(lineBound(record)), record));
}

char* CsvWriter::beginLine(qsizetype bound)
{
    if (m_used + bound > m_buffer.size())
        m_buffer.resize(m_used + bound);
    // Taken after the resize, which may move the buffer; a pointer from an earlier call may then
    // be stale.
    return m_buffer.data() + m_used;
}

bool CsvWriter::endLine(const char* end)
{
    m_used = end - m_buffer.constData();
    return !m_failed && (m_used < kBlockBytes || writeOut());
}

bool CsvWriter::flush()
{
    return !m_failed && writeOut();
}

bool CsvWriter::writeOut()
{
    const char* data = m_buffer.constData();
    qint64 left = m_used;
    while (left > 0) {
        // The device may take only part of the data, so the rest is offered again.
        const qint64 written = m_device.write(data, left);
        if (written <= 0) {
            m_failed = true;
            return false;
        }
        data += written;
        left -= written;
    }
    m_used = 0;
    return true;
}

QString CsvWriter::errorString() const
{
    return m_device.errorString();
}

QByteArray csvLine(const CardRecord& record)
{
    QByteArray line(lineBound(record), Qt::Uninitialized);
    line.truncate(writeLine(line.data(), record) - line.constData());
    return line;
}

} // namespace lark

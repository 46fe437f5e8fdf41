#include "csv/csvwriter.h"

#include "csv/csvvalues.h"

#include <QIODevice>

namespace lark {

namespace {

constexpr size_t kBlockBytes = 1 << 20;

void appendLine(std::string& out, const CardRecord& record)
{
    bool first = true;
    for (const FieldDef* def : storedFields()) {
        if (!first)
            out += ',';
        first = false;
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, QString CardRecord::*>) {
                    csv::appendQuoted(out, record.*member);
                } else if constexpr (std::is_same_v<M, qint64 CardRecord::*>) {
                    csv::appendCents(out, record.*member);
                } else if constexpr (!std::is_same_v<M, std::monostate>) {
                    csv::appendInteger(out, record.*member);
                }
            },
            def->member);
    }
    out += "\r\n";
}

} // namespace

CsvWriter::CsvWriter(QIODevice& device)
    : m_device(device)
{
    m_buffer.reserve(kBlockBytes + 16 * 1024);
}

CsvWriter::~CsvWriter() = default;

bool CsvWriter::write(const CardRecord& record)
{
    if (m_failed)
        return false;
    appendLine(m_buffer, record);
    return m_buffer.size() < kBlockBytes || writeOut();
}

bool CsvWriter::flush() { return !m_failed && writeOut(); }

bool CsvWriter::writeOut()
{
    const char* data = m_buffer.data();
    qint64 left = static_cast<qint64>(m_buffer.size());
    while (left > 0) {
        const qint64 written = m_device.write(data, left);
        if (written <= 0) {
            m_failed = true;
            return false;
        }
        data += written;
        left -= written;
    }
    m_buffer.clear();
    return true;
}

QString CsvWriter::errorString() const { return m_device.errorString(); }

QByteArray csvLine(const CardRecord& record)
{
    std::string line;
    appendLine(line, record);
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace lark

#pragma once
// A device that takes the first `capacity` bytes written to it and refuses the
// rest, as a full disk does: the write that would pass the capacity keeps what
// fits and reports the failure, and every later write fails at once. For the
// tests of every writer that takes a QIODevice.
//
//     FailDevice device(100);
//     device.open(QIODevice::WriteOnly);
//     CsvWriter writer(device);
//     ... writer.flush() is false, writer.errorString() names the failure

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace lark::test {

class FailDevice final : public QBuffer
{
public:
    explicit FailDevice(qint64 capacity)
        : m_capacity(capacity)
    {
        setBuffer(&m_bytes);
    }

    // What the device took before it failed.
    const QByteArray& written() const { return m_bytes; }
    bool failed() const { return m_failed; }
    int writeCalls() const { return m_calls; }

    static QString failureText() { return QStringLiteral("No space left on the test device"); }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        ++m_calls;
        if (m_failed) {
            setErrorString(failureText());
            return -1;
        }
        const qint64 room = m_capacity - pos();
        if (length <= room)
            return QBuffer::writeData(data, length);
        m_failed = true;
        if (room > 0)
            QBuffer::writeData(data, room);
        setErrorString(failureText());
        return -1;
    }

private:
    QByteArray m_bytes;
    qint64 m_capacity;
    bool m_failed = false;
    int m_calls = 0;
};

} // namespace lark::test

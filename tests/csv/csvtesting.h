#pragma once
// Helpers of the CSV tests: lines built column by column, reading a whole
// buffer, records with a few fields set, and a device that fails on purpose.

#include "catalogue/cardrecord.h"
#include "csv/csvreader.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace lark::test {

// A CSV line of 31 values, CR LF ended: the given columns (1-based) as written,
// the others empty.
QByteArray lineOf(const std::map<int, QByteArray>& columns);

// The line the writer gives a cleared record, with some columns as written.
QByteArray blankLineWith(const std::map<int, QByteArray>& columns);

struct ReadOutcome
{
    std::vector<CardRecord> records;
    CsvReader::Result last = CsvReader::Result::End;
    QString error;
};
ReadOutcome readAll(const QByteArray& bytes);

// A cleared record changed by `change`.
CardRecord recordWith(const std::function<void(CardRecord&)>& change);

// Writes what it is given until `capacity` bytes are taken, then fails.
class FailDevice : public QIODevice
{
public:
    explicit FailDevice(qint64 capacity);
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 m_capacity;
};

// Reads `bytes` and then fails instead of reporting the end.
class FailingReadDevice : public QIODevice
{
public:
    explicit FailingReadDevice(QByteArray bytes);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// The fields of a record that break its layout (a text over its width or with
// trailing blanks, a number out of its range), described; empty when it fits.
QString layoutFaults(const CardRecord& record);

} // namespace lark::test

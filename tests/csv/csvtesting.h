#pragma once
// Helpers of the CSV tests: lines built column by column, reading a whole
// buffer, records with a few fields set, and a device that fails on purpose.

#include "catalogue/cardrecord.h"
#include "catalogue/cataloguefile.h"
#include "csv/csvreader.h"
#include "runtime/errorstate.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
// Every record of `bytes`; with `chunk`, the device hands them on `chunk` bytes a read.
ReadOutcome readAll(const QByteArray& bytes, qint64 chunk = 0);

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

// Hands its bytes on a few at a time, as a pipe may.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice(QByteArray bytes, qint64 chunk);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_chunk;
    qint64 m_at = 0;
};

// The fields of a record that break its layout (a text over its width or with
// trailing blanks, a number out of its range), described; empty when it fits.
QString layoutFaults(const CardRecord& record);

// A folder of its own per test, with catalogues and files made to order.
class ConversionFolder : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return dir.filePath(name); }

    // The header record, then cards of every kind: a deleted one, quotes, commas,
    // line breaks, money with cents, accented names.
    static std::vector<CardRecord> sampleRecords();
    // A new catalogue holding `records` in that order.
    static void makeCatalogue(const QString& file, const std::vector<CardRecord>& records);
    // Every record of a catalogue in storage order (empty when it cannot be opened).
    static std::vector<CardRecord> recordsOf(const QString& file);
    static void writeFile(const QString& file, const QByteArray& bytes);
    static QByteArray bytesOf(const QString& file);
    QStringList entries() const; // the folder's files, hidden ones included

    QTemporaryDir dir;
};

} // namespace lark::test

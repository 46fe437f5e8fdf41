// libFuzzer program for opening catalogue files: the bytes are written to a
// file, which the program opens as the main window does. Whatever they are, the
// open answers (a Larkspur catalogue, or 46, 47 or 90 with the file left
// alone), nothing in the file runs, and a catalogue that opens reads to its end
// in record order and in key order, every record fitting the layout.

#include "fitslayout.h"

#include "catalogue/cataloguefile.h"
#include "runtime/errorstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace lark;

namespace {

const QString& fuzzFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.lkp"));
    return path;
}

void writeInput(const uint8_t* data, size_t size)
{
    QFile::remove(fuzzFile() + QStringLiteral("-journal"));
    QFile file(fuzzFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
}

// Reads every record a scan or a view hands over. A record takes more than a
// byte of the file, so a scan that hands over more records than the file has
// bytes never ends (in a damaged file, say, whose positions run backwards).
template <class Next> void readAll(CatalogueFile& file, Next next, size_t size, const char* where)
{
    size_t records = 0;
    while (next()) {
        fuzz::requireFitsLayout(file.record, where);
        if (++records > size) {
            std::fprintf(stderr, "%s: the scan does not end\n", where);
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeInput(data, size);
    CatalogueFile file(fuzzFile());
    bool opened = file.open(OpenMode::ReadWrite);
    // Damaged keys: the program offers to rebuild them, then opens the file again.
    if (!opened && errorCode() == Err::KeysMustBeRebuilt && file.rebuildKeys())
        opened = file.open(OpenMode::ReadWrite);
    if (!opened) {
        const int code = errorCode();
        if (code != Err::KeysMustBeRebuilt && code != Err::InvalidRecordDeclaration
            && code != Err::FileSystemError) {
            std::fprintf(stderr, "an open refused with an unexpected code %d\n", code);
            std::abort();
        }
        return 0;
    }
    file.recordCount();
    file.set();
    readAll(
        file, [&] { return file.next(); }, size, "record order");
    if (file.position() > 0)
        file.get(file.position());
    for (int key = 0; key <= int(Key::Value); ++key) {
        CatalogueFile::View view(file, Key(key));
        if (view.open())
            readAll(
                file, [&] { return view.next(); }, size, "key order");
    }
    file.close();
    return 0;
}

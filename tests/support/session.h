#pragma once
// One main window on the scripted runtime and a recording view, in a working
// folder of its own (the first start looks for its catalogues there), with a
// settings file of its own. The catalogue file object is the program's shared
// one, closed and emptied again when the session ends.

#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/mainwindow.h"
#include "support/catalogues.h"
#include "support/recordingview.h"
#include "support/scriptedruntime.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace lark::test {

struct StoredRecord
{
    qint32 position = 0;
    CardRecord record;
};

// Every record of the catalogue at `path`, in position order (the file must not be open here).
std::vector<StoredRecord> recordsIn(const QString& path);
QByteArray bytesOf(const QString& path);

class Session
{
public:
    Session();
    ~Session();

    QString path(const QString& name) const; // in the working folder
    void start(); // start-up, up to the event loop

    QTemporaryDir dir;
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    SettingsFile settings;
    LabelSlots slots;
    CatalogueFile& file = sharedCatalogue(); // the object the reports share with the window
    RecordingView view;
    std::unique_ptr<MainWindow> w;

private:
    QString m_previousFolder;
};

} // namespace lark::test

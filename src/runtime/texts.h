#pragma once

// The texts a user reads (captions, menus, messages, report headings, help) are
// written in English in the code and translated when they are shown, so the
// program can be translated without touching it.
//
// The convention: a text is translated in the context of the source folder it is
// written in, one context per subsystem, and nowhere else:
//   catalogue/ "Catalogue", runtime/ "Runtime", mainwindow/ "MainWindow",
//   reports/ "Reports", csv/ "Csv", windows/ "Windows", main.cpp "CommandLine"
// (each folder's qt/ part shares its folder's context). Write
//   MainWindowText::tr("Total Cards: %1").arg(count)
// with the pattern translated first and its arguments filled in after. A text held
// in a static table is marked where it is written, with the same context,
//   QT_TRANSLATE_NOOP("MainWindow", "&Save Larkspur File")
// and translated where it is shown, MainWindowText::tr(item.text). Qt's lupdate
// finds every text written so.
//
// Never translated: whatever is stored or matched (column, key and settings
// names, CSV columns, control names, report names of the command line, file
// suffixes, texts compared with what a user typed). Those stay as they are.

#include <QCoreApplication>

namespace lark {

struct CatalogueText
{
    Q_DECLARE_TR_FUNCTIONS(Catalogue)
};
struct RuntimeText
{
    Q_DECLARE_TR_FUNCTIONS(Runtime)
};
struct MainWindowText
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
struct ReportsText
{
    Q_DECLARE_TR_FUNCTIONS(Reports)
};
struct CsvText
{
    Q_DECLARE_TR_FUNCTIONS(Csv)
};
struct WindowsText
{
    Q_DECLARE_TR_FUNCTIONS(Windows)
};
struct CommandLineText
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

} // namespace lark

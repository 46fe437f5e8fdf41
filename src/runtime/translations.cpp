/*
 * Finds the translation files for a locale and keeps them installed in the running application.
 * The constructor loads the program's own file from the first folder that has one, then Qt's, and
 * hands both to install(), which keeps ownership; the destructor takes them out again. The
 * application object must exist first, as both the folder search and the installing use it.
 */
#include "runtime/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lark {

QStringList translationFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return { QDir::cleanPath(programFolder + QStringLiteral("/translations")),
        QDir::cleanPath(programFolder + QStringLiteral("/../share/larkspur/translations")) };
}

ProgramTranslations::ProgramTranslations()
    : ProgramTranslations(QLocale::system(), translationFolders())
{
}

ProgramTranslations::ProgramTranslations(const QLocale& locale, const QStringList& folders)
{
    // The C locale asks for the texts as written, so neither file is loaded and the destructor
    // finds nothing to remove.
    if (locale.language() == QLocale::C)
        return;
    for (const QString& folder : folders) {
        auto program = std::make_unique<QTranslator>();
        // Tries the locale's languages in turn, and each without its country.
        if (program->load(locale, QStringLiteral("larkspur"), QStringLiteral("_"), folder)) {
            m_programFile = program->filePath();
            install(std::move(program));
            break;
        }
    }
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        install(std::move(qt));
}

ProgramTranslations::~ProgramTranslations()
{
    for (const auto& translator : m_installed)
        QCoreApplication::removeTranslator(translator.get());
}

// The application keeps only the bare pointer, so an accepted translator has to stay owned in
// m_installed; one that is refused is deleted on return.
void ProgramTranslations::install(std::unique_ptr<QTranslator> translator)
{
    if (QCoreApplication::installTranslator(translator.get()))
        m_installed.push_back(std::move(translator));
}

} // namespace lark

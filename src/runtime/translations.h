#pragma once

// The translations of the program's texts for the user's language, loaded at
// start-up. A translation is a file "larkspur_<language>.qm" (larkspur_de.qm,
// larkspur_pt_BR.qm) in a folder "translations" beside the program or in
// <prefix>/share/larkspur/translations; Qt's own texts (standard buttons, the
// command line's --help) come from Qt's translations. Without a file for the
// language, every text shows as written.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLocale;
class QTranslator;

namespace lark {

// The folders searched for the program's translations, the first found first.
QStringList translationFolders();

// Loads and installs the translations for a locale while it lives; install one
// after each QCoreApplication the program creates (a translator installed in one
// application object is gone with it).
class ProgramTranslations
{
public:
    ProgramTranslations();
    explicit ProgramTranslations(const QLocale& locale, const QStringList& folders);
    ~ProgramTranslations();
    ProgramTranslations(const ProgramTranslations&) = delete;
    ProgramTranslations& operator=(const ProgramTranslations&) = delete;

    // The program's own translation file loaded, or empty when none was found.
    QString programFile() const { return m_programFile; }

private:
    void install(std::unique_ptr<QTranslator> translator);

    std::vector<std::unique_ptr<QTranslator>> m_installed;
    QString m_programFile;
};

} // namespace lark

#pragma once
// The two web pages the program opens: the product's page ("Go to Larkspur Home
// Page...") and the maker's home page ("Go to Fennick..." and the About box).
// Both are settings of the settings file, [Web] ProductPage and [Web] MakerPage
// (readWebLinks in catalogue/settings.h); a missing or blank entry gives the default.
// Only http and https addresses are opened: an entry of any other kind (a file,
// a mail address, a program's own scheme) is ignored, the default taking its
// place, and the entry is kept to be named in the status bar.

#include "runtime/texts.h"

#include <QString>
#include <QUrl>

namespace lark {

inline constexpr const char* kDefaultProductPage = "https://larkspur.example.org/";
inline constexpr const char* kDefaultMakerPage = "https://fennick.example.org/";

// Whether `address` is a whole http or https address with a host, as written:
// "https://example.org/x" is; "example.org", "file:///etc/passwd",
// "mailto:a@b.org" and "javascript:..." are not.
inline bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

struct WebLinks
{
    QString productPage = QString::fromLatin1(kDefaultProductPage);
    QString makerPage = QString::fromLatin1(kDefaultMakerPage);
    // The entries of the settings file ignored as not web addresses; empty when none.
    QString ignoredProductPage = {};
    QString ignoredMakerPage = {};
};

// What the status bar says when an ignored entry's page is asked for.
inline QString ignoredWebAddressText(const char* entry, const QString& ignored)
{
    return RuntimeText::tr("[Web] %1=%2 in Larkspur.ini is not an http or https address and is ignored")
        .arg(QLatin1String(entry), ignored);
}

} // namespace lark

#pragma once
// The two web pages the program opens: the product's page ("Go to Larkspur Home
// Page...") and the maker's home page ("Go to Fennick..." and the About box).
// Both are settings of the settings file, [Web] ProductPage and [Web] MakerPage;
// a missing or blank entry gives the default.

#include <QString>

namespace lark {

inline constexpr const char* kDefaultProductPage = "https://larkspur.example.org/";
inline constexpr const char* kDefaultMakerPage = "https://fennick.example.org/";
inline constexpr const char* kProductPageKey = "Web/ProductPage";
inline constexpr const char* kMakerPageKey = "Web/MakerPage";

struct WebLinks
{
    QString productPage = QString::fromLatin1(kDefaultProductPage);
    QString makerPage = QString::fromLatin1(kDefaultMakerPage);
};

// The addresses from the settings file at `settingsPath` (INI form); an empty
// path, a missing file or blank entries give the defaults.
WebLinks readWebLinks(const QString& settingsPath);

} // namespace lark

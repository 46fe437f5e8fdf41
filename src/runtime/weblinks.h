#pragma once
// The two web pages the program opens: the product's page ("Go to Larkspur Home
// Page...") and the maker's home page ("Go to Fennick..." and the About box).
// Both are settings of the settings file, [Web] ProductPage and [Web] MakerPage
// (readWebLinks in catalogue/settings.h); a missing or blank entry gives the default.

#include <QString>

namespace lark {

inline constexpr const char* kDefaultProductPage = "https://larkspur.example.org/";
inline constexpr const char* kDefaultMakerPage = "https://fennick.example.org/";

struct WebLinks
{
    QString productPage = QString::fromLatin1(kDefaultProductPage);
    QString makerPage = QString::fromLatin1(kDefaultMakerPage);
};

} // namespace lark

#pragma once
// A table row described by a sentence ("a link at the target is replaced")
// named as a test case: its words run together, each capitalised
// ("ALinkAtTheTargetIsReplaced"), everything but letters and digits dropped.

#include <cctype>
#include <string>

namespace lark::test {

inline std::string caseName(const char* sentence)
{
    std::string name;
    bool upper = true;
    for (const char* p = sentence; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

} // namespace lark::test

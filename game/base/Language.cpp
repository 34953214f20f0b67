/*
 * Maps a language code to the game's enum by cutting off the region, lowering the case and
 * searching a fixed table for the whole remaining name.
 */
#include "game/base/Language.h"

#include <cctype>
#include <utility>

namespace game {

kLanguage languageFromCode(const std::string& code) {
    std::string lower;
    // "zh-Hans" and "ZH_cn" both reduce to "zh"; a code without a separator is kept whole. The
    // cast matters because tolower is undefined for negative char values.
    for (char c : code.substr(0, code.find_first_of("-_")))
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, kLanguage> kCodes[] = {
        {"en", kLanguageEnglish},  {"zh", kLanguageChinese},   {"fr", kLanguageFrench},
        {"it", kLanguageItalian},  {"de", kLanguageGerman},    {"es", kLanguageSpanish},
        {"nl", kLanguageDutch},    {"ru", kLanguageRussian},   {"ko", kLanguageKorean},
        {"ja", kLanguageJapanese}, {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese},
        {"ar", kLanguageArabic},   {"nb", kLanguageNorwegian}, {"no", kLanguageNorwegian},
        {"pl", kLanguagePolish},   {"tr", kLanguageTurkish},   {"uk", kLanguageUkrainian},
        {"ro", kLanguageRomanian}, {"bg", kLanguageBulgarian},
    };
    for (const auto& [name, language] : kCodes) {
        if (lower == name)
            return language;
    }
    // Three-letter codes such as "fra" end here too.
    return kLanguageEnglish;
}

} // namespace game

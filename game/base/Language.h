#pragma once

#include <string>

namespace game {

// The game's language values, as stored under the settings key "lang". Chinese shows the simplified
// Chinese texts; every other value shows English.
enum kLanguage : int {
    kLanguageEnglish = 0,
    kLanguageChinese = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageGerman = 4,
    kLanguageSpanish = 5,
    kLanguageDutch = 6,
    kLanguageRussian = 7,
    kLanguageKorean = 8,
    kLanguageJapanese = 9,
    kLanguageHungarian = 10,
    kLanguagePortuguese = 11,
    kLanguageArabic = 12,
    kLanguageNorwegian = 13,
    kLanguagePolish = 14,
    kLanguageTurkish = 15,
    kLanguageUkrainian = 16,
    kLanguageRomanian = 17,
    kLanguageBulgarian = 18,
};

// The language of an ISO 639-1 code as the host reports it ("zh", "en", "ja", any case); English for
// an empty or unknown code.
kLanguage languageFromCode(const std::string& code);

} // namespace game

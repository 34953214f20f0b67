/*
 * Looks up ten editor text keys in English and in Chinese, and checks that neither text is empty,
 * that the two differ and that the English one holds no percent sign.
 */
#include "game/editor/EditorTexts.h"

#include "game/base/StringTable.h"

#include <gtest/gtest.h>

using namespace game;

// The editor's own texts (beyond the shared table's range) exist in both languages.
TEST(EditorTextsTest, EveryEditorTextHasBothLanguages) {
    const int keys[] = {kTextOffBoard,        kTextImportTitle,  kTextImportReplace, kTextImportNotPng,
                        kTextImportTooLarge,  kTextImportEmpty,  kTextExported,      kTextExportFailed,
                        kTextImportUnreadable, kTextExportEmpty};
    for (int key : keys) {
        const std::string& english = StringTable::get(key, false);
        const std::string& chinese = StringTable::get(key, true);
        EXPECT_FALSE(english.empty()) << key;
        EXPECT_FALSE(chinese.empty()) << key;
        // A Chinese entry that merely repeats the English one passes both emptiness checks and is
        // caught only here.
        EXPECT_NE(english, chinese) << key;
        EXPECT_EQ(english.find('%'), std::string::npos) << key;
    }
}

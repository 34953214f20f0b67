/*
 * Checks the table of interface texts in English and Chinese: which language is picked, which keys
 * have no text, whether the translations agree with the English, and how formatted texts are cut
 * to length. L_STR and L_STR2 follow the current language, so those tests steer it through the
 * host and Settings, while StringTable::get names the language itself. Two helpers support the
 * comparison, one listing printf conversions and one checking UTF-8.
 */
#include "game/base/StringTable.h"

#include "game/base/Language.h"
#include "game/base/Settings.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"

#include <regex>

using namespace game;

namespace {

struct StringTableTest : testsupport::GameStorageFixture {
    testsupport::RecordingHost host;
};

// The printf conversions of a format, in order.
std::vector<std::string> conversions(const std::string& format) {
    std::vector<std::string> found;
    // Flags, width and precision belong to the match, so "%-5d" is found whole. "%%" also matches
    // as one item, so its second sign is not taken for the start of another conversion.
    static const std::regex kConversion("%[-+ #0-9.]*[a-zA-Z%]");
    for (std::sregex_iterator it(format.begin(), format.end(), kConversion), end; it != end; ++it)
        found.push_back(it->str());
    return found;
}

bool isValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // pass as ASCII.
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length: 拼 is E6 8B BC, and E6 >> 4 is 0xE, so 3
        // bytes. A continuation byte in this place, such as 8B, gives 0 and is rejected.
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
        // Checked before the loop below, so a character cut off at the end is never read past the
        // text.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

TEST_F(StringTableTest, DeviceLanguagePicksTheTextsUntilOneIsChosen) {
    host.setText("getLanguage", "zh");
    EXPECT_EQ(L_STR(1), "跳过");
    EXPECT_EQ(L_STR(0), "网络连接失败\n点击重试");

    Settings::setLang(kLanguageEnglish);
    EXPECT_EQ(L_STR(1), "SKIP");
    EXPECT_EQ(L_STR(0), "Failed to connect internet\nClick to retry");

    Settings::setLang(-1);
    // Japanese is a known device language, yet the table holds only Chinese and English, so it
    // gets the English text.
    for (const char* device : {"ja", "fr", "en", ""}) {
        host.setText("getLanguage", device);
        EXPECT_EQ(L_STR(1), "SKIP") << device;
    }
}

TEST_F(StringTableTest, KeysWithoutTextAreEmptyInBothLanguages) {
    for (int key : {61, 62, 103, 105, 136, 137, 172, 201, 215, 237, 238, 245, -1, 1000}) {
        EXPECT_EQ(StringTable::get(key, false), "") << key;
        EXPECT_EQ(StringTable::get(key, true), "") << key;
    }
    EXPECT_EQ(StringTable::get(177, false), "%s commented your puzzle \"%s\"");
    EXPECT_EQ(StringTable::get(179, false), "🐶Hey, I'm back!😍");
}

TEST_F(StringTableTest, EveryTextHasATranslationWithTheSameConversions) {
    int texts = 0;
    for (int key = kStringFirst; key <= kStringLast; ++key) {
        const std::string& english = StringTable::get(key, false);
        if (english.empty())
            continue;
        ++texts;
        const std::string& chinese = StringTable::get(key, true);
        EXPECT_TRUE(isValidUtf8(chinese)) << key;
        // Only the platform's own name stays as it is.
        if (key != 106) {
            EXPECT_NE(chinese, english) << key << " has no translation";
        }
        // Arguments are passed by position, so a translation that swapped %s and %d would read
        // them with the wrong type.
        EXPECT_EQ(conversions(chinese), conversions(english)) << key;
        EXPECT_EQ(english.find("%%"), std::string::npos) << key;
    }
    // Keys without English text are skipped above, so a lost text would go unnoticed without this
    // count. Adjust it when texts are added or removed.
    EXPECT_EQ(texts, 230) << "every key of the table has its English text";
}

TEST_F(StringTableTest, FormattedTextsAreCutAtAWholeCharacter) {
    Settings::setLang(kLanguageEnglish);
    EXPECT_EQ(L_STR2(189, 12), "COMMENTS  12");
    EXPECT_EQ(L_STR2(177, "Ann", "Fox"), "Ann commented your puzzle \"Fox\"");
    const std::string longName(300, 'a');
    // "Created by " has 11 bytes, and 11 + 116 makes the limit of 127.
    EXPECT_EQ(L_STR2(191, longName.c_str()), "Created by " + std::string(116, 'a'));

    Settings::setLang(kLanguageChinese);
    EXPECT_EQ(L_STR2(189, 12), "评论  12");
    EXPECT_EQ(L_STR2(219, 5), "再完成5个拼图即可解锁");
    std::string longChinese;
    for (int i = 0; i < 100; ++i)
        longChinese += "拼";
    const std::string cut = L_STR2(191, longChinese.c_str());
    // The prefix 作者： takes 9 bytes and 39 characters take 117, together 126. The 40th would end at
    // 129, so the one byte left over stays unused.
    EXPECT_EQ(cut.size(), 126u) << "127 bytes would split a character";
    EXPECT_TRUE(isValidUtf8(cut));
    EXPECT_EQ(cut.rfind("作者：", 0), 0u);
}

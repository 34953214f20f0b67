/*
 * Checks a key-value store whose values live in memory and in one encrypted JSON file. A setter
 * changes the value in memory and then rewrites the file; unload() drops the memory, so the next
 * getter reads the disk again, which is how a restart is imitated. Reading the file directly
 * through EncryptedFile goes round the store's memory and tells a saved value from one that is
 * only remembered.
 */
#include "game/storage/SecureSettings.h"

#include "engine/platform/FileUtils.h"
#include "game/base/BuildConfig.h"
#include "game/storage/EncryptedFile.h"

#include "tests/support/GameStorageFixture.h"

using game::EncryptedFile;
using game::SecureSettings;

namespace {

struct SecureSettingsTest : testsupport::GameStorageFixture {
    // Decrypts the file afresh on each call. The key is spelled out here, so it has to match the
    // one the store uses under this fixture, or the result is empty.
    std::optional<nlohmann::json> fileContent() const {
        return EncryptedFile::readObject(pathOf("ss"), "Ny5kRd2UfJ8sWq4E");
    }
};

} // namespace

TEST_F(SecureSettingsTest, ValuesSurviveARestartInTheEncryptedFile) {
    SecureSettings::addInt(SecureSettings::kHints, 3);
    SecureSettings::setInt(SecureSettings::kCoinsV2, 120);
    SecureSettings::setBool("flag", true);
    SecureSettings::setString("note", "héllo");
    // addInt works on the stored value: 120 and -20 leave 100, both in the file and after the
    // reload.
    SecureSettings::addInt(SecureSettings::kCoinsV2, -20);

    EXPECT_EQ(fileContent(), (nlohmann::json{{"hs", 3}, {"cc2", 100}, {"flag", true}, {"note", "héllo"}}))
        << "the file is rewritten after every change";
    auto bytes = eng::FileUtils::getInstance().readBytes(pathOf("ss"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()).find("cc2"), std::string::npos) << "not in the clear";

    SecureSettings::unload();
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kHints, 0), 3);
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kCoinsV2, 0), 100);
    EXPECT_TRUE(SecureSettings::getBool("flag", false));
    EXPECT_EQ(SecureSettings::getString("note"), "héllo");
}

TEST_F(SecureSettingsTest, MembersOfAnotherTypeReadAsTheDefault) {
    SecureSettings::setString(SecureSettings::kCoinsV2, "999");
    SecureSettings::setInt("count", 7);
    // The text "999" is not converted to a number; the caller's default of 0 comes back.
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kCoinsV2, 0), 0);
    EXPECT_EQ(SecureSettings::getInt("absent", 25), 25);
    EXPECT_TRUE(SecureSettings::getBool("count", true));
    EXPECT_EQ(SecureSettings::getString("count"), "");

    // addInt on a member that is not an integer starts from 0.
    SecureSettings::addInt(SecureSettings::kCoinsV2, 5);
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kCoinsV2, 0), 5);
}

TEST_F(SecureSettingsTest, AFileThatDoesNotDecryptStartsEmpty) {
    SecureSettings::setInt(SecureSettings::kHints, 9);
    SecureSettings::setInt(SecureSettings::kFood, 4);
    auto bytes = eng::FileUtils::getInstance().readBytes(pathOf("ss"));
    ASSERT_TRUE(bytes);
    (*bytes)[2] ^= 0x5a;
    ASSERT_TRUE(eng::FileUtils::getInstance().writeBytes(pathOf("ss"), *bytes));

    // Without this the getters would answer from memory and the damaged bytes would not be read.
    SecureSettings::unload();
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kHints, 0), 0);
    // The default of 1 differs from the stored 4, so the answer shows that the old value is gone.
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kFood, 1), 1);

    // The next change writes a good file again.
    SecureSettings::addInt(SecureSettings::kHints, 2);
    // Only "hs" is there, as 0 + 2: the 4 for food was lost with the damaged file and is not
    // written back.
    EXPECT_EQ(fileContent(), (nlohmann::json{{"hs", 2}}));
}

TEST_F(SecureSettingsTest, AFailedWriteKeepsTheValueInMemory) {
    SecureSettings::setInt(SecureSettings::kWater, 1);
    // While this hook returns false the write of 2 fails. The empty function set two lines below
    // removes the hook again, so that it does not outlast the one write it is meant for.
    eng::FileUtils::getInstance().setWriteInterruptForTesting([](size_t) { return false; });
    SecureSettings::setInt(SecureSettings::kWater, 2);
    eng::FileUtils::getInstance().setWriteInterruptForTesting({});

    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kWater, 0), 2);
    EXPECT_EQ(fileContent(), (nlohmann::json{{"water", 1}})) << "the old file stays whole";
}

TEST_F(SecureSettingsTest, WithoutAKeyNothingIsWritten) {
    nimbo::BuildConfig::shared().secureSettingsKey.clear();
    SecureSettings::setInt(SecureSettings::kHints, 4);
    // The empty key stops the write but not the change in memory, so the getter still sees 4.
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kHints, 0), 4);
    EXPECT_FALSE(eng::FileUtils::getInstance().isFileExist(pathOf("ss")));
}

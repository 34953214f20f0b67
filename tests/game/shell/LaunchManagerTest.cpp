/*
 * Checks when the first-start wizard is needed, how a pet file that cannot be read is treated, and
 * what an app launch sets going. Pet files are written straight to storage and the loaded pet is
 * dropped, so each check reads the new file.
 */
#include "game/shell/LaunchManager.h"

#include "game/economy/KPQAd.h"
#include "game/library/StateManager.h"
#include "game/library/UrlManager.h"
#include "game/pet/PetData.h"
#include "game/storage/EncryptedFile.h"

#include "tests/support/GameStorageFixture.h"

using namespace game;

namespace {

struct LaunchManagerTest : testsupport::GameStorageFixture {
    void SetUp() override {
        GameStorageFixture::SetUp();
        UrlManager::getInstance().reset();
        KPQAd::reset();
    }
    void writePet(const nlohmann::json& pet) {
        ASSERT_TRUE(EncryptedFile::writeObject(PetData::kFileName, "Wq3mPv8LxT2nBc6H", pet));
        PetData::unload();
    }
};

} // namespace

TEST_F(LaunchManagerTest, FirstWizardOnlyForAnUnnamedPetWithNothingFinished) {
    ASSERT_EQ(StateManager::getInstance().getFinishCount(), 0) << "a fresh process";
    EXPECT_TRUE(LaunchManager::needFirstWizard()) << "no pet file";

    writePet({{"name", ""}, {"lv", 1}});
    EXPECT_TRUE(LaunchManager::needFirstWizard());

    writePet({{"name", "Biscuit"}, {"lv", 2}});
    EXPECT_FALSE(LaunchManager::needFirstWizard());
    EXPECT_EQ(PetData::load()->getName(), "Biscuit");

    writePet({{"name", ""}});
    // Comes last because the finished level stays recorded in the StateManager, and the wizard
    // checks above rely on a count of 0.
    StateManager::getInstance().setFinishTime(17, 42);
    EXPECT_FALSE(LaunchManager::needFirstWizard()) << "a finished level, even with an unnamed pet";
}

TEST_F(LaunchManagerTest, AnUnreadablePetFileIsAnUnnamedPet) {
    // Written with a different key from the one in writePet, so the load cannot read it. The name
    // Rex is lost and the pet counts as unnamed, though getName still gives a default to show.
    ASSERT_TRUE(EncryptedFile::writeObject(PetData::kFileName, "Ny5kRd2UfJ8sWq4E", {{"name", "Rex"}}));
    PetData::unload();
    EXPECT_FALSE(PetData::load()->hasName());
    EXPECT_EQ(PetData::load()->getName(), "PUG");
}

TEST_F(LaunchManagerTest, AppLaunchMakesLinksReadyAndAsksForTheHouseAdvertisement) {
    auto& links = UrlManager::getInstance();
    links.open("https://example.org/share?code=a");
    links.open("https://example.org/share?code=b");
    EXPECT_TRUE(links.hasPendingUrl());

    LaunchManager::onAppLaunch();
    EXPECT_TRUE(links.isReady());
    EXPECT_FALSE(links.hasPendingUrl()) << "the pending link was taken";
    EXPECT_TRUE(KPQAd::isShowWhenReady());
}

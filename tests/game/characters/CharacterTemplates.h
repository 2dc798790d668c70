#pragma once
// What the character games' template tests share: a game's art and sound keys copied from
// content/, built by makeover-content and served on loopback, downloaded by the game's label
// before each test, and helpers to instantiate a key's template and look around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ContentServerFixture.h"
#include "TestWorld.h"
#include "ToolsSupport.h"
#include "app/GameRegistration.h"
#include "game/touch/TouchReciever.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/World.h"
#include "platform/addressables/Addressables.h"
#include "platform/animation/Animator.h"

namespace character_templates {

namespace fs = std::filesystem;

/// `Game` names the game: `static constexpr const char* kPrefix` ("miro"), `kLabel` ("lb_miro"),
/// `kGameKey` ("ActivityMiro") and `kGameTemplate` (the built-in game's file).
template <class Game>
class CharacterTemplates : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_sources = std::make_unique<tools_test::TempDir>();
        // The art and the sound table: the templates name both by address.
        const fs::path content = s_sources->path() / "content";
        fs::create_directories(content);
        for (const std::string suffix : {"_art", "_stage_sound"}) {
            const std::string key = Game::kPrefix + suffix;
            fs::copy(fs::path(MIRO_CONTENT_DIR) / key, content / key, fs::copy_options::recursive);
        }
        s_server = std::make_unique<addressables_test::ContentServer>(content);
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_sources.reset();
    }
    void SetUp() override {
        TestWorld::SetUp();
        app::RegisterGameComponents();
        engine::Addressables::SetRemoteLoadPath(s_server->base() + "/");
        auto op = engine::Addressables::DownloadDependenciesAsync(Game::kLabel);
        ASSERT_TRUE(addressables_test::RunUntil(engine(), [&] { return op.IsDone(); }));
        ASSERT_EQ(op.Status(), engine::AsyncOperationStatus::Succeeded) << op.OperationException();
    }
    void TearDown() override {
        TestWorld::TearDown();
    }

    /// Instantiates a download key's template from content/ (or the game from the built-in
    /// resources) and expects it to build without a single error line.
    engine::GameObject* Make(const std::string& key, engine::Transform* parent = nullptr) {
        const fs::path file = key == Game::kGameKey ? fs::path(Game::kGameTemplate)
                                                    : fs::path(MIRO_CONTENT_DIR) / key / (key + ".json");
        auto t = engine::Template::FromFile(file.string(), key);
        EXPECT_TRUE(t) << file;
        if (!t) return nullptr;
        engine::GameObject* go = t->Instantiate(parent);
        for (const auto& e : engine::Debug::Captured())
            EXPECT_NE(e.type, engine::LogType::Error) << key << ": " << e.message;
        return go;
    }
    static engine::GameObject* Child(engine::GameObject* go, int i) {
        if (!go || i >= go->transform().childCount()) return nullptr;
        return &go->transform().GetChild(i)->gameObject();
    }
    /// The touchable objects in the order the game lists them.
    static std::vector<std::string> ReceiverNames() {
        std::vector<std::string> out;
        for (Tamsel::Dev::TouchReciever* r : engine::FindObjectsOfType<Tamsel::Dev::TouchReciever>())
            out.push_back(r->gameObject().name);
        return out;
    }
    static void ExpectStates(engine::Animator* a, const std::vector<std::string>& states, const std::string& who) {
        ASSERT_NE(a, nullptr) << who;
        for (const auto& s : states) EXPECT_TRUE(a->HasState(0, s)) << who << " lacks " << s;
    }

    static inline std::unique_ptr<tools_test::TempDir> s_sources;
    static inline std::unique_ptr<addressables_test::ContentServer> s_server;
};

}  // namespace character_templates

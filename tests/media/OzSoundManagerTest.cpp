/*
 * Drives the sound manager singleton inside a simulated world and checks how it hands out pooled
 * audio sources, keeps music on one source and passes volume settings on to the mixer. The fixture
 * builds the world and fetches the manager; the tests then start clips, advance frames or seconds,
 * and read the sources, the pool entries, the log or a recorded mix. A stopped or finished source
 * becomes reusable through a refresh that runs with the frames, so checks on reuse have to let
 * time pass first. The volume settings are static and outlive a world, which is why the teardown
 * resets them.
 */
#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "TestWorld.h"
#include "media/CommonDataPath.h"
#include "media/OzSoundManager.h"
#include "media/SoundSetting.h"
#include <limits>

#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/audio/AudioEngine.h"
#include "platform/Time.h"
#include "platform/World.h"

using engine::AudioSource;
using engine::Ref;
using media_test::Tone;
using Tamsel::Util::CommonDataPath;
using Tamsel::Util::OzSoundManager;
using Tamsel::Util::SoundSetting;

namespace {

// An empty behaviour, needed as the host on which a test can start a coroutine.
class Runner : public engine::Behaviour {};

class SoundManager : public testing_support::TestWorld {
protected:
    void SetUp() override {
        // The world comes first, since the manager fetched next lives on an object in its
        // persistent scene.
        TestWorld::SetUp();
        sound = OzSoundManager::Instance();
    }
    void TearDown() override {
        // Assigns the static fields directly instead of going through the setters, so that values
        // changed in one test do not carry over into the next.
        SoundSetting::m_masterVolume = SoundSetting::m_bgmVolume = SoundSetting::m_sfxVolume = 0;
        SoundSetting::m_voiceVolume = 0;
        SoundSetting::m_guideVoice = true;
        TestWorld::TearDown();
    }
    const std::vector<Tamsel::Util::AudioSourceData>& Pool() const {
        return sound->m_audioSourceContainer->GetAllAudioSoucre();
    }
    /// The pool entry that holds `source`.
    const Tamsel::Util::AudioSourceData& Entry(const Ref<AudioSource>& source) const {
        for (const auto& e : Pool())
            if (e.GetAudioSource() == source) return e;
        // Throwing on an unknown source ends the test with a clear error, and no reference to a
        // made-up entry has to be returned.
        throw std::runtime_error("source not pooled");
    }

    OzSoundManager* sound = nullptr;
};

TEST_F(SoundManager, LivesOnItsOwnPersistentObjectWithPoolAndMixerGroups) {
    EXPECT_EQ(OzSoundManager::Instance(), sound);
    EXPECT_EQ(sound->gameObject().name, "Tamsel.Util.OzSoundManager");
    EXPECT_EQ(sound->gameObject().sceneHandle(), world().persistentScene());
    ASSERT_TRUE(sound->m_audioSourceContainer);
    EXPECT_EQ(sound->m_audioSourceContainer->gameObject().name, "AudioSourceContainer");
    EXPECT_EQ(sound->m_audioSourceContainer->transform().parent(), &sound->transform());
    ASSERT_TRUE(sound->m_audioMixer);
    // The comparison depends on order: the map has to yield the group names alphabetically for the
    // vectors to match.
    std::vector<std::string> groups;
    for (const auto& [name, group] : sound->m_diMixerGroups) groups.push_back(name);
    EXPECT_EQ(groups, (std::vector<std::string>{"BGM", "Guide", "Master", "SFX", "Voice"}));
    // The pool starts without sources; they are added as sounds ask for them.
    EXPECT_TRUE(Pool().empty());
}

TEST_F(SoundManager, SoundsStartedTogetherGetTheirOwnSourcesAndOverlap) {
    auto a = sound->PlaySound(Tone("a", 0.5), 1.0f);
    // No frame runs between the two calls, so the first source is still busy and the second sound
    // must get another one.
    auto b = sound->PlaySound(Tone("b", 0.5), 0.7f);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    RunFrames(3);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FLOAT_EQ(b->volume(), 0.7f);
    EXPECT_FALSE(a->loop());
    EXPECT_EQ(Pool().size(), 2u);
}

TEST_F(SoundManager, ThePoolGrowsToThePeakAndReusesFinishedSources) {
    std::vector<Ref<AudioSource>> first;
    // Three starts with no frame in between cannot share a source, so the peak here is 3.
    for (int i = 0; i < 3; ++i) first.push_back(sound->PlaySound(Tone("burst", 0.1), 1.0f));
    EXPECT_EQ(Pool().size(), 3u);
    // 0.25 s outlasts the 0.1 s clips and leaves frames over for the refresh that releases them.
    RunFor(0.25);
    for (const auto& e : Pool()) {
        // IsActive() being true means that the entry is free to be handed out, not that it is
        // sounding.
        EXPECT_TRUE(e.IsActive());
        EXPECT_EQ(e.GetAudioSource()->clip(), nullptr);
    }
    auto again = sound->PlaySound(Tone("again", 0.1), 1.0f);
    auto second = sound->PlaySound(Tone("again", 0.1), 1.0f);
    // Free entries are handed out in the order in which they were pooled. The first call takes its
    // entry at once, so the second one moves on to the next.
    EXPECT_EQ(again, first[0]);
    EXPECT_EQ(second, first[1]);
    EXPECT_EQ(Pool().size(), 3u);
    // Counting the components on the container object also catches a source that was added there
    // without being listed in the pool.
    EXPECT_EQ(sound->m_audioSourceContainer->gameObject().GetComponents<AudioSource>().size(), 3u);
}

TEST_F(SoundManager, APausedSoundHoldsItsSourceUntilStopped) {
    auto paused = sound->PlaySound(Tone("paused", 0.1), 1.0f);
    sound->Pause(paused);
    // Five times the clip's length: a paused source is not playing, but that must not be mistaken
    // for having finished.
    RunFor(0.5);
    EXPECT_FALSE(Entry(paused).IsActive());
    auto other = sound->PlaySound(Tone("other", 0.1), 1.0f);
    EXPECT_NE(other, paused);

    sound->StopAllSound();
    EXPECT_EQ(paused->clip(), nullptr);
    EXPECT_FALSE(Entry(paused).IsActive()) << "freed by the next refresh, not at once";
    RunFrames(1);
    EXPECT_TRUE(Entry(paused).IsActive());
    // Both entries are free by now, because StopAllSound ended the other sound as well. The
    // formerly paused source is chosen since it was pooled first.
    EXPECT_EQ(sound->PlaySound(Tone("next", 0.1), 1.0f), paused);
}

TEST_F(SoundManager, StopEndsOneSoundAndPauseAllHoldsEveryOne) {
    auto a = sound->PlaySound(Tone("a", 1), 1.0f);
    auto b = sound->PlaySound(Tone("b", 1), 1.0f);
    sound->PlayBGM(Tone("theme", 1), 1.0f);
    sound->Stop(a);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->clip(), nullptr);
    sound->PauseAll();
    EXPECT_FALSE(b->isPlaying());
    EXPECT_FALSE(sound->m_bgmAudioSource->isPlaying());
    // ResumeBGM() reaches the music source alone. The sound in b stays held, so this call does not
    // undo PauseAll().
    sound->ResumeBGM();
    EXPECT_TRUE(sound->m_bgmAudioSource->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    // None is accepted everywhere.
    sound->Stop(nullptr);
    sound->Pause(nullptr);
}

TEST_F(SoundManager, MusicSwitchesOnItsOneSource) {
    // Asking for the name before any music has started is allowed and gives an empty string.
    EXPECT_EQ(sound->GetNameBGM(), "");
    sound->PlayBGM(Tone("BaseBGM", 0.5), 0.2f);
    auto music = sound->m_bgmAudioSource;
    ASSERT_TRUE(music);
    EXPECT_EQ(sound->GetNameBGM(), "BaseBGM");
    RunFor(1.2);  // looping: still in use after the clip's length
    EXPECT_TRUE(music->isPlaying());
    // Looping music does not count as finished: after 1.2 s, more than two passes of the 0.5 s
    // clip, its entry is still taken.
    EXPECT_FALSE(Entry(music).IsActive());

    sound->PlayBGM(Tone("EndingBGM", 0.5), 0.2f);
    // New music replaces the clip on the source already in use, so references to that source stay
    // valid and the pool stays at one entry.
    EXPECT_EQ(sound->m_bgmAudioSource, music);
    EXPECT_EQ(sound->GetNameBGM(), "EndingBGM");
    EXPECT_TRUE(music->loop());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Pool().size(), 1u);

    sound->StopBGM();
    EXPECT_EQ(sound->GetNameBGM(), "");
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundManager, StopAllSoundSilencesTheMusicForGood) {
    sound->PlayBGM(Tone("theme", 2), 1.0f);
    sound->PlaySound(Tone("click", 2), 1.0f);
    sound->StopAllSound();
    // Resuming works after PauseAll(), but after a full stop it must find nothing to bring back.
    sound->ResumeBGM();
    RunFrames(2);
    EXPECT_FALSE(sound->m_bgmAudioSource->isPlaying());
    // Both clips last 2 s, so neither can have run out within two frames; a count of 0 has to come
    // from the stop.
    EXPECT_EQ(engine::AudioEngine::Instance()->playingVoiceCount(), 0);
}

TEST_F(SoundManager, MissingClipsPlayNothing) {
    EXPECT_EQ(sound->PlaySound(Tamsel::Util::OzSoundManager::ClipRef(), 1.0f), nullptr);
    EXPECT_TRUE(Pool().empty()) << "no source is taken for a missing clip";

    EXPECT_EQ(sound->PlaySound("Common/Sounds/not_there", 1.0f), nullptr);
    // The logged line names the path and says in Korean that it does not exist.
    EXPECT_TRUE(HasLine("Common/Sounds/not_there 이(가) 존재하지 않습니다.")) << LogText();

    sound->PlayBGM("Common/Sounds/not_there_either", 1.0f);
    // Unlike a refused one-shot, music with a missing clip still leaves m_bgmAudioSource set. The
    // source does not play, and one frame later its entry is free for other sounds.
    ASSERT_TRUE(sound->m_bgmAudioSource);
    EXPECT_FALSE(sound->m_bgmAudioSource->isPlaying());
    RunFrames(1);
    EXPECT_TRUE(Entry(sound->m_bgmAudioSource).IsActive());
}

TEST_F(SoundManager, WithoutItsPoolAOneShotLogsAndPlaysNothing) {
    // Destroys the container at once, not at the end of the frame, so the very next call already
    // has to cope without a pool.
    engine::DestroyImmediate(&sound->m_audioSourceContainer->gameObject());
    EXPECT_EQ(sound->PlaySound(Tone("click", 0.1), 1.0f), nullptr);
    EXPECT_TRUE(HasLine("[Exception] Audio source container is null")) << LogText();
}

TEST_F(SoundManager, WaitingPlaysEndWithTheSound) {
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
    // Stays negative until the coroutine gets past its wait, so a value below 0 means that it is
    // still waiting.
    double endedAt = -1;
    const double start = engine::Time::time;
    // The lambda takes its data as parameters, not captures: parameters live in the coroutine
    // frame, while captures would die with the temporary lambda at the end of this statement. The
    // reference to endedAt stays good because the local outlives the routine's run.
    runner->StartRoutine([](OzSoundManager* s, double& at) -> engine::Routine {
        co_await s->PlaySoundAsync(Tone("speech", 0.25), 1.0f);
        at = engine::Time::time;
    }(sound, endedAt));
    RunFor(0.2);
    EXPECT_LT(endedAt, 0);
    RunFor(0.2);
    ASSERT_GE(endedAt, 0);
    EXPECT_GE(endedAt - start, 0.25 - 1e-6);
    // Allows two and a half frames at 60 per second on top of the clip: 0.25 + 0.042 gives about
    // 0.292 s at the latest.
    EXPECT_LE(endedAt - start, 0.25 + 2.5 / 60);

    bool done = false;
    // Neither wait may cost a frame, since none runs before the check: an empty source and a
    // missing clip both have to complete inside StartRoutine().
    runner->StartRoutine([](OzSoundManager* s, bool& d) -> engine::Routine {
        co_await s->PlaySoundAsync(OzSoundManager::SourceRef());
        co_await s->PlaySoundAsync("Common/Sounds/not_there", 1.0f);
        d = true;
    }(sound, done));
    EXPECT_TRUE(done) << "nothing to wait for ends at once";
}

TEST_F(SoundManager, VolumeSettingsAreClampedAndReachTheMixer) {
    std::vector<float> heard;
    const auto id = SoundSetting::onChangeMasterVol.Add([&](float v) { heard.push_back(v); });
    // The range is -80 to 20 dB, so 30 becomes 20 and -100 becomes -80. Listeners receive the
    // clamped value, not the requested one.
    SoundSetting::SetMasterVolume(30);
    SoundSetting::SetMasterVolume(-100);
    SoundSetting::SetSFXVolume(-6);
    // The event is static while the callback writes to a local vector, so it has to be removed
    // before the test returns.
    SoundSetting::onChangeMasterVol.Remove(id);
    EXPECT_EQ(heard, (std::vector<float>{20, -80}));
    EXPECT_FLOAT_EQ(SoundSetting::MasterVolume(), -80);
    // bgm starts at 1 so that the 0 expected below can only have been read from the mixer.
    float master = 0, sfx = 0, bgm = 1;
    ASSERT_TRUE(sound->m_audioMixer->GetFloat("MasterVolume", master));
    ASSERT_TRUE(sound->m_audioMixer->GetFloat("SFXVolume", sfx));
    ASSERT_TRUE(sound->m_audioMixer->GetFloat("BGMVolume", bgm));
    EXPECT_FLOAT_EQ(master, -80);
    EXPECT_FLOAT_EQ(sfx, -6);
    EXPECT_FLOAT_EQ(bgm, 0);
    // An unknown group name throws instead of being ignored.
    EXPECT_THROW(sound->SetMixerGroupVolume("Nowhere", 0), std::out_of_range);
}

// Music, sounds, voices and the guide's lines each follow their own setting in the recorded mix,
// from the moment it changes, in the middle of a clip.
TEST_F(SoundManager, EachVolumeSettingIsHeardOnItsOwnSoundsAtOnce) {
    auto* audio = engine::AudioEngine::Instance();
    ASSERT_NE(audio, nullptr);
    // Recording starts before the first clip, so each RunFor(1.0) below fills exactly one second
    // of the file.
    audio->StartRecording();
    // 0-1 s: only the music; 1-2 s: music off. 2-3 s: a sound, 3-4 s at -6 dB.
    // 4-5 s: a voice line, 5-6 s voices off. 6-7 s: the guide and a friend speak; 7-8 s guide off.
    sound->PlayBGM(Tone("theme", 10), 1.0f);
    RunFor(1.0);
    // The theme is muted, not stopped. It runs on silently, so the later levels come from the
    // sound under test alone.
    SoundSetting::SetBGMVolume(SoundSetting::MIN_VOLUME);
    RunFor(1.0);
    sound->PlaySound(Tone("splash", 2), 1.0f);
    RunFor(1.0);
    SoundSetting::SetSFXVolume(-6);
    RunFor(1.0);
    auto line = sound->PlayVoice(Tone("Stage01Speech1", 2), 1.0f);
    RunFor(1.0);
    SoundSetting::SetVoiceVolume(SoundSetting::MIN_VOLUME);
    RunFor(1.0);
    // Voices return to 0 dB so that the silence after SetGuideVoice(false) can only come from the
    // guide's own switch.
    SoundSetting::SetVoiceVolume(0);
    sound->PlayVoice(Tone("IntroTutorial1", 2), 1.0f);
    RunFor(1.0);
    SoundSetting::SetGuideVoice(false);
    RunFor(1.0);
    const auto file = dataDir() / "settings.wav";
    ASSERT_TRUE(audio->WriteWav(file.string()));
    const auto wav = media_test::ReadWav(file.string());
    // The first second gives the reference level. The windows stay 0.05 to 0.1 s away from the
    // second marks, where the settings change.
    const double full = wav.Rms(0.1, 0.9);
    EXPECT_GT(full, 0.1);
    EXPECT_LT(wav.Rms(1.05, 1.95), 1e-4) << "music off";
    EXPECT_NEAR(wav.Rms(2.1, 2.9), full, full * 0.05) << "a sound";
    // -6 dB is a factor of 10^(-6/20) = 0.501 in amplitude.
    EXPECT_NEAR(wav.Rms(3.05, 3.95) / full, 0.501, 0.03) << "sounds at -6 dB";
    EXPECT_NEAR(wav.Rms(4.1, 4.9), full, full * 0.05) << "a voice line";
    EXPECT_LT(wav.Rms(5.05, 5.95), 1e-4) << "voices off";
    EXPECT_NEAR(wav.Rms(6.1, 6.9), full, full * 0.05) << "the guide";
    EXPECT_LT(wav.Rms(7.05, 7.95), 1e-4) << "the guide's voice off";
    ASSERT_TRUE(line);
    EXPECT_EQ(line->outputAudioMixerGroup()->name(), "Voice");
    // Guide lines are recognised by clip name. IntroTutorial1 has to count as one too, or the last
    // second above would not be silent.
    EXPECT_TRUE(OzSoundManager::IsGuideLine("wub_title"));
    EXPECT_FALSE(OzSoundManager::IsGuideLine("Stage01Speech1"));
}

// The parents' settings come back with the next start; a stored value that is no number is ignored.
TEST_F(SoundManager, StoredSettingsComeBackAtTheNextStart) {
    SoundSetting::SetBGMVolume(-12);
    SoundSetting::SetVoiceVolume(-3);
    SoundSetting::SetGuideVoice(false);
    SoundSetting::StoreSettings();
    // Resets the fields behind the setters' backs after storing, so the values read further down
    // must come from the stored settings.
    SoundSetting::m_bgmVolume = SoundSetting::m_voiceVolume = 0;
    SoundSetting::m_guideVoice = true;
    // Overwrites the stored effects volume with NaN. Loading has to skip it and leave the effects
    // at 0.
    engine::PlayerPrefs::SetFloat(SoundSetting::EFFECTS_KEY, std::numeric_limits<float>::quiet_NaN());
    SoundSetting::LoadStored();
    EXPECT_FLOAT_EQ(SoundSetting::BGMVolume(), -12);
    EXPECT_FLOAT_EQ(SoundSetting::VoiceVolume(), -3);
    EXPECT_FLOAT_EQ(SoundSetting::SFXVolume(), 0);
    EXPECT_FALSE(SoundSetting::GuideVoice());
    float guide = 0, music = 0;
    ASSERT_TRUE(sound->m_audioMixer->GetFloat("GuideVolume", guide));
    ASSERT_TRUE(sound->m_audioMixer->GetFloat("BGMVolume", music));
    // The guide's on/off switch reaches the mixer as a volume: off is MIN_VOLUME on GuideVolume.
    EXPECT_FLOAT_EQ(guide, SoundSetting::MIN_VOLUME);
    EXPECT_FLOAT_EQ(music, -12);
    // Zero has no finite value in decibels, so it maps to the floor of the range.
    EXPECT_FLOAT_EQ(SoundSetting::LinearToDecibels(0), SoundSetting::MIN_VOLUME);
    EXPECT_FLOAT_EQ(SoundSetting::LinearToDecibels(1), 0);
    // 0.5 is about -6.02 dB and has to come back as 0.5, within float rounding.
    EXPECT_NEAR(SoundSetting::DecibelsToLinear(SoundSetting::LinearToDecibels(0.5f)), 0.5f, 1e-4);
}

TEST_F(SoundManager, TheCommonClipsAreThere) {
    EXPECT_TRUE(sound->PlaySound(CommonDataPath::COMMON_BTN_SOUND, 1.0f));
    sound->PlayBGM(std::string(CommonDataPath::COMMON_SOUND_BASE) + CommonDataPath::BGM_MAIN, 1.0f);
    // The music was started with folder plus name, but GetNameBGM() gives the bare clip name.
    EXPECT_EQ(sound->GetNameBGM(), CommonDataPath::BGM_MAIN);
    for (const char* name : {"scroll_u", "scroll_d"})
        EXPECT_TRUE(sound->PlaySound(std::string(CommonDataPath::COMMON_SOUND_BASE) + name, 1.0f)) << name;
    EXPECT_FALSE(HasLineContaining("[Audio]")) << LogText();
}

}  // namespace

// makeover-content against real folders: the catalogue it writes must describe the bundles exactly,
// a rebuild must be byte-identical, and unsafe or ambiguous content must be refused before any
// output is touched.
#include "ToolsSupport.h"
#include "contentformat/Catalog.h"
#include "contentformat/Sha256.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace makeover::content;
using tools_test::ReadFile;
using tools_test::RunProcess;
using tools_test::TempDir;
using tools_test::WriteFile;

namespace {

// Shared source content, used in place by tests that only read it; tests that alter content work
// on a copy.
const fs::path kFixture = fs::path(MAKEOVER_TOOLS_FIXTURES) / "content";

// Builds from a single content root. The tool's messages come back in the result, so tests can
// match them or print them on failure.
tools_test::ProcessResult BuildContent(const fs::path& content, const fs::path& out) {
    return RunProcess({MAKEOVER_CONTENT_BIN, "--quiet", "--content", content.string(), "--out", out.string()});
}

// A missing catalog.json reads as an empty string, so it shows up as a parse failure rather than
// as an empty catalogue.
Catalog LoadCatalog(const fs::path& out) { return ParseCatalog(ReadFile(out / "catalog.json")); }

// Entry name -> bytes, read back with libzip.
std::map<std::string, std::string> ZipEntries(const fs::path& archive) {
    int error = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks, so an archive whose headers disagree
    // fails to open.
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; the early return below handles the null archive.
    EXPECT_NE(zip, nullptr) << archive;
    std::map<std::string, std::string> entries;
    if (!zip) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the uncompressed size, so one read must deliver the whole entry; a shorter
        // read fails the expectation below.
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(file);
        entries[st.name] = bytes;
    }
    zip_close(zip);
    return entries;
}

// Maps each file's path relative to the output folder to its bytes. Leaving the folder out of the
// names lets two builds in different places be compared with a single ==.
std::map<std::string, std::string> OutputFiles(const fs::path& out) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (entry.is_regular_file()) files[entry.path().lexically_relative(out).string()] = ReadFile(entry.path());
    }
    return files;
}

}  // namespace

TEST(Sha256, MatchesPublishedDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Feeding "ab" and then "c" must give the digest of "abc", so the result does not depend on
    // how the input is cut up.
    Sha256 pieces;
    pieces.Update("ab");
    pieces.Update("c");
    EXPECT_EQ(pieces.FinishHex(), Sha256Hex("abc"));
    TempDir dir;
    WriteFile(dir.path() / "abc", "abc");
    EXPECT_EQ(Sha256OfFile(dir.path() / "abc"), Sha256Hex("abc"));
    EXPECT_THROW(Sha256OfFile(dir.path() / "missing"), std::runtime_error);
}

// Checks the catalogue against three independent things: its own hash and version, the archives on
// disk, and the source files in the fixture. The lookups by key, address and label are then tried
// on the same parsed catalogue.
TEST(ContentTool, CatalogueDescribesEveryBundleExactly) {
    TempDir out;
    auto run = BuildContent(kFixture, out.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::string text = ReadFile(out.path() / "catalog.json");
    // The comparison is exact, so catalog.hash holds the bare hex digest without even a final
    // newline.
    EXPECT_EQ(ReadFile(out.path() / "catalog.hash"), Sha256Hex(text));
    const Catalog catalog = ParseCatalog(text);
    EXPECT_EQ(catalog.version, catalog.ComputeVersion());
    // Writing the parsed catalogue must give back the same text, so parsing loses nothing and the
    // layout is fixed.
    EXPECT_EQ(WriteCatalog(catalog), text);

    // Fatal, since the next lines index the list. They also fix its order: alpha_stage_0 comes
    // before video_demo_pad_en.
    ASSERT_EQ(catalog.keys.size(), 2u);
    EXPECT_EQ(catalog.keys[0].key, "alpha_stage_0");
    EXPECT_EQ(catalog.keys[0].labels, (std::vector<std::string>{"default", "lb_alpha"}));
    EXPECT_EQ(catalog.keys[1].key, "video_demo_pad_en");
    EXPECT_EQ(catalog.keys[1].labels, (std::vector<std::string>{"default"}));

    for (const BundleInfo& bundle : catalog.bundles) {
        SCOPED_TRACE(bundle.name);
        const fs::path archive = out.path() / bundle.file;
        ASSERT_TRUE(fs::is_regular_file(archive));
        EXPECT_EQ(bundle.size, fs::file_size(archive));
        EXPECT_EQ(bundle.sha256, Sha256OfFile(archive));

        // The archive holds exactly the listed assets, byte for byte the sources, meta.json left out.
        const auto entries = ZipEntries(archive);
        // Equal counts plus a hit for each listed path leave no room for an unlisted entry in the
        // archive.
        ASSERT_EQ(entries.size(), bundle.assets.size());
        for (const AssetEntry& asset : bundle.assets) {
            const std::string source = ReadFile(kFixture / bundle.name / asset.path);
            ASSERT_TRUE(entries.count(asset.path)) << asset.path;
            EXPECT_EQ(entries.at(asset.path), source);
            EXPECT_EQ(asset.size, source.size());
        }
        EXPECT_FALSE(entries.count("meta.json"));
    }

    // Addresses: the key names its main asset; every asset is also "<key>/<path without extension>".
    auto stage = catalog.FindAsset("alpha_stage_0");
    // FindAsset gives an empty result for an unknown address, so this must hold before the result
    // is dereferenced.
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->asset->path, "alpha_stage_0.json");
    auto star = catalog.FindAsset("alpha_stage_0/sprites/star");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->asset->path, "sprites/star.png");
    EXPECT_EQ(catalog.FindAsset("video_demo_pad_en/chime")->bundle->name, "video_demo_pad_en");
    // meta.json steers the build but is not an asset, so it gets no address.
    EXPECT_FALSE(catalog.FindAsset("alpha_stage_0/meta"));

    // Reduces the bundle pointers to their names, so results can be compared as plain lists, order
    // included.
    auto names = [](const std::vector<const BundleInfo*>& bundles) {
        std::vector<std::string> out;
        for (const BundleInfo* b : bundles) out.push_back(b->name);
        return out;
    };
    // BundlesFor takes a label or an asset address: a label can bring several bundles, an address
    // brings the one holding the asset, and an unknown name gives an empty list instead of an
    // error.
    EXPECT_EQ(names(catalog.BundlesFor("lb_alpha")), (std::vector<std::string>{"alpha_stage_0"}));
    EXPECT_EQ(names(catalog.BundlesFor("default")), (std::vector<std::string>{"alpha_stage_0", "video_demo_pad_en"}));
    EXPECT_EQ(names(catalog.BundlesFor("alpha_stage_0/sprites/bubble")), (std::vector<std::string>{"alpha_stage_0"}));
    EXPECT_TRUE(catalog.BundlesFor("lb_nobody").empty());
}

// Builds the same content into two folders, a and b, and compares them whole. Then one source file
// changes and a is rebuilt in place, while b keeps the original state for the last comparison.
TEST(ContentTool, RebuildIsByteIdenticalAndOneChangeMovesOnlyItsBundle) {
    TempDir work;
    const fs::path content = work.path() / "content";
    fs::copy(kFixture, content, fs::copy_options::recursive);
    ASSERT_EQ(BuildContent(content, work.path() / "a").exitCode, 0);

    // Newer modification times and another time zone must not show in the output.
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        // Moves the times of files and folders 1000 hours, about 42 days, ahead. Zip entries carry
        // a modification time, so copying it from the source would make the archives differ.
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() + std::chrono::hours(1000));
    }
    // Classic zip timestamps are in local time, so the zone could leak into the bytes too. Going
    // through env sets TZ for this child only, as RunProcess passes on the environment of the test
    // itself.
    auto rebuilt = RunProcess({"/usr/bin/env", "TZ=Pacific/Kiritimati", MAKEOVER_CONTENT_BIN, "--quiet", "--content",
                               content.string(), "--out", (work.path() / "b").string()});
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.output;
    EXPECT_EQ(OutputFiles(work.path() / "a"), OutputFiles(work.path() / "b"));

    const Catalog before = LoadCatalog(work.path() / "a");
    WriteFile(content / "video_demo_pad_en" / "video_demo_pad_en.json", "{ \"video\": \"changed\" }\n");
    ASSERT_EQ(BuildContent(content, work.path() / "a").exitCode, 0);
    const Catalog after = LoadCatalog(work.path() / "a");
    // The unchanged key keeps its digest although the whole output was rebuilt, so only the
    // changed bundle gets a new one.
    EXPECT_EQ(after.FindBundle("alpha_stage_0")->sha256, before.FindBundle("alpha_stage_0")->sha256);
    EXPECT_NE(after.FindBundle("video_demo_pad_en")->sha256, before.FindBundle("video_demo_pad_en")->sha256);
    EXPECT_NE(after.version, before.version);
    EXPECT_NE(ReadFile(work.path() / "a" / "catalog.hash"), ReadFile(work.path() / "b" / "catalog.hash"));
}

// Rebuilding into a used folder must remove what the tool made for a key that is gone, yet leave a
// file it did not make. version_data.json stands for the latter.
TEST(ContentTool, KeepsOtherServerFilesAndDropsBundlesOfRemovedKeys) {
    TempDir work;
    const fs::path content = work.path() / "content";
    const fs::path out = work.path() / "out";
    fs::copy(kFixture, content, fs::copy_options::recursive);
    ASSERT_EQ(BuildContent(content, out).exitCode, 0);
    WriteFile(out / "version_data.json", "{}");

    fs::remove_all(content / "video_demo_pad_en");
    ASSERT_EQ(BuildContent(content, out).exitCode, 0);
    EXPECT_FALSE(fs::exists(out / "bundles" / "video_demo_pad_en.zip"));
    EXPECT_TRUE(fs::exists(out / "bundles" / "alpha_stage_0.zip"));
    EXPECT_EQ(ReadFile(out / "version_data.json"), "{}");
    EXPECT_EQ(LoadCatalog(out).keys.size(), 1u);
}

// No keys is a valid state: the tool exits with 0 and still writes a catalogue that parses.
TEST(ContentTool, EmptyContentFolderGivesAnEmptyCatalogue) {
    TempDir work;
    fs::create_directories(work.path() / "content");
    ASSERT_EQ(BuildContent(work.path() / "content", work.path() / "out").exitCode, 0);
    const Catalog catalog = LoadCatalog(work.path() / "out");
    EXPECT_TRUE(catalog.keys.empty());
    EXPECT_TRUE(catalog.bundles.empty());
}

// Files the build generates (spoken clips) live in a second root beside content/: the same key may
// appear in both and is bundled as one, but a file or meta.json of a key must come from one root only.
TEST(ContentTool, SecondRootMergesIntoItsKeysAndRefusesAFileInBoth) {
    TempDir work;
    const fs::path generated = work.path() / "generated";
    // The first file adds to a key that the fixture also has; the second brings in a key that
    // exists only in this root.
    WriteFile(generated / "alpha_stage_0" / "speech" / "hello.wav", "RIFF");
    WriteFile(generated / "speech_only" / "line.wav", "RIFF2");
    auto run = RunProcess({MAKEOVER_CONTENT_BIN, "--quiet", "--content", kFixture.string(), "--content", generated.string(),
                           "--out", (work.path() / "out").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Catalog catalog = LoadCatalog(work.path() / "out");
    ASSERT_EQ(catalog.keys.size(), 3u);
    // Keys from both roots are sorted together: speech_only falls between alpha_stage_0 and
    // video_demo_pad_en, and so has index 1.
    EXPECT_EQ(catalog.keys[1].key, "speech_only");
    // One bundle per key, holding the files of both roots; the key keeps its labels and main asset.
    EXPECT_EQ(catalog.keys[0].labels, (std::vector<std::string>{"default", "lb_alpha"}));
    EXPECT_EQ(catalog.FindAsset("alpha_stage_0/speech/hello")->bundle->name, "alpha_stage_0");
    EXPECT_EQ(catalog.FindAsset("alpha_stage_0")->asset->path, "alpha_stage_0.json");
    const auto entries = ZipEntries(work.path() / "out" / "bundles" / "alpha_stage_0.zip");
    EXPECT_EQ(entries.at("speech/hello.wav"), "RIFF");
    // A sprite from the fixture sits in the same archive as the clip from the second root, which
    // proves the merge.
    EXPECT_TRUE(entries.count("sprites/star.png"));

    // Each path exists in the fixture as well. The content "{}" does not matter for the sprite,
    // because the clash is about the path, not the bytes.
    for (const fs::path& clash : {fs::path("alpha_stage_0/sprites/star.png"), fs::path("alpha_stage_0/meta.json")}) {
        SCOPED_TRACE(clash);
        TempDir again;
        WriteFile(again.path() / "gen" / clash, "{}");
        auto refused = RunProcess({MAKEOVER_CONTENT_BIN, "--quiet", "--content", kFixture.string(), "--content",
                                   (again.path() / "gen").string(), "--out", (again.path() / "out").string()});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.output.find("is in both"), std::string::npos) << refused.output;
        // A clash must be found before the catalogue is written, so none may exist after the
        // refusal.
        EXPECT_FALSE(fs::exists(again.path() / "out" / "catalog.json"));
    }
    // A root that does not exist is an error, not an empty root; otherwise a mistyped path would
    // quietly give a catalogue without its files.
    auto missing = RunProcess({MAKEOVER_CONTENT_BIN, "--quiet", "--content", kFixture.string(), "--content",
                               (work.path() / "nowhere").string(), "--out", (work.path() / "out2").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("does not exist"), std::string::npos) << missing.output;
}

// One way to spoil valid content. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores; make applies the damage, and message is a piece of the text the
// tool must print.
struct BadContent {
    const char* name;
    std::function<void(const fs::path& content, const fs::path& outside)> make;
    const char* message;
};

class ContentToolRefuses : public ::testing::TestWithParam<BadContent> {};

// Starts from a copy of the valid fixture and applies a single change, so a refusal can be traced
// to that change. Matching the message as well as the exit code keeps a case from passing because
// of some other error.
TEST_P(ContentToolRefuses, WithoutWritingAnything) {
    TempDir work;
    const fs::path content = work.path() / "content";
    fs::copy(kFixture, content, fs::copy_options::recursive);
    // The link target really exists, so the link case is refused for where it points and not for
    // being broken.
    WriteFile(work.path() / "outside" / "secret.json", "{\"secret\": true}");
    GetParam().make(content, work.path() / "outside");

    auto run = BuildContent(content, work.path() / "out");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(work.path() / "out" / "catalog.json"));
    // Some cases spoil another key and leave alpha_stage_0 intact; even then its bundle must not
    // appear, so all keys are checked before the first archive is written.
    EXPECT_FALSE(fs::exists(work.path() / "out" / "bundles" / "alpha_stage_0.zip"));
}

// Each case changes one thing. In TwoAssetsOneAddress, star.json joins star.png, and without their
// extensions both would be alpha_stage_0/sprites/star. TwoMainCandidates likewise puts
// alpha_stage_0.png beside alpha_stage_0.json, so the key could mean either file. MetaTypo writes
// "label" for "labels", which must be reported rather than ignored.
INSTANTIATE_TEST_SUITE_P(
    BadContent, ContentToolRefuses,
    ::testing::Values(
        BadContent{"LinkOutOfKeyFolder",
                   [](const fs::path& c, const fs::path& o) { fs::create_symlink(o / "secret.json", c / "alpha_stage_0" / "leak.json"); },
                   "links outside its key folder"},
        BadContent{"LinkToSiblingKey",
                   [](const fs::path& c, const fs::path&) {
                       // A relative link resolves from the folder that holds it: two steps up from
                       // alpha_stage_0/sprites is the content folder. The target thus stays inside
                       // the content but belongs to another key, which is refused too.
                       fs::create_symlink("../../video_demo_pad_en/chime.wav", c / "alpha_stage_0" / "sprites" / "chime.wav");
                   },
                   "links outside its key folder"},
        BadContent{"MainPathWithDotDot",
                   [](const fs::path& c, const fs::path&) { WriteFile(c / "alpha_stage_0" / "meta.json", R"({"main": "../x.json"})"); },
                   "path leaves its folder"},
        BadContent{"MainAbsolute",
                   [](const fs::path& c, const fs::path&) { WriteFile(c / "alpha_stage_0" / "meta.json", R"({"main": "/etc/passwd"})"); },
                   "absolute path"},
        BadContent{"KeyNameWithSpace",
                   [](const fs::path& c, const fs::path&) { WriteFile(c / "bad key" / "a.json", "{}"); },
                   "is not a valid key"},
        BadContent{"TwoAssetsOneAddress",
                   [](const fs::path& c, const fs::path&) { WriteFile(c / "alpha_stage_0" / "sprites" / "star.json", "{}"); },
                   "address \"alpha_stage_0/sprites/star\""},
        BadContent{"TwoMainCandidates",
                   [](const fs::path& c, const fs::path&) { WriteFile(c / "alpha_stage_0" / "alpha_stage_0.png", "x"); },
                   "more than one file named alpha_stage_0"},
        BadContent{"LabelThatIsAKey",
                   [](const fs::path& c, const fs::path&) {
                       // The label equals the name of another key, so a lookup by that name would
                       // be ambiguous.
                       WriteFile(c / "alpha_stage_0" / "meta.json", R"({"labels": ["video_demo_pad_en"]})");
                   },
                   "is also a key or an address"},
        BadContent{"MetaTypo",
                   [](const fs::path& c, const fs::path&) { WriteFile(c / "alpha_stage_0" / "meta.json", R"({"label": ["x"]})"); },
                   "unknown member \"label\""},
        BadContent{"KeyWithoutAssets",
                   [](const fs::path& c, const fs::path&) { WriteFile(c / "hollow" / "meta.json", "{}"); },
                   "holds no assets"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryPath, NormalisesOrRefuses) {
    // The empty segment and the "." segment drop out, which leaves a, b and c.json.
    EXPECT_EQ(NormaliseEntryPath("a//b/./c.json"), "a/b/c.json");
    EXPECT_EQ(NormaliseEntryPath("./a/"), "a");
    // "a/../b" would stay inside the folder, yet it is refused: ".." is rejected, not resolved.
    // "." and "./" have nothing left after normalising and are refused like the empty path.
    for (const char* bad : {"", "/abs", "../a", "a/../b", "a/..", "a\\b", ".", "./"}) {
        EXPECT_THROW(NormaliseEntryPath(bad), CatalogError) << bad;
    }
    // The explicit length 3 carries the zero byte along; as a plain C string the argument would
    // end at "a", which is a valid path.
    EXPECT_THROW(NormaliseEntryPath(std::string_view("a\0b", 3)), CatalogError);
}

// Makes a small valid catalogue in memory, shows that it survives a round trip, and then breaks
// its text in one spot at a time. Because the untouched text parses, each refusal comes from the
// edit.
TEST(CatalogParse, RefusesWhatAClientMustNotTrust) {
    Catalog good;
    good.bundles.push_back(BundleInfo{"k", "bundles/k.zip", 10, std::string(64, 'a'), {AssetEntry{"x.json", {"k"}, 2}}});
    good.keys.push_back(KeyInfo{"k", {"default"}, {"k"}});
    // Computed last, because the version depends on the content and the bundle and key lists must
    // be complete by then.
    good.version = good.ComputeVersion();
    const std::string text = WriteCatalog(good);
    const Catalog back = ParseCatalog(text);
    EXPECT_EQ(WriteCatalog(back), text);

    // Replaces the first occurrence in a fresh copy, so edits do not add up. A pattern that is not
    // there is reported by name; this catches a case gone stale after the writer's layout changed.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string copy = text;
        const auto at = copy.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return copy.replace(at, from.size(), to);
    };
    // The digest must be 64 lower-case hex digits, so both 63 digits and 64 capitals are refused.
    // The "nope" case points a key at a bundle that does not exist; its pattern includes the line
    // break and indentation, so it depends on the exact layout WriteCatalog produces.
    const std::pair<std::string, std::string> cases[] = {
        {"\"bundles/k.zip\"", "\"../../k.zip\""},
        {"\"bundles/k.zip\"", "\"/tmp/k.zip\""},
        {"\"bundles/k.zip\"", "\"bundles//k.zip\""},
        {"\"x.json\"", "\"../x.json\""},
        {std::string(64, 'a'), std::string(63, 'a')},
        {std::string(64, 'a'), std::string(64, 'A')},
        {"\"size\": 10", "\"size\": -10"},
        {"\"format\": 1", "\"format\": 2"},
        {"\"bundles\": [\n        \"k\"", "\"bundles\": [\n        \"nope\""},
        {"\"version\"", "\"versio\""},
    };
    for (const auto& [from, to] : cases) {
        EXPECT_THROW(ParseCatalog(edited(from, to)), CatalogError) << from << " -> " << to;
    }
    // Text that is not JSON at all must give the same exception type, so callers need to catch
    // only CatalogError.
    EXPECT_THROW(ParseCatalog("not json"), CatalogError);
}

// makeover-video: renders a storyboard into an Ogg Theora + Vorbis clip.
//
//   makeover-video --storyboard content/.videos/video_miro.json --rigs content/.videos/rigs.json
//                  --art content --art assets/Resources --speech build/video-speech
//                  --language en --size 854x480 --out video_miro_phone_en.ogv [--frames DIR]
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/RenderTarget.h"
#include "tools/video/OggTheoraWriter.h"
#include "tools/video/Storyboard.h"

namespace fs = std::filesystem;

namespace {

// Both failures are thrown as std::runtime_error with the path in front, because the parser's own
// message cannot tell the storyboard from the rigs file. main calls this inside its try block, so
// either one ends the run with exit code 1.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    try {
        return nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

}  // namespace

// Works in a fixed order: options, storyboard, sound track, frames, then the file. A bad --size
// returns 2, an exception returns 1, and option errors return the code CLI11 chooses.
int main(int argc, char** argv) {
    CLI::App cli{"Renders a storyboard into an Ogg Theora + Vorbis video"};
    std::string board, rigs, speech, language = "en", size = "854x480", out, framesDir;
    std::vector<std::string> art;
    int fps = 24, quality = 10, keyframes = 48;
    double framesEvery = 5;
    cli.add_option("--storyboard", board, "The storyboard JSON")->required();
    cli.add_option("--rigs", rigs, "The rigs JSON the storyboard's actors name");
    cli.add_option("--art", art, "A folder of sprites and sound descriptors (repeatable)")->required();
    cli.add_option("--speech", speech, "Folder of the spoken lines: <film>/res-<language>/<clip>.wav");
    cli.add_option("--language", language, "Language of the titles and the speech");
    cli.add_option("--size", size, "Picture size WxH (even numbers)");
    cli.add_option("--fps", fps, "Frames per second")->check(CLI::Range(1, 60));
    cli.add_option("--quality", quality, "Picture quality 0 to 63")->check(CLI::Range(0, 63));
    cli.add_option("--keyframe-interval", keyframes, "Frames between keyframes")->check(CLI::Range(1, 64));
    cli.add_option("--out", out, "The .ogv file to write")->required();
    cli.add_option("--frames", framesDir, "Also write a PNG of a frame every --frames-every seconds into this folder");
    cli.add_option("--frames-every", framesEvery, "Seconds between the PNG frames")->check(CLI::PositiveNumber);
    CLI11_PARSE(cli, argc, argv);

    int width = 0, height = 0;
    // sscanf must fill both numbers: "854x480" passes, while "854" fills one and "855x480" has an
    // odd side, so both stop here before anything is loaded.
    if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 || width % 2 ||
        height % 2 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "makeover-video: --size must be WxH with even sides up to 4096\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        // The storyboard's file name without folder or extension, so
        // content/.videos/video_miro.json gives "video_miro". It selects the folder of spoken
        // lines and begins the PNG names, so renaming the storyboard changes both.
        const std::string film = fs::path(board).stem().string();
        makeover::video::SourceFolders folders{art, speech};
        const nlohmann::json rigDoc = rigs.empty() ? nlohmann::json::object() : ReadJson(rigs);
        auto story = makeover::video::Storyboard::Load(ReadJson(board), rigDoc, film, language, folders);

        makeover::video::WriterSettings ws;
        ws.width = width;
        ws.height = height;
        ws.fpsNumerator = fps;
        ws.quality = quality;
        ws.keyframeInterval = keyframes;
        // Rate and channel count describe the samples MixSound returns, interleaved stereo, and
        // must change together with it.
        ws.soundRate = engine::kMixerRate;
        ws.soundChannels = 2;
        ws.soundQuality = 0.0f;
        makeover::video::OggTheoraWriter writer(ws);
        writer.AddSound(story.MixSound());

        engine::RenderTarget frame(width, height);
        engine::Canvas2D canvas(frame);
        // Rounding up keeps a last, partly filled frame: 30 s at 24 fps is 720 frames, 30.01 s is
        // 721. Taking off 1e-9 stops a product that lands a hair above a whole number from adding
        // a frame.
        const int frames = static_cast<int>(std::ceil(story.length() * fps - 1e-9));
        if (!framesDir.empty()) fs::create_directories(framesDir);
        double nextPicture = 0;
        for (int i = 0; i < frames; ++i) {
            // Computed from the index rather than summed, so rounding errors don't build up over a
            // long film.
            const double t = static_cast<double>(i) / fps;
            story.DrawFrame(canvas, t);
            // One render target serves all frames, so its pixels go to the writer before the next
            // DrawFrame replaces them.
            writer.AddFrame({frame.Pixels(), static_cast<std::size_t>(width) * height});
            // The first picture is frame 0; at 24 fps and the default 5 s the next are frames 120
            // and 240. The 1e-9 keeps a rounding error from delaying a picture by one frame.
            if (!framesDir.empty() && t + 1e-9 >= nextPicture) {
                frame.SavePng((fs::path(framesDir) / fmt::format("{}_{}_{:05.1f}s.png", film, language, t)).string());
                nextPicture += framesEvery;
            }
        }
        const std::string bytes = writer.Finish();
        // A bare name such as "clip.ogv" has an empty parent path; made absolute first, it yields
        // the current folder.
        fs::create_directories(fs::absolute(out).parent_path());
        // A failed or interrupted run never leaves half a video behind for the content build.
        std::string error;
        if (!engine::WriteFileAtomically(out, bytes, &error)) throw std::runtime_error("cannot write " + out + ": " + error);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("makeover-video: %s (%s, %dx%d, %d frames, %.1f s, %zu KB) in %.1f s\n", out.c_str(), language.c_str(),
                    width, height, frames, story.length(), bytes.size() / 1024, secs);
    } catch (const std::exception& e) {
        // PNGs saved before the failure stay in their folder.
        std::fprintf(stderr, "makeover-video: %s: %s\n", board.c_str(), e.what());
        return 1;
    }
    return 0;
}

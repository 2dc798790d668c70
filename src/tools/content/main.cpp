// makeover-content: turns content/<key>/ folders into the catalogue and bundles that the content
// server hands out. See README.md beside this file for the layout.
#include "tools/content/ContentBuilder.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

// Returns 0 on success and 1 when the build throws a standard exception, whose message goes to
// stderr. A bad command line or a call for help ends inside CLI11_PARSE with the parser's own exit
// code.
int main(int argc, char** argv) {
    CLI::App app{"Builds the content catalogue and one zip bundle per download key"};
    // Used only when --content is absent; folders given on the command line replace this default
    // and do not add to it.
    std::vector<std::string> contentDirs{"content"};
    std::string outDir = "build/server-root";
    bool quiet = false;
    app.add_option("--content", contentDirs,
                   "Folder holding one sub-folder per download key; repeat it to merge folders (files the build generates)")
        ->capture_default_str();
    app.add_option("--out", outDir, "Folder that receives catalog.json, catalog.hash and bundles/")->capture_default_str();
    app.add_flag("--quiet", quiet, "Print nothing on success");
    CLI11_PARSE(app, argc, argv);

    try {
        const auto catalog =
            makeover::content::BuildContent(std::vector<std::filesystem::path>(contentDirs.begin(), contentDirs.end()), outDir);
        if (!quiet) {
            // Twelve characters of the version are enough to tell builds apart by eye; substr
            // simply gives fewer if it is shorter.
            fmt::print("makeover-content: {} keys, catalogue {} in {}\n", catalog.keys.size(), catalog.version.substr(0, 12),
                       outDir);
        }
        return 0;
    } catch (const std::exception& e) {
        fmt::print(stderr, "makeover-content: {}\n", e.what());
        return 1;
    }
}
